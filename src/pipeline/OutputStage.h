#pragma once

#include <memory>

#include "settings/Settings.h"
#include "graph/Node.h"

namespace stelmar {

class ImageContext;

// Turns a processed frame into the frame the host receives: makes sure the header has
// an output image (asking the settings' output allocator when the host gave none), runs
// the header's render task from the render mode's source into its destination, and
// makes the destination the content. The warp node stored the render task; a header
// that never got one is drawn unchanged.
class OutputStage : public FilterNode {
 public:
  explicit OutputStage(OutputAllocator allocator) : allocator_(std::move(allocator)) {}
  // None when the settings do not render the output image.
  static std::unique_ptr<OutputStage> create(Settings& settings);
  // What a frame without an output image is rendered into: a new image of its input's
  // kind and the header's requested output size (the input's when none is requested).
  static Ref<Image> scratchOutput(const Frame& frame);

  Frame apply(Frame frame) override;

  // What the render task reads from, and draws into. The source may be made here (an
  // upload or a copy); it then lives only while the frame is rendered.
  virtual Ref<Image> source(const Frame& frame) = 0;
  virtual Ref<Image> destination(const Frame& frame) = 0;
  // Whether the destination is the host's own buffer. Such a stage applies the output
  // coordinate flip itself, since a converter after it would draw into a new image that
  // never reaches the host.
  virtual bool drawsIntoHostBuffer() const = 0;

  // Mirrors the rendered output; only for stages that draw into the host's buffer.
  void setOutputFlip(bool flipX, bool flipY) {
    flipX_ = flipX;
    flipY_ = flipY;
  }
  bool outputFlipX() const { return flipX_; }
  bool outputFlipY() const { return flipY_; }
  bool flipsOutput() const { return flipX_ || flipY_; }

 protected:
  // What a flipping stage renders into before it draws the result mirrored into the
  // destination: a new image of the destination's kind and size.
  virtual Ref<Image> intermediate(Image& destination);

 private:
  void ensureOutputImage(const Frame& frame);

  OutputAllocator allocator_;
  bool flipX_ = false;
  bool flipY_ = false;
};

// The CPU render mode: from the content (a copy when the host renders in place) into
// the header's output image, the host's buffer.
class CpuOutputStage : public OutputStage {
 public:
  using OutputStage::OutputStage;

  Ref<Image> source(const Frame& frame) override;
  Ref<Image> destination(const Frame& frame) override;
  bool drawsIntoHostBuffer() const override { return true; }
};

// The OpenGL render mode: from the content on the GPU (raster content is uploaded
// first) into a new GPU image of the content's kind and the frame's output size; the
// read-back at the end of the graph copies it into the host's raster.
class OpenGLOutputStage : public OutputStage {
 public:
  using OutputStage::OutputStage;

  Ref<Image> source(const Frame& frame) override;
  Ref<Image> destination(const Frame& frame) override;
  bool drawsIntoHostBuffer() const override { return false; }
};

// The YUV-optimised render mode: from the content into the GPU view of the host's
// output buffer, which the graph's image context gives for the header's output image.
// When the host renders in place (its input buffer is its output buffer) the content is
// first drawn into a new two-plane GPU image, so the task does not read what it writes.
// A flipped output is rendered into a two-plane image of the context (a view of a host
// buffer has no kind of its own to make) and drawn mirrored into the host's buffer; the
// task then reads a two-plane copy of the content too, since the passes from a buffer
// view into plane images copy whole planes and follow no warp. An output image in host
// memory (a raster, not a graphic buffer) is drawn into a GPU copy and read back into
// the host's raster, as the OpenGL render mode does.
class YuvOptimizedOutputStage : public OutputStage {
 public:
  using OutputStage::OutputStage;

  Frame apply(Frame frame) override;

  Ref<Image> source(const Frame& frame) override;
  Ref<Image> destination(const Frame& frame) override;
  bool drawsIntoHostBuffer() const override { return true; }

 protected:
  Ref<Image> intermediate(Image& destination) override;

 private:
  ImageContext& context() const;
};

// Hands the frame's content to the listeners the host attached to the input.
class NotifyListenersFilter : public FilterNode {
 public:
  // None when the settings do not render the output image.
  static std::unique_ptr<NotifyListenersFilter> create(const Settings& settings);

  Frame apply(Frame frame) override;
};

}  // namespace stelmar
