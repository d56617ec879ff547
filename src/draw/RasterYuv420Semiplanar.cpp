/*
 * Builds an image from two planes, luma and half-resolution chroma pairs, and forwards work on the
 * whole image to the plane rasters. The factories that take sizes compute a byte layout, pass it
 * through allocate and end in fromBuffer, which checks it and slices one buffer into both planes;
 * fromPlanes instead wraps planes that already exist. Conversions, file input and resizing fill a
 * raster made by those factories, while per-pixel access finds its chroma through chromaRow. Size
 * arithmetic is done in 64 bits before it is narrowed, and the code after a failed check relies on
 * Debug::error not returning.
 */
#include "draw/RasterYuv420Semiplanar.h"

#include <cfloat>
#include <climits>
#include <cstring>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "base/Debug.h"
#include "base/Format.h"
#include "draw/ColorRows.h"
#include "draw/DrawState.h"
#include "draw/RasterRgb.h"
#include "draw/RasterRgba.h"

namespace stelmar {

namespace {

// Rounds a width up to the next even number, the bytes one row of chroma pairs takes: 5 gives 6, 6
// stays 6 and 0 stays 0.
int32_t evenStride(int32_t width) {
  // The sum is widened first because INT32_MAX + 1 would overflow; that width gives 2147483648,
  // which the check below refuses before the narrowing cast.
  const int64_t stride = (static_cast<int64_t>(width) + 1) / 2 * 2;
  if (width < 0 || stride > INT32_MAX) {
    Debug::error(format("RasterYuv420Semiplanar: invalid width %d", width));
  }
  return static_cast<int32_t>(stride);
}

// Maps a luma box to chroma coordinates. Integer division drops the remainder towards zero, so a
// side of 5 becomes 2 and a side of 1 becomes 0; draw has to repair the latter for its viewport.
IntBox2D halfBox(IntBox2D box) {
  return IntBox2D::createFromValues(box.leftTop.x / 2, box.leftTop.y / 2, box.size.x / 2, box.size.y / 2);
}

// Closes the file whichever way the owning function is left. The result of fclose is dropped here,
// which is why writeRaw closes its file by hand.
struct FileCloser {
  void operator()(FILE* file) const {
    if (file != nullptr) std::fclose(file);
  }
};
using File = std::unique_ptr<FILE, FileCloser>;

}  // namespace

// The base class is initialised before the members, so the size is read from luma while the
// reference still holds the plane; only afterwards is it moved into luma_.
RasterYuv420Semiplanar::RasterYuv420Semiplanar(Ref<RasterMonochrome> luma, Ref<RasterUv> chroma)
    : RasterImage(luma->width(), luma->height()), luma_(std::move(luma)), chroma_(std::move(chroma)) {}

void RasterYuv420Semiplanar::checkLayout(int32_t width, int32_t height, int32_t stride, int32_t chromaOffset,
                                         int64_t bufferSize) {
  if (width < 0 || height < 0) {
    Debug::error(format("RasterYuv420Semiplanar: invalid size %d x %d", width, height));
  }
  // A chroma row is never shorter than the luma row, so testing the stride against it covers both
  // planes. Width 5 needs 6 bytes, so a stride of 5 is refused.
  const int64_t chromaRow = (static_cast<int64_t>(width) + 1) / 2 * 2;
  if (stride < chromaRow) {
    Debug::error(format("RasterYuv420Semiplanar: stride %d cannot hold a chroma row of %lld bytes", stride,
                        static_cast<long long>(chromaRow)));
  }
  // A gap between the planes is allowed, an overlap is not. Passing this test also proves that
  // height x stride fits in 32 bits, since it is at most chromaOffset; fromBuffer multiplies the
  // two as int32_t on that ground.
  if (chromaOffset < static_cast<int64_t>(height) * stride) {
    Debug::error(format("RasterYuv420Semiplanar: chroma offset %d lies inside the %d luma rows of stride %d",
                        chromaOffset, height, stride));
  }
  // The chroma rows are rounded up, so an odd height needs its last, partial row in full. For 5 x
  // 3 with stride 6 and offset 18 the plane ends at 18 + 2 * 6 = 30.
  const int64_t end = static_cast<int64_t>(chromaOffset) + (static_cast<int64_t>(height) + 1) / 2 * stride;
  if (end > bufferSize) {
    Debug::error(format("RasterYuv420Semiplanar: the chroma plane ends at byte %lld past the buffer of %lld bytes",
                        static_cast<long long>(end), static_cast<long long>(bufferSize)));
  }
}

// The common end of the size-based factories: computes the buffer size, checks the layout against
// it, allocates, and lets fromBuffer cut the planes.
Ref<RasterYuv420Semiplanar> RasterYuv420Semiplanar::allocate(int32_t width, int32_t height, int32_t stride,
                                                             int32_t chromaOffset) {
  // The chroma share is at least the ((height + 1) / 2) rows that checkLayout asks for: height 3
  // with stride 6 gives 4 * 6 / 2 = 12 bytes, exactly two rows.
  const int64_t size =
      static_cast<int64_t>(chromaOffset) + (static_cast<int64_t>(height) + 1) * static_cast<int64_t>(stride) / 2;
  // The upper limit is what makes the cast to int32_t in the allocation below lossless.
  if (width < 0 || height < 0 || stride < 0 || chromaOffset < 0 || size > INT32_MAX) {
    Debug::error(format("RasterYuv420Semiplanar: %d x %d with stride %d exceeds the largest buffer", width, height,
                        stride));
  }
  checkLayout(width, height, stride, chromaOffset, size);
  Ref<ByteBuffer> buffer = ByteBuffer::allocate(static_cast<int32_t>(size));
  if (!buffer) {
    Debug::error(format("RasterYuv420Semiplanar: no memory for %d x %d", width, height));
  }
  return fromBuffer(std::move(buffer), width, height, stride, chromaOffset);
}

Ref<RasterYuv420Semiplanar> RasterYuv420Semiplanar::create(int32_t width, int32_t height) {
  const int32_t stride = evenStride(width);
  // The luma plane's byte count doubles as the chroma offset. It is compared with INT32_MAX before
  // the cast, since a wrapped offset could pass for a valid one.
  const int64_t offset = static_cast<int64_t>(stride) * height;
  if (height < 0 || offset > INT32_MAX) {
    Debug::error(format("RasterYuv420Semiplanar: %d x %d exceeds the largest buffer", width, height));
  }
  return allocate(width, height, stride, static_cast<int32_t>(offset));
}

Ref<RasterYuv420Semiplanar> RasterYuv420Semiplanar::createWithStride(int32_t width, int32_t height, int32_t stride) {
  const int64_t offset = static_cast<int64_t>(stride) * height;
  if (height < 0 || stride < 0 || offset > INT32_MAX) {
    Debug::error(format("RasterYuv420Semiplanar: %d x %d with stride %d exceeds the largest buffer", width, height,
                        stride));
  }
  return allocate(width, height, stride, static_cast<int32_t>(offset));
}

Ref<RasterYuv420Semiplanar> RasterYuv420Semiplanar::createWithLayout(int32_t width, int32_t height, int32_t stride,
                                                                     int32_t chromaOffset) {
  return allocate(width, height, stride, chromaOffset);
}

Ref<RasterYuv420Semiplanar> RasterYuv420Semiplanar::createLike(const RasterYuv420Semiplanar& other) {
  // The other raster may wrap existing planes whose stride is odd, which a fresh layout cannot
  // always use. With width 5 and stride 5 the copy gets stride 6; a wider stride such as 16 is
  // kept.
  const int32_t stride = std::max(other.stride(), evenStride(other.width()));
  return createWithStride(other.width(), other.height(), stride);
}

Ref<RasterYuv420Semiplanar> RasterYuv420Semiplanar::fromBuffer(Ref<ByteBuffer> buffer, int32_t width, int32_t height,
                                                               int32_t stride, int32_t chromaOffset) {
  if (!buffer) {
    Debug::error("RasterYuv420Semiplanar: null buffer");
  }
  // The check must come before the slices are cut, because their offsets and lengths are taken
  // from these arguments as they are.
  checkLayout(width, height, stride, chromaOffset, buffer->size());
  const IntVector2D cs = chromaSize(width, height);
  // Both slices refer to the same buffer, so the planes share its memory and a write to a plane
  // changes the caller's bytes.
  Ref<ByteBuffer> lumaSlice = ByteBufferSlice::create(buffer, 0, height * stride);
  Ref<ByteBuffer> chromaSlice = ByteBufferSlice::create(buffer, chromaOffset, cs.y * stride);
  return Ref<RasterYuv420Semiplanar>::share(
      new RasterYuv420Semiplanar(RasterMonochrome::fromBuffer(std::move(lumaSlice), width, height, stride),
                                 RasterUv::fromBuffer(std::move(chromaSlice), cs.x, cs.y, stride)));
}

Ref<RasterYuv420Semiplanar> RasterYuv420Semiplanar::fromPlanes(Ref<RasterMonochrome> luma, Ref<RasterUv> chroma) {
  if (!luma || !chroma) {
    Debug::error("RasterYuv420Semiplanar: fromPlanes needs both planes");
  }
  const IntVector2D cs = chromaSize(luma->width(), luma->height());
  // Height 5 has three chroma rows but is accepted with two, the third being the partial one.
  // Height 1 still needs its only row, hence the floor of 1: with no row at all, chromaRow would
  // compute index -1. Height 0 needs none, as cs.y is then 0.
  const int32_t rowsNeeded = std::max(1, luma->height() / 2);
  if (chroma->width() < cs.x || chroma->height() < std::min(cs.y, rowsNeeded)) {
    Debug::error(format("RasterYuv420Semiplanar: a %d x %d chroma plane does not cover the %d x %d luma plane",
                        chroma->width(), chroma->height(), luma->width(), luma->height()));
  }
  // The class reports a single stride, that of the luma plane, and copyFrom uses it for the chroma
  // rows as well, so the two must agree.
  if (chroma->stride() != luma->stride()) {
    Debug::error(format("RasterYuv420Semiplanar: chroma stride %d differs from luma stride %d", chroma->stride(),
                        luma->stride()));
  }
  return Ref<RasterYuv420Semiplanar>::share(new RasterYuv420Semiplanar(std::move(luma), std::move(chroma)));
}

// Tries the concrete types first and falls back to a per-pixel walk. The test for this class has
// to come before the RasterImage one, which it would also satisfy, because a copy keeps the chroma
// as stored instead of sampling it again.
Ref<RasterYuv420Semiplanar> RasterYuv420Semiplanar::convertFrom(Image* image) {
  if (auto* same = dynamic_cast<RasterYuv420Semiplanar*>(image)) {
    return Ref<RasterYuv420Semiplanar>::adopt(static_cast<RasterYuv420Semiplanar*>(same->copy().release()));
  }
  auto* raster = dynamic_cast<RasterImage*>(image);
  if (raster == nullptr) {
    Debug::error("Unsupported image type in RasterYuv420Semiplanar convertFrom");
  }
  Ref<RasterYuv420Semiplanar> result = create(raster->width(), raster->height());
  if (auto* rgb = dynamic_cast<RasterRgb*>(raster)) {
    for (int32_t y = 0; y < result->height(); ++y) {
      // Odd rows pass null for the chroma, since row y / 2 was already filled from the even row
      // above: rows 2 and 3 share chroma row 1, and row 2 supplies it.
      rgbRowToYuv(rgb->row(y), result->luma_->row(y), (y & 1) == 0 ? result->chroma_->row(y / 2) : nullptr,
                  result->width());
    }
    return result;
  }
  if (auto* rgba = dynamic_cast<RasterRgba*>(raster)) {
    const int32_t w = result->width();
    for (int32_t y = 0; y < result->height(); ++y) {
      const uint8_t* in = rgba->row(y);
      rgbaRowToLuma(in, result->luma_->row(y), w);
      if ((y & 1) != 0) continue;
      // Each 2 x 2 block takes its top-left pixel's chroma.
      uint8_t* chroma = result->chroma_->row(y / 2);
      for (int32_t x = 0; x < w; x += 2) {
        const ColorYuv c = ColorConvert::rgbToYuv(in[4 * x], in[4 * x + 1], in[4 * x + 2]);
        // x is even, so it is also the byte offset of pair x / 2. With width 5 the last step
        // writes bytes 4 and 5, which fit because create made the stride 6.
        chroma[x] = c.u;
        chroma[x + 1] = c.v;
      }
    }
    return result;
  }
  if (auto* grey = dynamic_cast<RasterMonochrome*>(raster)) {
    const auto w = static_cast<size_t>(result->width());
    for (int32_t y = 0; y < result->height(); ++y) std::memcpy(result->luma_->row(y), grey->row(y), w);
    // Grey has no colour: every pair is (128, 128).
    for (int32_t y = 0; y < result->chroma_->height(); ++y) std::memset(result->chroma_->row(y), 128, 2 * ((w + 1) / 2));
    return result;
  }
  // The callback receives colours without positions, so this cursor counts them. It assumes the
  // pixels arrive row by row from the top left, the order in which forEachPixelYuv here delivers
  // them.
  struct Writer {
    RasterYuv420Semiplanar* target;
    int32_t width;
    int32_t height;
    int32_t x = 0;
    int32_t y = 0;
  } writer{result.get(), result->width(), result->height()};
  raster->forEachPixelYuv(PixelCallbackYuv{[](ColorYuv c, void* context) {
                                             auto* w = static_cast<Writer*>(context);
                                             // Ignores pixels beyond the last row instead of
                                             // writing past the planes.
                                             if (w->y >= w->height) return;
                                             w->target->luma_->row(w->y)[w->x] = c.y;
                                             // Each 2 x 2 block takes its top-left pixel's chroma.
                                             if ((w->x & 1) == 0 && (w->y & 1) == 0) {
                                               uint8_t* p = w->target->chroma_->row(w->y / 2) + w->x;
                                               p[0] = c.u;
                                               p[1] = c.v;
                                             }
                                             if (++w->x == w->width) {
                                               w->x = 0;
                                               ++w->y;
                                             }
                                           },
                                           &writer, Owner::Stack});
  return result;
}

Ref<RasterYuv420Semiplanar> RasterYuv420Semiplanar::open(const std::string& path) {
  // The file is decoded to RGB first, so the chroma follows the top-left sampling of convertFrom.
  Ref<RasterRgb> rgb = RasterRgb::open(path);
  return convertFrom(rgb.get());
}

Ref<RasterYuv420Semiplanar> RasterYuv420Semiplanar::readRaw(const std::string& path, int32_t width, int32_t height) {
  Ref<RasterYuv420Semiplanar> result = create(width, height);
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    Debug::error(std::string("Failed to open raw image: ") + path);
  }
  // Whole plane buffers are read, padding included, so the file must use the layout of create. A 5
  // x 3 image takes 3 * 6 luma bytes and 2 * 6 chroma bytes, 30 in all; bytes after those are not
  // looked at.
  for (const Ref<ByteBuffer>* buffer : {&result->luma_->buffer(), &result->chroma_->buffer()}) {
    const auto size = static_cast<size_t>((*buffer)->size());
    if (std::fread((*buffer)->pointer(), 1, size, file.get()) != size) {
      Debug::error(std::string("Raw image file is too short: ") + path);
    }
  }
  return result;
}

