#pragma once

#include <cstdint>
#include <string>

#include "base/ByteBuffer.h"
#include "draw/RasterImage.h"

namespace stelmar {

// A raster whose pixels lie interleaved in one ByteBuffer: pixel (x, y), channel c at
// byte y * stride + x * channels() + c. Bytes past width * channels() in a row are
// padding and belong to nobody. The raster holds one reference of its buffer.
class RasterPacked : public RasterImage {
 public:
  bool save(const std::string& path) override;
  // The largest float when other is no packed raster of the same channel count.
  float distance(Image* other, IntBox2D box) override;
  int32_t stride() const override { return stride_; }

  const Ref<ByteBuffer>& buffer() const { return buffer_; }
  virtual int32_t channels() const = 0;
  uint8_t* data() const { return buffer_->pointer(); }
  uint8_t* row(int32_t y) const { return buffer_->pointer() + static_cast<int64_t>(y) * stride_; }

  // False unless other is a packed raster of the same channel count; then Image::equals.
  bool equals(Image* other);
  // Exchanges bytes a and b of every pixel, row by row; padding is left alone.
  void swapChannels(int32_t a, int32_t b);

 protected:
  // Takes one reference of the buffer, which must hold stride x height bytes.
  RasterPacked(Ref<ByteBuffer> buffer, int32_t width, int32_t height, int32_t stride);

  // Blends the channels() bytes of the pixel that (x, y) plots to towards `values`, with
  // the pen colour's alpha; nothing when the position lies outside the raster. The kinds'
  // blendPixel only choose the channel values.
  void blendPixelChannels(int32_t x, int32_t y, const uint8_t* values, uint8_t alpha);

  // The kind's own distance with an image of its own kind and size.
  virtual float packedDistance(const RasterPacked& other, IntBox2D box) const = 0;

  // Checks a raster geometry (sizes not negative, stride at least width * pixelSize,
  // stride * height within 32 bits) and raises with the class name when it is not.
  static void checkGeometry(const char* kind, int32_t width, int32_t height, int32_t stride, int32_t pixelSize);
  // A new buffer of stride x height bytes from the default allocator, zero-filled on
  // request; raises when no memory can be had.
  static Ref<ByteBuffer> allocateBuffer(const char* kind, int32_t width, int32_t height, int32_t stride,
                                        int32_t pixelSize, bool zero);
  // Checks that an existing buffer holds stride x height bytes.
  static void checkBuffer(const char* kind, const Ref<ByteBuffer>& buffer, int32_t width, int32_t height,
                          int32_t stride, int32_t pixelSize);

  // The tolerant distance over a region: for every pixel that differs, how far its
  // channels lie outside the range other shows in the (2R + 1)^2 window around it,
  // divided by divisor, the sum over the region divided by the region's diagonal.
  float tolerantDistance(const RasterPacked& other, IntBox2D region, int32_t radius, float divisor) const;

  // The region of box inside the image, or the whole image when box has zero area.
  IntBox2D regionOf(IntBox2D box) const;

 private:
  Ref<ByteBuffer> buffer_;
};

}  // namespace stelmar
