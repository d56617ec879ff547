#pragma once

#include <cstdint>
#include <memory>

#include "base/RefCounted.h"
#include "geometry/Box2D.h"
#include "graph/Node.h"

namespace stelmar {

class Image;
class ImageContext;

// A picture posted at one of the nine screen locations of the debug image filter.
class DebugView {
 public:
  virtual ~DebugView() = default;
  DebugView(const DebugView&) = delete;
  DebugView& operator=(const DebugView&) = delete;

  // Below -0.5 for none: one-channel images are then shown as they are.
  float threshold() const { return threshold_; }
  // What is drawn at the location.
  virtual Image* displayImage() const = 0;
  // What a later comparison at the same location compares against.
  virtual Image* snapshot() const = 0;

 protected:
  explicit DebugView(float threshold) : threshold_(threshold) {}

 private:
  float threshold_;
};

// A copy of the posted image, shown as it is.
class SingleDebugView final : public DebugView {
 public:
  SingleDebugView(float threshold, Ref<Image> snapshot) : DebugView(threshold), snapshot_(std::move(snapshot)) {}
  Image* displayImage() const override { return snapshot_.get(); }
  Image* snapshot() const override { return snapshot_.get(); }

 private:
  Ref<Image> snapshot_;
};

// The change from the previous one-channel image at the location to the newest: equal
// pixels show as mid grey.
class CompareDebugView final : public DebugView {
 public:
  CompareDebugView(float threshold, Ref<Image> snapshot, Ref<Image> difference)
      : DebugView(threshold), snapshot_(std::move(snapshot)), difference_(std::move(difference)) {}
  Image* displayImage() const override { return difference_.get(); }
  Image* snapshot() const override { return snapshot_.get(); }

 private:
  Ref<Image> snapshot_;
  Ref<Image> difference_;
};

// The fragment passes the filter draws with, on the context's quad vertex program.
struct DebugImageShaders {
  // "textureBefore", "textureAfter": (1 + after - before) / 2 of the red channels.
  static const char* const compareFragment;
  // "texture0", "threshold": 1 where the red channel reaches the threshold, else 0.
  static const char* const thresholdFragment;
  // "value" (float) everywhere.
  static const char* const valueFragment;
  // "value" (vec2) everywhere.
  static const char* const pairValueFragment;
};

// Shows intermediate images over the video while developing the processing: code
// anywhere posts an image at a location from 1 to 9 (laid out like a numeric keypad,
// 7 top left, 3 bottom right), and the filter draws a snapshot of it over the YUV GPU
// content of every frame that passes until the location gets a new one. A process-wide
// singleton whose views are shared by every caller; the library itself never builds
// one (getNode answers none), so its output is unaffected.
//
// Posting and drawing run on the one GPU worker that owns the image context; the views
// and passes are nevertheless guarded, so a post from elsewhere cannot tear the table.
class DebugImage final : public FilterNode {
 public:
  static constexpr int32_t kViewCount = 9;

  // Raises "Trying to create a second instance of singleton class DebugImage." while
  // one lives; the live one stays usable.
  static std::unique_ptr<DebugImage> create();
  // The node a graph places for the debug views: none.
  static std::unique_ptr<Node> getNode();

  // Posts the image at its own size, with no threshold.
  static void view(int32_t location, Image* image, bool compare, ImageContext* context);
  // Posts the image scaled to width x height, with no threshold.
  static void viewScaled(int32_t location, Image* image, bool compare, ImageContext* context, int32_t width,
                         int32_t height);
  // A snapshot of the image (GPU images directly, CPU rasters through the context,
  // other kinds post nothing) of width x height; with compare and a view at the
  // location, the difference of two one-channel images. A threshold above -0.5 shows a
  // one-channel image as 1 where it reaches the threshold and 0 elsewhere.
  static void viewWithThreshold(int32_t location, Image* image, bool compare, ImageContext* context, int32_t width,
                                int32_t height, float threshold);
  // Index 0 to 8: frees the view there and keeps the new one (none clears it).
  static void setView(int32_t index, std::unique_ptr<DebugView> view);
  static void clearView(int32_t index);
  // The view at the index, or none; valid until the location changes.
  static const DebugView* getView(int32_t index);
  static int32_t instanceCount();

  // Where the view of the index (0 to 8) is drawn on content of the size: its own size,
  // column index mod 3 from the left, row index div 3 from the bottom.
  static FloatBox2D viewBox(int32_t index, IntVector2D viewSize, IntVector2D contentSize);

  // Frees the nine views and the passes.
  ~DebugImage() override;

  // Draws every view onto the frame's YUV 4:2:0 GPU content; other content is left as
  // it is. The frame passes on.
  Frame apply(Frame frame) override;

 private:
  DebugImage() = default;
};

}  // namespace stelmar