void RasterYuv420Semiplanar::writeRaw(const std::string& path) const {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    Debug::error(std::string("Failed to open raw image for writing: ") + path);
  }
  for (const Ref<ByteBuffer>* buffer : {&luma_->buffer(), &chroma_->buffer()}) {
    const auto size = static_cast<size_t>((*buffer)->size());
    if (std::fwrite((*buffer)->pointer(), 1, size, file.get()) != size) {
      Debug::error(std::string("Failed to write raw image: ") + path);
    }
  }
  // Buffered bytes may reach the disk only on closing, so a full disk can show up first here.
  // Releasing the pointer keeps FileCloser from closing the file a second time.
  if (std::fclose(file.release()) != 0) {
    Debug::error(std::string("Failed to write raw image: ") + path);
  }
}

void RasterYuv420Semiplanar::resizeInto(RasterYuv420Semiplanar& target, IntBox2D sourceBox) {
  // The product is formed in 64 bits because 65536 x 65536 would wrap to 0 in 32 bits and be taken
  // for an empty box.
  if (static_cast<int64_t>(sourceBox.size.x) * sourceBox.size.y == 0) {
    sourceBox = IntBox2D::createFromValues(0, 0, width(), height());
  }
  DrawState::create(target.luma_.get())
      .setInputImage(luma_.get())
      .setSourceBox(sourceBox, luma_->size())
      .draw();
  DrawState::create(target.chroma_.get())
      .setInputImage(chroma_.get())
      .setSourceBox(halfBox(sourceBox), chroma_->size())
      .draw();
}

