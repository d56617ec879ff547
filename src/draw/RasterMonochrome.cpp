#include "draw/RasterMonochrome.h"

#include <algorithm>
#include <cstring>

#include "base/Debug.h"
#include "draw/DrawState.h"
#include "draw/ImageFile.h"
#include "draw/PixelWriter.h"
#include "draw/Resample.h"

namespace stelmar {

Ref<RasterMonochrome> RasterMonochrome::open(const std::string& path) {
  LoadedImage loaded = loadImageFile(path, 1);
  return fromBufferPacked(std::move(loaded.buffer), loaded.size.x, loaded.size.y);
}

Ref<RasterMonochrome> RasterMonochrome::convertFrom(Image* image) {
  if (auto* same = dynamic_cast<RasterMonochrome*>(image)) {
    return same->copyAs();
  }
  auto* raster = dynamic_cast<RasterImage*>(image);
  if (raster == nullptr) {
    Debug::error("Unsupported image type in RasterMonochrome convertFrom");
  }
  Ref<RasterMonochrome> result = create(raster->width(), raster->height());
  PixelWriter writer(*result, 1);
  raster->forEachPixelMonochrome(PixelCallbackMonochrome{[](ColorMonochrome c, void* context) {
                                                           uint8_t* p = static_cast<PixelWriter*>(context)->next();
                                                           if (p != nullptr) p[0] = c.y;
                                                         },
                                                         &writer, Owner::Stack});
  return result;
}

void RasterMonochrome::blit(Image* source, IntPoint2D position, IntBox2D sourceBox, BlendMode blendMode) {
  auto* src = dynamic_cast<RasterMonochrome*>(source);
  if (src == nullptr) {
    Debug::error("Only a RasterMonochrome can be blitted on a RasterMonochrome.");
  }
  int64_t dstX = position.x;
  int64_t dstY = position.y;
  int64_t endX = dstX + sourceBox.size.x;
  int64_t endY = dstY + sourceBox.size.y;
  int64_t srcX = sourceBox.leftTop.x;
  int64_t srcY = sourceBox.leftTop.y;
  if (dstX < 0) {
    srcX -= dstX;
    dstX = 0;
  }
  if (dstY < 0) {
    srcY -= dstY;
    dstY = 0;
  }
  endX = std::min<int64_t>(endX, width());
  endY = std::min<int64_t>(endY, height());
  const int64_t w = endX - dstX;
  const int64_t h = endY - dstY;
  if (w < 1 || h < 1) return;
  if (srcX < 0 || srcY < 0 || srcX + w > src->width() || srcY + h > src->height()) return;
  for (int64_t j = 0; j < h; ++j) {
    const uint8_t* s = src->row(static_cast<int32_t>(srcY + j)) + srcX;
    uint8_t* d = row(static_cast<int32_t>(dstY + j)) + dstX;
    switch (blendMode) {
      case BlendMode::Add:
        for (int64_t i = 0; i < w; ++i) d[i] = static_cast<uint8_t>(std::min(s[i] + d[i], 255));
        break;
      case BlendMode::White:
        for (int64_t i = 0; i < w; ++i) {
          const float v = (1.0f - static_cast<float>(s[i]) / 255.0f) * static_cast<float>(d[i]) + s[i];
          d[i] = static_cast<uint8_t>(std::min(static_cast<int32_t>(v), 255));
        }
        break;
      default:
        std::memmove(d, s, static_cast<size_t>(w));
        break;
    }
  }
}

void RasterMonochrome::fill(ColorRgba color) { buffer()->fill(color.r); }

Ref<Image> RasterMonochrome::resize(IntVector2D size, bool interpolate) {
  Ref<RasterMonochrome> result = create(size.x, size.y);
  DrawState::create(result.get()).setInputImage(this).setInterpolate(interpolate).draw();
  return result;
}

void RasterMonochrome::forEachPixelMonochrome(PixelCallbackMonochrome callback) const {
  forEachPixelPointer(*this, 1, [&](const uint8_t* p) { callback(ColorMonochrome(p[0])); });
}

void RasterMonochrome::forEachPixelRgb(PixelCallbackRgb callback) const {
  LumaToRgbAdapter adapter(callback);
  forEachPixelMonochrome(adapter.closure());
}

void RasterMonochrome::forEachPixelYuv(PixelCallbackYuv callback) const {
  LumaToYuvAdapter adapter(callback);
  forEachPixelMonochrome(adapter.closure());
}

void RasterMonochrome::_draw(Image* input, IntBox2D srcBox, IntBox2D viewport, const FloatTransform3D& transform,
                               bool interpolate, bool flipX, bool flipY) {
  const uint8_t background = 0;
  drawConverted(input, srcBox, viewport, transform, interpolate, flipX, flipY, &background);
}

void RasterMonochrome::blendPixel(int32_t x, int32_t y, const Pen& pen) {
  int32_t px;
  int32_t py;
  if (!plotPosition(x, y, &px, &py)) return;
  const ColorRgba c = pen.color();
  const float alpha = static_cast<float>(c.a) / 255.0f;
  uint8_t* p = row(py) + px;
  p[0] = blendByte(p[0], ColorConvert::rgbToLuma(c.r, c.g, c.b), alpha);
}

float RasterMonochrome::packedDistance(const RasterPacked& other, IntBox2D box) const {
  return kindDistance(other, box, true, 1.0f);
}

}  // namespace stelmar
