#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "base/Promise.h"
#include "draw/Image.h"
#include "draw/RasterMonochrome.h"

namespace stelmar {

// How nearestSupported picks among the values a context supports.
enum class NearestMode : int32_t {
  Nearest = 0,   // the closest value on either side
  NotAbove = 1,  // the closest value at most the request
  NotBelow = 2,  // the closest value at least the request
};

inline constexpr int32_t kNearestModeCount = 3;
inline constexpr std::array<NearestMode, kNearestModeCount> kNearestModes = {NearestMode::Nearest, NearestMode::NotAbove,
                                                                             NearestMode::NotBelow};

// The factory of one family of images: the CPU rasters, or the GPU images of one
// rendering context. Code that needs an image asks the context of its stage, so the
// same graph code makes rasters on the CPU path and GPU images on the GPU path.
// Contexts are owned outright; images they create are independent shared objects that
// outlive them. A context is used by one thread at a time.
class ImageContext {
 public:
  virtual ~ImageContext() = default;
  ImageContext(const ImageContext&) = delete;
  ImageContext& operator=(const ImageContext&) = delete;

  virtual Ref<Image> createMonochrome(IntVector2D size) = 0;
  virtual Ref<Image> createRgb(IntVector2D size) = 0;
  virtual Ref<Image> createRgba(IntVector2D size) = 0;
  virtual Ref<Image> createUv(IntVector2D size) = 0;
  // An image of this family with the kind, size and content of the given one.
  virtual Ref<Image> createImage(Image* image) = 0;
  // Of the given luma size.
  virtual Ref<Image> createYuv420Semiplanar(IntVector2D size) = 0;
  virtual Ref<Image> createYuv420SemiplanarFromPlanes(Image* luma, Image* chroma) = 0;
  virtual Ref<Image> createYuv420SemiplanarFrom(Image* image) = 0;
  // Completes when the work issued so far has finished; the base is complete at once.
  virtual std::unique_ptr<Promise> fence() { return CompletedPromise::create(); }
  // The base supports every value.
  virtual int32_t nearestSupported(int32_t value, NearestMode) { return value; }
  // Presents the context's drawing surface.
  virtual void swapBuffers() = 0;
  virtual bool isSupported(int32_t) { return true; }
  // The font atlas text drawing uses, owned by the context; the base's is the raster one.
  virtual Image* fontAtlas() { return rasterFontAtlas(); }
  // A graphic-buffer context prepares the GPU mapping of a host buffer in advance.
  virtual void preregister(Image*) {}
  // A graphic-buffer context forgets the buffers it has mapped and recycled.
  virtual void invalidateBuffers() {}

  // The built-in font atlas, read once on first use and kept by the context (callers do
  // not release it). Safe to call from several threads.
  RasterMonochrome* rasterFontAtlas();

  // The search of the contexts that keep a list of supported values: the first entry
  // (the last for NotBelow) is the start, and an entry replaces the choice when it is
  // strictly closer and on the allowed side. An empty list answers the request.
  static int32_t nearestInList(const std::vector<int32_t>& supported, int32_t value, NearestMode mode);

 protected:
  ImageContext() = default;

 private:
  std::once_flag fontAtlasOnce_;
  Ref<RasterMonochrome> fontAtlas_;
};

// The CPU family: rasters, a fence that is always complete, no surface to present.
class CpuContext : public ImageContext {
 public:
  static std::unique_ptr<CpuContext> create() { return std::unique_ptr<CpuContext>(new CpuContext()); }

  Ref<Image> createMonochrome(IntVector2D size) override;
  Ref<Image> createRgb(IntVector2D size) override;
  Ref<Image> createRgba(IntVector2D size) override;
  Ref<Image> createUv(IntVector2D size) override;
  // A copy of the image, whatever its kind.
  Ref<Image> createImage(Image* image) override;
  Ref<Image> createYuv420Semiplanar(IntVector2D size) override;
  // The planes must be a RasterMonochrome and a RasterUv.
  Ref<Image> createYuv420SemiplanarFromPlanes(Image* luma, Image* chroma) override;
  // A copy of the image.
  Ref<Image> createYuv420SemiplanarFrom(Image* image) override;
  void swapBuffers() override {}

 private:
  CpuContext() = default;
};

}  // namespace stelmar