Ref<RasterYuv420Semiplanar> RasterYuv420Semiplanar::crop(FloatBox2D box) {
  // The box is snapped to whole pixels first, so the result's size and the area read from this
  // raster come from the same integers.
  const IntBox2D b = FloatBox2D::toIntBox2D(FloatBox2D::round(box));
  Ref<RasterYuv420Semiplanar> result = createWithStride(b.size.x, b.size.y, evenStride(b.size.x));
  resizeInto(*result, b);
  return result;
}

ColorYuv RasterYuv420Semiplanar::getPixel(int32_t x, int32_t y) const {
  // Dividing and multiplying by 2 finds the first byte of the pair: x = 4 and x = 5 both give
  // offset 4.
  const uint8_t* c = chromaRow(y) + (x / 2) * 2;
  return ColorYuv(luma_->getPixel(x, y), c[0], c[1]);
}

// The chroma pair is shared by up to four pixels, so writing one pixel also changes the colour of
// its neighbours in the 2 x 2 block, and the last write decides it.
void RasterYuv420Semiplanar::setPixel(int32_t x, int32_t y, ColorYuv value) {
  luma_->setPixel(x, y, value.y);
  uint8_t* c = chromaRow(y) + (x / 2) * 2;
  c[0] = value.u;
  c[1] = value.v;
}

