/*
 * Shared ground of the rasters that keep interleaved pixels in one byte buffer: geometry checks,
 * buffer allocation, comparison, channel swaps and single-pixel blending. A kind supplies
 * channels() and packedDistance, and the code here walks the bytes with that channel count.
 * Geometry is checked before a buffer is allocated or accepted, because the row arithmetic
 * afterwards relies on it without testing again. Comparison enters through distance, which filters
 * out unsuitable images and hands over to the kind's packedDistance; regionOf and tolerantDistance
 * are the pieces offered for building that.
 */
#include "draw/RasterPacked.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

#include "base/Debug.h"
#include "base/Format.h"
#include "draw/ImageFile.h"
#include "draw/PixelWriter.h"

namespace stelmar {

// Nothing is checked here, so the geometry and buffer size must have been checked before. stride_
// is inherited and therefore set in the body, not in the initializer list.
RasterPacked::RasterPacked(Ref<ByteBuffer> buffer, int32_t width, int32_t height, int32_t stride)
    : RasterImage(width, height), buffer_(std::move(buffer)) {
  stride_ = stride;
}

void RasterPacked::checkGeometry(const char* kind, int32_t width, int32_t height, int32_t stride, int32_t pixelSize) {
  if (width < 0 || height < 0) {
    Debug::error(format("%s: invalid size %d x %d", kind, width, height));
  }
  // The product is taken in 64 bits because width * pixelSize could overflow 32. A width of 5 at 3
  // bytes per pixel needs a stride of at least 15; a larger stride leaves padding.
  if (static_cast<int64_t>(stride) < static_cast<int64_t>(width) * pixelSize) {
    Debug::error(format("%s: stride %d is below the row size of %d pixels", kind, stride, width));
  }
  // This limit is what allows allocateBuffer to multiply stride and height as plain 32-bit
  // integers. A stride of 40000 with 60000 rows gives 2400000000, above 2147483647, and raises.
  if (static_cast<int64_t>(stride) * height > INT32_MAX) {
    Debug::error(format("%s: %d x %d with stride %d exceeds the largest buffer", kind, width, height, stride));
  }
}

Ref<ByteBuffer> RasterPacked::allocateBuffer(const char* kind, int32_t width, int32_t height, int32_t stride,
                                             int32_t pixelSize, bool zero) {
  // Must come before the multiplication below, which would overflow on an unchecked size.
  checkGeometry(kind, width, height, stride, pixelSize);
  Ref<ByteBuffer> buffer = ByteBuffer::allocate(stride * height);
  if (!buffer) {
    Debug::error(format("%s: no memory for %d x %d", kind, width, height));
  }
  if (zero) buffer->zero();
  return buffer;
}

void RasterPacked::checkBuffer(const char* kind, const Ref<ByteBuffer>& buffer, int32_t width, int32_t height,
                               int32_t stride, int32_t pixelSize) {
  if (!buffer) {
    Debug::error(format("%s: null buffer", kind));
  }
  checkGeometry(kind, width, height, stride, pixelSize);
  // A larger buffer is accepted. The last row must have its full stride too, not just its pixels.
  if (static_cast<int64_t>(stride) * height > buffer->size()) {
    Debug::error(format("%s: a buffer of %d bytes is too small for %d x %d with stride %d", kind, buffer->size(),
                        width, height, stride));
  }
}

bool RasterPacked::save(const std::string& path) {
  return writePngFile(path, width(), height(), channels(), data(), stride_);
}

float RasterPacked::distance(Image* other, IntBox2D box) {
  // A null other also ends here, since dynamic_cast of null gives null. The equal channel count
  // lets both images be indexed with the same pixel step.
  auto* packed = dynamic_cast<RasterPacked*>(other);
  if (packed == nullptr || packed->channels() != channels()) {
    return FLT_MAX;
  }
  return packedDistance(*packed, box);
}

bool RasterPacked::equals(Image* other) {
  auto* packed = dynamic_cast<RasterPacked*>(other);
  if (packed == nullptr || packed->channels() != channels()) return false;
  return Image::equals(other);
}

void RasterPacked::swapChannels(int32_t a, int32_t b) {
  const int32_t n = channels();
  // An index outside the pixel is ignored silently, so a swap of 0 and 2 leaves a raster with
  // fewer than three channels unchanged.
  if (a < 0 || b < 0 || a >= n || b >= n || a == b) return;
  const int32_t w = width();
  const int32_t h = height();
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* p = row(y);
    for (int32_t x = 0; x < w; ++x, p += n) {
      std::swap(p[a], p[b]);
    }
  }
}

