#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/RefCounted.h"
#include "draw/Image.h"
#include "draw/ImageContext.h"
#include "draw/RasterMonochrome.h"
#include "graph/MetaValue.h"

namespace stelmar {

class PyramidGenerator;

// A luma pyramid: level 0 at the working size, every further level half the previous
// one (truncating). Levels 0 to topLevel() are valid. A pyramid is no drawable image:
// resizing, creating, copying and comparing raise.
class PyramidImage : public Image {
 public:
  // Borrowed: the pyramid keeps the level. No range test; callers keep 0 <= i <= top.
  virtual Image* getLevel(int32_t i) = 0;
  int32_t topLevel() const { return topLevel_; }
  Image* level0() { return getLevel(0); }

  Ref<Image> resizeTo(IntVector2D size) override;
  Ref<Image> create(IntVector2D size) override;
  Ref<Image> copy() override;
  float distance(Image* other, IntBox2D box) override;

  // Every level to prefix + i + ".png".
  static void save(PyramidImage& pyramid, const std::string& prefix);

 protected:
  PyramidImage(IntVector2D size, int32_t topLevel) : Image(size.x, size.y), topLevel_(topLevel) {}

 private:
  int32_t topLevel_;
};

// Levels held as monochrome rasters, one reference each.
class RasterPyramidImage final : public PyramidImage {
 public:
  // At least one level; the pyramid reports level 0's size.
  static Ref<RasterPyramidImage> create(std::vector<Ref<RasterMonochrome>> levels);
  Image* getLevel(int32_t i) override { return levels_[static_cast<size_t>(i)].get(); }
  RasterMonochrome* raster(int32_t i) const { return levels_[static_cast<size_t>(i)].get(); }

 private:
  explicit RasterPyramidImage(std::vector<Ref<RasterMonochrome>> levels);
  std::vector<Ref<RasterMonochrome>> levels_;
};

// A frame's pyramid before anybody asked for it: the first level request generates the
// whole pyramid with the generator, later requests read it. Reports the source's size.
class LazyPyramidImage final : public PyramidImage {
 public:
  static Ref<LazyPyramidImage> create(std::shared_ptr<PyramidGenerator> generator, Ref<Image> source,
                                      ImageContext* context);
  Image* getLevel(int32_t i) override;
  bool isGenerated() const { return static_cast<bool>(pyramid_); }

 private:
  LazyPyramidImage(std::shared_ptr<PyramidGenerator> generator, Ref<Image> source, ImageContext* context,
                   int32_t topLevel);
  // The generator is shared so that a pyramid outliving its node can still be built.
  std::shared_ptr<PyramidGenerator> generator_;
  Ref<Image> source_;
  ImageContext* context_;
  Ref<PyramidImage> pyramid_;
};

// The object a frame's pyramid slot holds: one reference of the pyramid.
class PyramidImageHolder final : public MetaValue {
 public:
  explicit PyramidImageHolder(Ref<PyramidImage> pyramid) : pyramid_(std::move(pyramid)) {}
  PyramidImage* pyramid() const { return pyramid_.get(); }

 private:
  Ref<PyramidImage> pyramid_;
};

// Makes the pyramid of an image: level 0 of width x height, then levels halvings.
class PyramidGenerator {
 public:
  virtual ~PyramidGenerator() = default;
  PyramidGenerator(const PyramidGenerator&) = delete;
  PyramidGenerator& operator=(const PyramidGenerator&) = delete;

  virtual Ref<PyramidImage> generate(Image* image, ImageContext* context) = 0;
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  int32_t levels() const { return levels_; }

 protected:
  // Raises for a level count outside 1 to 4 and for a size too small for the levels.
  PyramidGenerator(int32_t width, int32_t height, int32_t levels);

 private:
  int32_t width_;
  int32_t height_;
  int32_t levels_;
};

// The levels on the CPU from a monochrome raster or the luma plane of a YUV raster.
class RasterPyramidGenerator final : public PyramidGenerator {
 public:
  RasterPyramidGenerator(int32_t width, int32_t height, int32_t levels) : PyramidGenerator(width, height, levels) {}
  // None for any other kind of image.
  Ref<PyramidImage> generate(Image* image, ImageContext* context) override;
  // The pyramid of an 8-bit plane.
  Ref<RasterPyramidImage> generateFrom(const RasterMonochrome& luma) const;
};

// The generator of the pipeline: the luma of a frame in whichever form it arrives. GPU
// frames (the luma plane of a two-plane image, a monochrome image, or the luma of a
// host YUV buffer when the context is the YUV-optimised one) are resized on the GPU
// and their levels read back; CPU frames (monochrome or two-plane YUV rasters) are
// resized on the CPU. Anything else raises "Invalid input format in
// CompositePyramidGenerator!". GPU frames only on the thread of their context.
class CompositePyramidGenerator final : public PyramidGenerator {
 public:
  CompositePyramidGenerator(int32_t width, int32_t height, int32_t levels)
      : PyramidGenerator(width, height, levels), raster_(width, height, levels) {}
  Ref<PyramidImage> generate(Image* image, ImageContext* context) override;

 private:
  RasterPyramidGenerator raster_;
};

// Defers the inner generator's work to the first level request.
class LazyPyramidGenerator final : public PyramidGenerator {
 public:
  explicit LazyPyramidGenerator(std::shared_ptr<PyramidGenerator> inner);
  Ref<PyramidImage> generate(Image* image, ImageContext* context) override;

 private:
  std::shared_ptr<PyramidGenerator> inner_;
};

// The sizes of levels 0 to levels: each the previous halved with truncation.
std::vector<IntVector2D> pyramidLevelSizes(IntVector2D size, int32_t levels);

}  // namespace stelmar