// Narrows the type and hands over to the virtual overload, where the size check and the copying
// take place.
void RasterYuv420Semiplanar::copyFrom(Image* other) {
  auto* yuv = dynamic_cast<RasterYuv420Semiplanar*>(other);
  if (yuv == nullptr) {
    Debug::error("RasterYuv420Semiplanar copyFrom needs a RasterYuv420Semiplanar");
  }
  copyFrom(*yuv);
}

void RasterYuv420Semiplanar::copyFrom(const RasterYuv420Semiplanar& other) {
  if (other.width() != width() || other.height() != height()) {
    Debug::error(format("RasterYuv420Semiplanar copyFrom of %d x %d into %d x %d", other.width(), other.height(),
                        width(), height()));
  }
  // Every row of either raster spans its whole stride inside its buffer, so the shorter
  // stride fits both.
  const size_t rowBytes = static_cast<size_t>(std::min(other.stride(), stride()));
  if (other.stride() == stride()) {
    other.luma_->buffer()->copyTo(*luma_->buffer(), 0, 0);
    other.chroma_->buffer()->copyTo(*chroma_->buffer(), 0, 0);
  } else {
    for (int32_t r = 0; r < height(); ++r) std::memcpy(luma_->row(r), other.luma_->row(r), rowBytes);
    // Either raster may lack the partial last row, so only the rows both have are copied here; the
    // loop at the end fills what is left.
    const int32_t chromaRows = std::min(chroma_->height(), other.chroma_->height());
    for (int32_t r = 0; r < chromaRows; ++r) std::memcpy(chroma_->row(r), other.chroma_->row(r), rowBytes);
  }
  // A chroma row the other raster lacks is the one its last luma row takes.
  for (int32_t r = other.chroma_->height(); r < chroma_->height(); ++r) {
    // With height 5, two chroma rows in the other raster and three here, r is 2 and chromaRow(4)
    // clamps to row 1, so the last row repeats the one above it.
    std::memcpy(chroma_->row(r), other.chromaRow(2 * r), rowBytes);
  }
}

