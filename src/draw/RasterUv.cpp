/*
 * Holds the raster of chroma pairs and its passage to and from full colour. Pixels come in through
 * forEachPixelYuv with their luma discarded, and go out with luma fixed at 128. The RGB walk is
 * built on the YUV walk, the reverse of the RGB kinds, and saving depends on it in turn.
 */
#include "draw/RasterUv.h"

#include "base/Debug.h"
#include "draw/DrawState.h"
#include "draw/PixelWriter.h"
#include "draw/RasterRgb.h"
#include "draw/Resample.h"

namespace stelmar {

// The file passes through RGB before its chroma is taken. A raster saved and opened again can
// therefore come back with slightly different values from rounding and clamping.
Ref<RasterUv> RasterUv::open(const std::string& path) {
  Ref<RasterRgb> rgb = RasterRgb::open(path);
  return convertFrom(rgb.get());
}

Ref<RasterUv> RasterUv::convertFrom(Image* image) {
  if (auto* same = dynamic_cast<RasterUv*>(image)) {
    return same->copyAs();
  }
  auto* raster = dynamic_cast<RasterImage*>(image);
  if (raster == nullptr) {
    Debug::error("Unsupported image type in RasterUv convertFrom");
  }
  Ref<RasterUv> result = create(raster->width(), raster->height());
  PixelWriter writer(*result, 2);
  // Only u and v are kept. The pixels come without positions, so the source must report them in
  // the order the writer fills the result.
  raster->forEachPixelYuv(PixelCallbackYuv{[](ColorYuv c, void* context) {
                                             uint8_t* p = static_cast<PixelWriter*>(context)->next();
                                             if (p == nullptr) return;
                                             p[0] = c.u;
                                             p[1] = c.v;
                                           },
                                           &writer, Owner::Stack});
  return result;
}

ColorUv RasterUv::getPixel(int32_t x, int32_t y) const {
  // (0, 0) outside is not neutral chroma, which would be (128, 128).
  if (!isInside(x, y)) return ColorUv(0, 0);
  const uint8_t* p = row(y) + static_cast<int64_t>(x) * 2;
  return ColorUv(p[0], p[1]);
}

// The caller must keep (x, y) inside, as the position is not tested.
void RasterUv::setPixel(int32_t x, int32_t y, ColorUv value) {
  uint8_t* p = row(y) + static_cast<int64_t>(x) * 2;
  p[0] = value.u;
  p[1] = value.v;
}

bool RasterUv::save(const std::string& path) {
  // This kind has no branch of its own in that conversion, so its pixels go through
  // forEachPixelRgb below.
  Ref<RasterRgb> rgb = RasterRgb::convertFrom(this);
  return rgb->save(path);
}

// r and g are taken directly as u and v, with no colour conversion, and b and a are ignored.
// blendPixel differs: it converts the pen's colour.
void RasterUv::fill(ColorRgba color) {
  // With equal values one byte fills the whole buffer, row padding included; the other path writes
  // pixels only and leaves the padding alone.
  if (color.r == color.g) {
    buffer()->fill(color.r);
    return;
  }
  const uint8_t pixel[2] = {color.r, color.g};
  fillPixels(*this, pixel, 2);
}

Ref<Image> RasterUv::resize(IntVector2D size, bool interpolate) {
  Ref<RasterUv> result = create(size.x, size.y);
  // The new raster is the draw target and this one its input, so _draw's chroma background applies
  // to the result.
  DrawState::create(result.get()).setInputImage(this).setInterpolate(interpolate).draw();
  return result;
}

void RasterUv::forEachPixelYuv(PixelCallbackYuv callback) const {
  // Luma is not stored, so the middle value stands in for it.
  forEachPixelPointer(*this, 2, [&](const uint8_t* p) { callback(ColorYuv(128, p[0], p[1])); });
}

void RasterUv::forEachPixelRgb(PixelCallbackRgb callback) const {
  YuvToRgbAdapter adapter(callback);
  forEachPixelYuv(adapter.closure());
}

void RasterUv::forEachPixelMonochrome(PixelCallbackMonochrome callback) const {
  // The bytes are not read: the grey walk gives 128 for each pixel, whatever its chroma.
  forEachPixelPointer(*this, 2, [&](const uint8_t*) { callback(ColorMonochrome(128)); });
}

void RasterUv::_draw(Image* input, IntBox2D srcBox, IntBox2D viewport, const FloatTransform3D& transform,
                       bool interpolate, bool flipX, bool flipY) {
  const ColorUv background = ColorUv::background();
  const uint8_t pixel[2] = {background.u, background.v};
  drawConverted(input, srcBox, viewport, transform, interpolate, flipX, flipY, pixel);
}

void RasterUv::blendPixel(int32_t x, int32_t y, const Pen& pen) {
  const ColorRgba c = pen.color();
  // The pen's luma is lost here. A black, a white and a grey pen have the same neutral chroma and
  // so draw alike.
  const ColorYuv yuv = c.toColorYuv();
  const uint8_t values[2] = {yuv.u, yuv.v};
  blendPixelChannels(x, y, values, c.a);
}

float RasterUv::packedDistance(const RasterPacked& other, IntBox2D box) const {
  return kindDistance(other, box, true, 2.0f);
}

}  // namespace stelmar
