#pragma once

#include <algorithm>
#include <string>

#include "draw/RasterImage.h"
#include "draw/RasterMonochrome.h"
#include "draw/RasterUv.h"

namespace stelmar {

// A full-resolution luma plane and a half-resolution plane of interleaved (u, v) pairs
// sharing one stride, usually cut from one buffer in the NV12 layout. Pair (x / 2, y / 2)
// belongs to luma pixel (x, y). Every operation works plane by plane, the chroma plane
// at half scale.
//
// A chroma row holds 2 x ((width + 1) / 2) bytes, one more than the width when it is odd:
// every allocating constructor therefore rounds the stride up to even, and the
// constructors over existing memory refuse layouts whose rows or planes would overlap or
// run past the buffer.
//
// A raster over a host's planes may lack the last, partial chroma row of an odd height:
// a host that sizes its chroma plane as (stride x height) / 2 bytes has no room for it.
// The last luma row then takes the chroma row above it.
class RasterYuv420Semiplanar : public RasterImage {
 public:
  static constexpr const char* kName = "RasterYuv420Semiplanar";

  // Stride = width rounded up to even, chroma right after the luma rows.
  static Ref<RasterYuv420Semiplanar> create(int32_t width, int32_t height);
  // Chroma at height x stride; the stride must hold a chroma row.
  static Ref<RasterYuv420Semiplanar> createWithStride(int32_t width, int32_t height, int32_t stride);
  static Ref<RasterYuv420Semiplanar> createWithLayout(int32_t width, int32_t height, int32_t stride,
                                                      int32_t chromaOffset);
  // Other's size and stride (rounded up to even where a chroma row needs it).
  static Ref<RasterYuv420Semiplanar> createLike(const RasterYuv420Semiplanar& other);
  // Planes sliced from an existing buffer: luma [0, height x stride), chroma from
  // chromaOffset, ((height + 1) / 2) x stride bytes. Nothing is allocated.
  static Ref<RasterYuv420Semiplanar> fromBuffer(Ref<ByteBuffer> buffer, int32_t width, int32_t height,
                                                int32_t stride, int32_t chromaOffset);
  // The two planes, one reference taken on each. The chroma plane must cover
  // chromaSize(luma), but for the last row of an odd height, and share the luma's stride.
  static Ref<RasterYuv420Semiplanar> fromPlanes(Ref<RasterMonochrome> luma, Ref<RasterUv> chroma);
  // A copy for a YUV raster; else each 2 x 2 block takes the chroma of its top-left pixel.
  static Ref<RasterYuv420Semiplanar> convertFrom(Image* image);
  static Ref<RasterYuv420Semiplanar> open(const std::string& path);
  // The luma bytes, then the chroma bytes, as writeRaw writes them; a missing or short
  // file raises.
  static Ref<RasterYuv420Semiplanar> readRaw(const std::string& path, int32_t width, int32_t height);
  static IntVector2D chromaSize(int32_t width, int32_t height) {
    return IntVector2D{static_cast<int32_t>((static_cast<int64_t>(width) + 1) / 2),
                       static_cast<int32_t>((static_cast<int64_t>(height) + 1) / 2)};
  }

  const Ref<RasterMonochrome>& luma() const { return luma_; }
  const Ref<RasterUv>& chroma() const { return chroma_; }
  // The chroma row that luma row y takes.
  uint8_t* chromaRow(int32_t y) const { return chroma_->row(std::min(y / 2, chroma_->height() - 1)); }

  // Draws sourceBox (the whole raster when empty) scaled over the whole target.
  void resizeInto(RasterYuv420Semiplanar& target, IntBox2D sourceBox);
  Ref<RasterYuv420Semiplanar> crop(FloatBox2D box);
  // Unchecked: the caller keeps (x, y) inside.
  ColorYuv getPixel(int32_t x, int32_t y) const;
  void setPixel(int32_t x, int32_t y, ColorYuv value);
  // Raises when the file cannot be written completely.
  void writeRaw(const std::string& path) const;
  // Other must be a YUV raster of the same size; rows are copied by stride.
  virtual void copyFrom(const RasterYuv420Semiplanar& other);
  void copyFrom(Image* other);

  bool save(const std::string& path) override;
  using Image::blit;
  void blit(Image* source, IntPoint2D position, IntBox2D sourceBox, BlendMode blendMode) override;
  void fill(ColorRgba color) override;
  void draw(const DrawState& state) override;
  Ref<Image> resizeTo(IntVector2D size) override;
  Ref<Image> create(IntVector2D size) override { return create(size.x, size.y); }
  Ref<Image> copy() override;
  // The mean of the planes' distances; the largest float for an image of another kind.
  float distance(Image* other, IntBox2D box) override;
  void forEachPixelRgb(PixelCallbackRgb callback) const override;
  void forEachPixelYuv(PixelCallbackYuv callback) const override;
  void forEachPixelMonochrome(PixelCallbackMonochrome callback) const override;
  void blendPixel(int32_t x, int32_t y, const Pen& pen) override;
  int32_t stride() const override { return luma_->stride(); }

 protected:
  RasterYuv420Semiplanar(Ref<RasterMonochrome> luma, Ref<RasterUv> chroma);

  // Checks a single-buffer layout in 64 bits and raises when it does not fit.
  static void checkLayout(int32_t width, int32_t height, int32_t stride, int32_t chromaOffset, int64_t bufferSize);
  static Ref<RasterYuv420Semiplanar> allocate(int32_t width, int32_t height, int32_t stride, int32_t chromaOffset);

 private:
  Ref<RasterMonochrome> luma_;
  Ref<RasterUv> chroma_;
};

}  // namespace stelmar