bool RasterYuv420Semiplanar::save(const std::string& path) {
  // Encoding is left to RasterRgb, so the planes are first converted to a temporary RGB raster.
  Ref<RasterRgb> rgb = RasterRgb::convertFrom(this);
  return rgb->save(path);
}

void RasterYuv420Semiplanar::blit(Image* source, IntPoint2D position, IntBox2D sourceBox, BlendMode blendMode) {
  luma_->blit(source, position, sourceBox, blendMode);
}

// The colour is converted once and its components are packed into the leading channels of a colour
// for each plane: y for luma, u and v for chroma. Both fills pass alpha 255, so the alpha of the
// given colour has no effect.
void RasterYuv420Semiplanar::fill(ColorRgba color) {
  const ColorYuv yuv = color.toColorYuv();
  luma_->fill(ColorRgba(yuv.y, 0, 0, 255));
  chroma_->fill(ColorRgba(yuv.u, yuv.v, 0, 255));
}

// Turns one draw into two, deriving a state per plane from the caller's. The luma state keeps the
// viewport and transform; the chroma state needs both at half scale.
void RasterYuv420Semiplanar::draw(const DrawState& state) {
  DrawState lumaState = state.setTarget(luma_.get());
  const IntBox2D viewport = state.viewport();
  IntBox2D chromaViewport = halfBox(viewport);
  // An empty viewport means the whole plane; a luma viewport one pixel wide or tall
  // must not halve into one, or a thin draw would paint over the whole chroma plane.
  if (static_cast<int64_t>(viewport.size.x) * viewport.size.y != 0 &&
      static_cast<int64_t>(chromaViewport.size.x) * chromaViewport.size.y == 0) {
    // Only a side that became 0 is replaced, and it keeps its sign: a 1 x 10 viewport halves to 0
    // x 5 and is drawn as 1 x 5, while a width of -1 becomes -1 again.
    if (chromaViewport.size.x == 0) chromaViewport.size.x = viewport.size.x > 0 ? 1 : -1;
    if (chromaViewport.size.y == 0) chromaViewport.size.y = viewport.size.y > 0 ? 1 : -1;
  }
  DrawState chromaState = state.setTarget(chroma_.get()).setViewport(chromaViewport);
  // Read from the right: chroma coordinates are scaled up to luma units, transformed there and
  // scaled back. A shift of 10 luma pixels thus moves chroma position 3 to (3 * 2 + 10) / 2 = 8, a
  // shift of 5.
  chromaState = chromaState.setTransform(FloatTransform3D::createScaling(0.5f, 0.5f, 1.0f) * chromaState.transform() *
                                         FloatTransform3D::createScaling(2.0f, 2.0f, 1.0f));
  // A YUV input is split so that each plane samples its counterpart; any other input stays set on
  // both states.
  if (auto* input = dynamic_cast<RasterYuv420Semiplanar*>(state.inputImage())) {
    lumaState = lumaState.setInputImage(input->luma_.get());
    chromaState = chromaState.setInputImage(input->chroma_.get());
  }
  lumaState.draw();
  chromaState.draw();
}

