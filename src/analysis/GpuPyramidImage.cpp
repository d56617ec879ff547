#include "analysis/GpuPyramidImage.h"

#include "base/Debug.h"
#include "base/Format.h"
#include "gpu/GpuImage.h"

namespace stelmar {

Ref<GpuPyramidImage> GpuPyramidImage::create(IntVector2D size, std::vector<std::unique_ptr<ImageFuture>> futures) {
  if (futures.empty()) Debug::error("GpuPyramidImage: no levels");
  for (const std::unique_ptr<ImageFuture>& future : futures) {
    if (!future) Debug::error("GpuPyramidImage: a level has no read-back");
  }
  return Ref<GpuPyramidImage>::share(new GpuPyramidImage(size, std::move(futures)));
}

GpuPyramidImage::GpuPyramidImage(IntVector2D size, std::vector<std::unique_ptr<ImageFuture>> futures)
    : PyramidImage(size, static_cast<int32_t>(futures.size()) - 1),
      futures_(std::move(futures)),
      pending_(futures_.size(), 1),
      levels_(futures_.size()) {}

Image* GpuPyramidImage::getLevel(int32_t i) {
  const auto k = static_cast<size_t>(i);
  if (pending_[k] != 0) {
    Ref<RasterImage> image;
    futures_[k]->get(&image, Ref<RasterImage>());
    if (!image) Debug::error(format("GpuPyramidImage: the read-back of level %d gave no image", i));
    levels_[k] = std::move(image);
    pending_[k] = 0;
  }
  return levels_[k].get();
}

Ref<GpuPyramidImage> generateGpuPyramid(GpuImage& luma, IntVector2D size, int32_t levels) {
  const std::vector<IntVector2D> sizes = pyramidLevelSizes(size, levels);
  std::vector<Ref<GpuImage>> images;
  images.reserve(sizes.size());
  GpuImage* from = &luma;
  for (const IntVector2D levelSize : sizes) {
    // Every source is sampled bilinearly at the target's pixel centres, as the CPU
    // pyramid resamples: an exact halving then reads the middle of each 2 x 2 block,
    // their average. A level image may come back from the recycle queue with nearest
    // sampling, so each is set before it is resized in turn.
    from->setInterpolation(true);
    Ref<Image> resized = from->resizeTo(levelSize);
    auto* gpu = dynamic_cast<GpuImage*>(resized.get());
    if (gpu == nullptr) Debug::error("GpuPyramidImage: a GPU resize gave no GPU image");
    images.push_back(Ref<GpuImage>::share(gpu));
    from = gpu;
  }
  // Read-backs only once all the resizes are issued, so the GPU need not finish one
  // level before the next is queued.
  std::vector<std::unique_ptr<GpuPyramidImage::ImageFuture>> futures;
  futures.reserve(images.size());
  for (Ref<GpuImage>& image : images) {
    futures.push_back(image->toRasterAsync());
    image.reset();
  }
  return GpuPyramidImage::create(sizes.front(), std::move(futures));
}

}  // namespace stelmar