IntBox2D RasterPacked::regionOf(IntBox2D box) const {
  const int32_t w = width();
  const int32_t h = height();
  // Zero area means the whole image, which differs from a box that lies wholly outside: that one
  // is clamped to an empty region below.
  if (static_cast<int64_t>(box.size.x) * box.size.y == 0) {
    return IntBox2D::createFromValues(0, 0, w, h);
  }
  const int64_t left = std::clamp<int64_t>(box.leftTop.x, 0, w);
  const int64_t top = std::clamp<int64_t>(box.leftTop.y, 0, h);
  // The far edge is added in 64 bits so that a large offset plus size cannot wrap. In an image 100
  // wide, a box at -5 of width 10 has its edges clamped to 0 and 5, which leaves width 5.
  const int64_t right = std::clamp<int64_t>(static_cast<int64_t>(box.leftTop.x) + box.size.x, 0, w);
  const int64_t bottom = std::clamp<int64_t>(static_cast<int64_t>(box.leftTop.y) + box.size.y, 0, h);
  return IntBox2D::createFromValues(static_cast<int32_t>(left), static_cast<int32_t>(top),
                                    static_cast<int32_t>(std::max<int64_t>(right - left, 0)),
                                    static_cast<int32_t>(std::max<int64_t>(bottom - top, 0)));
}

// The region must lie inside both rasters, and other must be at least as large as this one,
// because its rows are read with this raster's limits. The result is not symmetric: the window is
// taken in other only.
float RasterPacked::tolerantDistance(const RasterPacked& other, IntBox2D region, int32_t radius,
                                     float divisor) const {
  const int32_t n = channels();
  const int32_t w = width();
  const int32_t h = height();
  double sum = 0.0;
  for (int32_t y = region.leftTop.y; y < region.leftTop.y + region.size.y; ++y) {
    const uint8_t* a = row(y);
    const uint8_t* b = other.row(y);
    for (int32_t x = region.leftTop.x; x < region.leftTop.x + region.size.x; ++x) {
      const uint8_t* pa = a + static_cast<int64_t>(x) * n;
      const uint8_t* pb = b + static_cast<int64_t>(x) * n;
      bool same = true;
      for (int32_t c = 0; c < n; ++c) same = same && pa[c] == pb[c];
      // Equal pixels add nothing, so the costly window scan runs just for those that differ.
      if (same) continue;
      // Four entries bound the channel count this can handle.
      int32_t lo[4];
      int32_t hi[4];
      for (int32_t c = 0; c < n; ++c) lo[c] = hi[c] = pb[c];
      // The window is clipped to the image, not to the region, so pixels just outside the region
      // still count as neighbours.
      const int32_t y0 = std::max(y - radius, 0);
      const int32_t y1 = std::min(y + radius, h - 1);
      const int32_t x0 = std::max(x - radius, 0);
      const int32_t x1 = std::min(x + radius, w - 1);
      for (int32_t wy = y0; wy <= y1; ++wy) {
        const uint8_t* q = other.row(wy) + static_cast<int64_t>(x0) * n;
        for (int32_t wx = x0; wx <= x1; ++wx, q += n) {
          for (int32_t c = 0; c < n; ++c) {
            lo[c] = std::min<int32_t>(lo[c], q[c]);
            hi[c] = std::max<int32_t>(hi[c], q[c]);
          }
        }
      }
      // A channel inside the range costs nothing. If a single channel is 100 and the window shows
      // 110 to 120, e is 100 and its root 10; with divisor 2 the pixel adds 5 to the sum.
      int64_t e = 0;
      for (int32_t c = 0; c < n; ++c) {
        const int32_t v = pa[c];
        if (v < lo[c]) e += static_cast<int64_t>(lo[c] - v) * (lo[c] - v);
        if (v > hi[c]) e += static_cast<int64_t>(v - hi[c]) * (v - hi[c]);
      }
      sum += std::sqrt(static_cast<double>(e)) / divisor;
    }
  }
  const float diagonal = IntVector2D::norm(region.size);
  // A region of no width and no height would otherwise divide zero by zero.
  if (diagonal == 0.0f) return 0.0f;
  return static_cast<float>(sum / diagonal);
}

void RasterPacked::blendPixelChannels(int32_t x, int32_t y, const uint8_t* values, uint8_t alpha) {
  int32_t px;
  int32_t py;
  // px and py are used only after plotPosition has accepted the point; they may differ from x and
  // y.
  if (!plotPosition(x, y, &px, &py)) return;
  // An alpha of 51 gives weight 0.2, and 255 gives 1.
  const float weight = static_cast<float>(alpha) / 255.0f;
  const int32_t n = channels();
  uint8_t* p = row(py) + static_cast<int64_t>(px) * n;
  for (int32_t c = 0; c < n; ++c) {
    p[c] = blendByte(p[c], values[c], weight);
  }
}

}  // namespace stelmar