Ref<Image> RasterYuv420Semiplanar::resizeTo(IntVector2D size) {
  // An unchanged size skips the sampler and copies the bytes, but still returns a new raster, so
  // the caller can change the result without touching this one.
  if (size.x == width() && size.y == height()) {
    return copy();
  }
  Ref<RasterYuv420Semiplanar> target = createWithStride(size.x, size.y, evenStride(size.x));
  resizeInto(*target, IntBox2D{});
  return target;
}

Ref<Image> RasterYuv420Semiplanar::copy() {
  // createLike allocates the full number of chroma rows, so a copy has the partial last row even
  // where this raster lacks it; copyFrom fills it.
  Ref<RasterYuv420Semiplanar> result = createLike(*this);
  result->copyFrom(*this);
  return result;
}

float RasterYuv420Semiplanar::distance(Image* other, IntBox2D box) {
  auto* yuv = dynamic_cast<RasterYuv420Semiplanar*>(other);
  if (yuv == nullptr) return FLT_MAX;
  // The planes weigh the same although chroma has fewer samples: distances of 10 and 4 give 7.
  return (luma_->distance(yuv->luma_.get(), box) + chroma_->distance(yuv->chroma_.get(), halfBox(box))) * 0.5f;
}

void RasterYuv420Semiplanar::forEachPixelYuv(PixelCallbackYuv callback) const {
  const int32_t w = width();
  const int32_t h = height();
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* l = luma_->row(y);
    const uint8_t* c = chromaRow(y);
    for (int32_t x = 0; x < w; ++x) {
      // Clearing the lowest bit gives the offset of the pair, so x = 4 and x = 5 both read bytes 4
      // and 5.
      const uint8_t* pair = c + (x & ~1);
      callback(ColorYuv(l[x], pair[0], pair[1]));
    }
  }
}

