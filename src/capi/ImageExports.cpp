// Release and saving of host-held images, and the YUV raster over host memory.
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "base/ByteBuffer.h"
#include "base/Debug.h"
#include "base/Format.h"
#include "capi/Handles.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "stelmar.h"

namespace stelmar {
namespace {

Image* imageOf(stelmar_image* image, const char* function) { return &objectOf<Image>(image, function, "null image"); }

}  // namespace
}  // namespace stelmar

extern "C" {

void stelmar_image_free(stelmar_image* image) noexcept { stelmar::imageOf(image, __func__)->decrement(); }

void stelmar_image_save(stelmar_image* image, const char* path) noexcept {
  using stelmar::Debug;
  stelmar::Image* target = stelmar::imageOf(image, __func__);
  const std::string file(stelmar::notNull(path, __func__, "null path"));
  errno = 0;
  if (!target->save(file)) {
    // The writer reports no reason of its own; the C library's last error is the file's.
    const int error = errno;
    Debug::print(std::string("stelmar_image_save: could not write ") + file + ": " +
                     (error != 0 ? std::strerror(error) : "the image could not be encoded"),
                 4);
  }
}

stelmar_image* stelmar_raster_yuv_420_semiplanar_new(int32_t width, int32_t height, int32_t stride, uint8_t* luma,
                                                     uint8_t* chroma) noexcept {
  using namespace stelmar;
  if (width < 1 || height < 1) {
    Debug::error(format("stelmar_raster_yuv_420_semiplanar_new: invalid size %d x %d", width, height));
  }
  // A chroma row holds one pair per two pixels: the width rounded up to even, which is
  // one byte more than an odd luma row.
  const int64_t rowBytes = 2 * ((static_cast<int64_t>(width) + 1) / 2);
  if (static_cast<int64_t>(stride) < rowBytes) {
    Debug::error(format("stelmar_raster_yuv_420_semiplanar_new: stride %d is below the %lld bytes that a row of %d "
                        "pixels needs (its chroma pairs cover the width rounded up to even)",
                        stride, static_cast<long long>(rowBytes), width));
  }
  const IntVector2D chromaSize = RasterYuv420Semiplanar::chromaSize(width, height);
  if (luma == nullptr || chroma == nullptr) {
    Debug::error("stelmar_raster_yuv_420_semiplanar_new: null plane");
  }
  const int64_t lumaBytes = static_cast<int64_t>(stride) * height;
  if (lumaBytes > INT32_MAX) {
    Debug::error(format("stelmar_raster_yuv_420_semiplanar_new: %d rows of %d bytes exceed the largest buffer",
                        height, stride));
  }
  // The host sizes its chroma plane as (stride x height) / 2 bytes, which holds no room
  // for the partial chroma row of an odd height: the raster gets the whole rows only,
  // and its last luma row takes the chroma row above.
  const int64_t chromaBytes = lumaBytes / 2;
  const int32_t chromaRows = height / 2;
  if (chromaRows == 0) {
    Debug::error(format("stelmar_raster_yuv_420_semiplanar_new: a frame of height %d has no whole chroma row in "
                        "its (stride x height) / 2 chroma bytes",
                        height));
  }
  Ref<RasterMonochrome> lumaPlane = RasterMonochrome::fromBuffer(
      ByteBuffer::create(luma, static_cast<int32_t>(lumaBytes), false, nullptr), width, height, stride);
  Ref<RasterUv> chromaPlane = RasterUv::fromBuffer(
      ByteBuffer::create(chroma, static_cast<int32_t>(chromaBytes), false, nullptr), chromaSize.x, chromaRows,
      stride);
  Ref<RasterYuv420Semiplanar> image = RasterYuv420Semiplanar::fromPlanes(std::move(lumaPlane), std::move(chromaPlane));
  // The host holds the one count of the new image; stelmar_image_free gives it back.
  return reinterpret_cast<stelmar_image*>(static_cast<Image*>(image.release()));
}

}  // extern "C"