void RasterYuv420Semiplanar::forEachPixelRgb(PixelCallbackRgb callback) const {
  YuvToRgbAdapter adapter(callback);
  forEachPixelYuv(adapter.closure());
}

namespace {
// A named function because PixelAdapter takes its address as a template argument. Luma is already
// the grey value, so the chroma is simply dropped.
ColorMonochrome yuvLuma(ColorYuv c) { return ColorMonochrome(c.y); }
}  // namespace

void RasterYuv420Semiplanar::forEachPixelMonochrome(PixelCallbackMonochrome callback) const {
  PixelAdapter<ColorYuv, ColorMonochrome, &yuvLuma> adapter(callback);
  forEachPixelYuv(adapter.closure());
}

void RasterYuv420Semiplanar::blendPixel(int32_t x, int32_t y, const Pen& pen) {
  int32_t px;
  int32_t py;
  // plotPosition turns the pen's coordinates into raster ones or rejects the point; getPixel and
  // setPixel check nothing themselves, so this test must come first.
  if (!plotPosition(x, y, &px, &py)) return;
  const ColorRgba c = pen.color();
  const ColorYuv value = c.toColorYuv();
  const float alpha = static_cast<float>(c.a) / 255.0f;
  const ColorYuv old = getPixel(px, py);
  // Moves the old value towards the new one by alpha and truncates: 100 towards 200 at alpha 128 /
  // 255 gives 150.2, stored as 150. At alpha 255 the factor is exactly 1 and the new value is
  // stored unchanged.
  const auto mix = [alpha](uint8_t o, uint8_t n) {
    const float of = static_cast<float>(o);
    return static_cast<uint8_t>(of + (static_cast<float>(n) - of) * alpha);
  };
  setPixel(px, py, ColorYuv(mix(old.y, value.y), mix(old.u, value.u), mix(old.v, value.v)));
}

}  // namespace stelmar
