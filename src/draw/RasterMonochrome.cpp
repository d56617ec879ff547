/*
 * Holds grey pixels as one byte each and gets them in and out: from files, other image kinds and
 * ASCII art, and back out as text, float lists, crops, gradients and difference sums. Most methods
 * walk the raster row by row through row(y), since rows lie stride() bytes apart and two rasters
 * need not share a stride. Methods that produce a new image create the target first and then fill
 * it, leaving this raster unchanged. Colour conversion, scaled drawing and pixel blending are
 * handed to shared helpers, with this code supplying the single channel. Bad input either raises
 * through Debug::error or, in blit and the difference methods, ends quietly with nothing drawn or
 * a fixed result.
 */
#include "draw/RasterMonochrome.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/Debug.h"
#include "draw/ColorRows.h"
#include "draw/DrawState.h"
#include "draw/FloatImage.h"
#include "draw/ImageFile.h"
#include "draw/PixelWriter.h"
#include "draw/RasterRgb.h"
#include "draw/RasterRgba.h"
#include "draw/RasterUv.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "draw/Resample.h"

namespace stelmar {

// The 1 asks the loader for a single channel, where RasterImage::open passes 0 and picks the
// raster kind by the channel count. The buffer goes straight into a one-byte-per-pixel raster
// without looking at that count.
Ref<RasterMonochrome> RasterMonochrome::open(const std::string& path) {
  LoadedImage loaded = loadImageFile(path, 1);
  return fromBufferPacked(std::move(loaded.buffer), loaded.size.x, loaded.size.y);
}

// Tries the cheapest source first: the same kind is copied, a luma plane is copied byte for byte,
// RGB and RGBA go through the row converters, and any other raster is visited pixel by pixel.
Ref<RasterMonochrome> RasterMonochrome::convertFrom(Image* image) {
  if (auto* same = dynamic_cast<RasterMonochrome*>(image)) {
    return same->copyAs();
  }
  auto* raster = dynamic_cast<RasterImage*>(image);
  if (raster == nullptr) {
    // The lines below rely on Debug::error not returning, as they use raster without another null
    // test.
    Debug::error("Unsupported image type in RasterMonochrome convertFrom");
  }
  Ref<RasterMonochrome> result = create(raster->width(), raster->height());
  const int32_t w = result->width();
  const int32_t h = result->height();
  if (RasterMonochrome* plane = sharedPlaneOf(raster)) {
    if (plane->stride() == result->stride() && w > 0 && h > 0) {
      // Rows without padding: the plane is one block.
      std::memcpy(result->data(), plane->data(), static_cast<size_t>(w) * static_cast<size_t>(h));
    } else {
      for (int32_t y = 0; y < h; ++y) std::memcpy(result->row(y), plane->row(y), static_cast<size_t>(w));
    }
  } else if (auto* rgb = dynamic_cast<RasterRgb*>(raster)) {
    for (int32_t y = 0; y < h; ++y) rgbRowToLuma(rgb->row(y), result->row(y), w);
  } else if (auto* rgba = dynamic_cast<RasterRgba*>(raster)) {
    rgbaPlaneToLuma(rgba->data(), rgba->stride(), result->data(), result->stride(), w, h);
  } else if (dynamic_cast<RasterUv*>(raster) != nullptr) {
    // A chroma plane has no luma: every pixel is mid grey.
    for (int32_t y = 0; y < h; ++y) std::memset(result->row(y), 128, static_cast<size_t>(w));
  } else {
    PixelWriter writer(*result, 1);
    // The callback is a plain function pointer, so its lambda cannot capture and the writer
    // travels as the context pointer. The writer lives on this stack frame, which is enough
    // because it is only needed while the pixels are being visited.
    raster->forEachPixelMonochrome(PixelCallbackMonochrome{[](ColorMonochrome c, void* context) {
                                                             uint8_t* p = static_cast<PixelWriter*>(context)->next();
                                                             if (p != nullptr) p[0] = c.y;
                                                           },
                                                           &writer, Owner::Stack});
  }
  return result;
}

// Gives null for a null image or one of another kind. The plane comes back as a bare pointer that
// holds no reference, so the image has to stay alive while it is used.
RasterMonochrome* RasterMonochrome::sharedPlaneOf(Image* image) {
  auto* yuv = dynamic_cast<RasterYuv420Semiplanar*>(image);
  return yuv == nullptr ? nullptr : yuv->luma().get();
}

void RasterMonochrome::blit(Image* source, IntPoint2D position, IntBox2D sourceBox, BlendMode blendMode) {
  auto* src = dynamic_cast<RasterMonochrome*>(source);
  if (src == nullptr) {
    Debug::error("Only a RasterMonochrome can be blitted on a RasterMonochrome.");
  }
  // Kept in 64 bits so that adding a position and a size near the 32-bit limit cannot overflow.
  int64_t dstX = position.x;
  int64_t dstY = position.y;
  int64_t endX = dstX + sourceBox.size.x;
  int64_t endY = dstY + sourceBox.size.y;
  int64_t srcX = sourceBox.leftTop.x;
  int64_t srcY = sourceBox.leftTop.y;
  // The end was fixed before this shift, so moving the start to 0 also shortens the copy. With
  // position.x -3 and a box 10 wide from source column 0, endX is 7, srcX becomes 3 and 7 columns
  // are drawn.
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
  // Only the target side is clipped. A box that still reaches outside the source after that draws
  // nothing at all, rather than its valid part.
  if (srcX < 0 || srcY < 0 || srcX + w > src->width() || srcY + h > src->height()) return;
  for (int64_t j = 0; j < h; ++j) {
    const uint8_t* s = src->row(static_cast<int32_t>(srcY + j)) + srcX;
    uint8_t* d = row(static_cast<int32_t>(dstY + j)) + dstX;
    switch (blendMode) {
      case BlendMode::Add:
        // The bytes are added as int, so 200 + 100 is 300 before it is capped at 255; a sum in
        // bytes would wrap to 44.
        for (int64_t i = 0; i < w; ++i) d[i] = static_cast<uint8_t>(std::min(s[i] + d[i], 255));
        break;
      case BlendMode::White:
        for (int64_t i = 0; i < w; ++i) {
          // Source 0 keeps the target and source 255 gives white. In between the target is dimmed
          // before the source is added: source 128 over target 100 gives 49.8 + 128, truncated to
          // 177.
          const float v = (1.0f - static_cast<float>(s[i]) / 255.0f) * static_cast<float>(d[i]) + s[i];
          d[i] = static_cast<uint8_t>(std::min(static_cast<int32_t>(v), 255));
        }
        break;
      // None and Alpha both end here as a plain copy. memmove is used because source and target
      // may be the same raster, with overlapping spans in a row.
      default:
        std::memmove(d, s, static_cast<size_t>(w));
        break;
    }
  }
}

// Red alone is taken as the grey level, so (10, 200, 200) fills with 10. blendPixel differs: it
// converts the pen colour to luma.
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
  // The adapter wraps the caller's callback and lives in this frame, so its closure must not be
  // kept beyond the walk below.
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
  const ColorRgba c = pen.color();
  // An array of one, because the shared blend takes a value per channel. Alpha goes separately and
  // is not part of the grey value.
  const uint8_t values[1] = {ColorConvert::rgbToLuma(c.r, c.g, c.b)};
  blendPixelChannels(x, y, values, c.a);
}

float RasterMonochrome::packedDistance(const RasterPacked& other, IntBox2D box) const {
  return kindDistance(other, box, true, 1.0f);
}

}  // namespace stelmar

namespace stelmar {

namespace {

// The lines of an ASCII-art text: the characters between each "<" and the next ">".
// A NUL ends the text. onLine(start, length) per closed line; the return value tells
// whether the text ended inside a line that already held characters.
template <typename OnLine>
bool walkAsciiLines(std::string_view text, OnLine onLine) {
  // find gives npos when there is no NUL, and the minimum turns that into the text size.
  const size_t end = std::min(text.find('\0'), text.size());
  bool open = false;
  size_t start = 0;
  for (size_t i = 0; i < end; ++i) {
    const char c = text[i];
    // Characters outside a line, such as line breaks, are skipped. Inside one, a further "<"
    // counts as an ordinary character, while ">" always closes the line and so can never be a
    // pixel or alphabet character.
    if (!open) {
      if (c == '<') {
        open = true;
        start = i + 1;
      }
    } else if (c == '>') {
      onLine(start, i - start);
      open = false;
    }
  }
  // "<ab" reports an unfinished line, but a lone "<" at the very end does not.
  return open && end > start;
}

}  // namespace

// Walks the text twice: first to take the alphabet from the first line and measure the rest, then,
// once everything has been checked and the raster created, to write the pixels.
Ref<RasterMonochrome> RasterMonochrome::fromAsciiArt(std::string_view text) {
  std::string alphabet;
  bool haveAlphabet = false;
  int32_t rows = 0;
  size_t width = 0;
  const bool openRow = walkAsciiLines(text, [&](size_t start, size_t length) {
    if (!haveAlphabet) {
      // The cut at 128 loses no valid alphabet: there are only 95 printable characters, so a
      // longer one must fail the checks below anyway.
      alphabet = std::string(text.substr(start, std::min<size_t>(length, 128)));
      haveAlphabet = true;
      return;
    }
    ++rows;
    width = std::max(width, length);
  });
  if (alphabet.size() < 2) {
    Debug::error("The alphabet needs at least two characters!");
  }
  if (openRow) {
    Debug::error("All hexadecimal images must end with a linebreak!");
  }
  bool seen[256] = {};
  for (char ch : alphabet) {
    const auto c = static_cast<uint8_t>(ch);
    if (c < 32 || c > 126) {
      Debug::error(format("Character '%c' (%u) is not printable standard ascii!", ch, static_cast<unsigned>(c)));
    }
    if (seen[c]) {
      Debug::error(format("Character '%c' (%u) is used more than once!", ch, static_cast<unsigned>(c)));
    }
    seen[c] = true;
  }
  if (width < 1 || rows < 1 || width > static_cast<size_t>(INT32_MAX)) {
    Debug::error("An ascii image had zero dimensions!");
  }
  // Indexed by the unsigned character: every byte, above 127 too, has its entry.
  uint8_t levels[256] = {};
  // The alphabet runs from black to white in even steps, and the size check above keeps the
  // divisor from being 0. For " .#" the step is 127.5, giving levels 0, 127 and 255. Pixel
  // characters not in the alphabet keep level 0.
  const float step = 255.0f / static_cast<float>(alphabet.size() - 1);
  for (size_t i = 0; i < alphabet.size(); ++i) {
    const float level = std::clamp(step * static_cast<float>(i), 0.0f, 255.0f);
    levels[static_cast<uint8_t>(alphabet[i])] = static_cast<uint8_t>(level);
  }
  Ref<RasterMonochrome> result = create(static_cast<int32_t>(width), rows);
  // -1 marks that the alphabet line has not been passed yet; it must not be written as pixels.
  int32_t row = -1;
  walkAsciiLines(text, [&](size_t start, size_t length) {
    if (row < 0) {
      row = 0;
      return;
    }
    // width is the longest line found in the first walk, so any shorter line is rejected here and
    // no write can run past the row.
    if (length != width) {
      Debug::error("Lines in the ascii image do not have the same length.");
    }
    uint8_t* out = result->row(row);
    for (size_t i = 0; i < length; ++i) out[i] = levels[static_cast<uint8_t>(text[start + i])];
    ++row;
  });
  return result;
}

// Writes the alphabet as the first line, so fromAsciiArt can read the text back if the alphabet
// meets its rules.
std::string RasterMonochrome::toAsciiArt(std::string_view alphabet) const {
  const size_t n = alphabet.size();
  if (n < 2) {
    Debug::error("The alphabet needs at least two characters!");
  }
  char table[256];
  // The offset turns truncation into near-rounding, so a level that fromAsciiArt truncated still
  // finds its character. With three characters, values 0 to 65 take the first, 66 to 192 the
  // second and 193 to 255 the third; level 127 gives 0.49 + 0.996, index 1.
  float a = 0.49f;
  const float step = static_cast<float>(n - 1) / 255.0f;
  for (int32_t v = 0; v < 256; ++v) {
    const auto index = static_cast<size_t>(std::clamp(a, 0.0f, static_cast<float>(n - 1)));
    table[v] = alphabet[std::min(index, n - 1)];
    a += step;
  }
  std::string text;
  const int32_t w = width();
  const int32_t h = height();
  text.reserve(static_cast<size_t>(w + 3) * static_cast<size_t>(h + 1) + n + 3);
  text += '<';
  text += alphabet;
  text += ">\n";
  for (int32_t y = 0; y < h; ++y) {
    text += '<';
    const uint8_t* p = row(y);
    for (int32_t x = 0; x < w; ++x) text += table[p[x]];
    text += ">\n";
  }
  return text;
}

// Weighs the pixels 2 and 4 away on both sides by 8 and 1. On a ramp rising by 1 per pixel the sum
// is -4 + 16 + 16 - 4 = 24, so dividing by 24 gives the slope 1. There is no bounds check: the
// caller must keep (x, y) at least 4 pixels from the edges in each requested direction. Either
// output may be null.
void RasterMonochrome::gradientAt(float* dxOut, float* dyOut, int32_t x, int32_t y) const {
  const uint8_t* p = row(y) + x;
  const int64_t s = stride();
  if (dxOut != nullptr) {
    *dxOut = static_cast<float>(p[-4] - 8 * p[-2] + 8 * p[2] - p[4]) / 24.0f;
  }
  if (dyOut != nullptr) {
    *dyOut = static_cast<float>(p[-4 * s] - 8 * p[-2 * s] + 8 * p[2 * s] - p[4 * s]) / 24.0f;
  }
}

// Gives the same values as gradientAt for a whole box, written one after another at the box's
// width. The rows of dx and dy play no part, which is why only their total size is tested.
void RasterMonochrome::computeGradients(IntBox2D box, FloatImage& dx, FloatImage& dy) const {
  const int64_t left = box.leftTop.x;
  const int64_t top = box.leftTop.y;
  const int64_t right = left + box.size.x;
  const int64_t bottom = top + box.size.y;
  // right and bottom are exclusive, so the last pixel may still read 4 further. At width 20, right
  // may be 16: column 15 reads up to column 19.
  if (left < 4 || top < 4 || right > width() - 4 || bottom > height() - 4) {
    Debug::error(format("RasterMonochrome: gradient box (%d, %d, %d, %d) is not 4 pixels inside %d x %d",
                        box.leftTop.x, box.leftTop.y, box.size.x, box.size.y, width(), height()));
  }
  const int64_t count = static_cast<int64_t>(box.size.x) * box.size.y;
  const auto holds = [count](const FloatImage& image) {
    return image.data() != nullptr && static_cast<int64_t>(image.width()) * image.height() >= count;
  };
  if (!holds(dx) || !holds(dy)) {
    Debug::error("RasterMonochrome: gradient images are smaller than the box");
  }
  // __restrict promises that the two outputs do not overlap, so dx and dy must be different
  // images.
  float* __restrict outX = dx.data();
  float* __restrict outY = dy.data();
  const int64_t s = stride();
  // Eight values at a time in portable 128-bit lanes: the tap sums (within +-2295) in
  // 16-bit lanes, then the same int-to-float conversion and division by 24 per value as
  // one at a time, so every result is bit for bit the scalar one.
  using I16x8 = int16_t __attribute__((vector_size(16)));
  using I32x4 = int32_t __attribute__((vector_size(16)));
  using F32x4 = float __attribute__((vector_size(16)));
  using U8x16 = uint8_t __attribute__((vector_size(16)));
  using U64x2 = uint64_t __attribute__((vector_size(16)));
  // Loads eight bytes by memcpy, as p can have any alignment, and interleaves them with zeros to
  // widen each to 16 bits. The value byte comes first, which relies on little-endian lanes. The
  // furthest load ends 3 columns past the box, within the 4-pixel border checked above.
  const auto taps = [](const uint8_t* p) {
    uint64_t eight;
    std::memcpy(&eight, p, sizeof(eight));
    const U8x16 bytes = reinterpret_cast<U8x16>(U64x2{eight, 0});
    const U8x16 zero = {};
    return reinterpret_cast<I16x8>(
        __builtin_shufflevector(bytes, zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
  };
  const auto store = [](float* out, I16x8 sum) {
    const F32x4 divisor = {24.0f, 24.0f, 24.0f, 24.0f};
    // Sign-extended halves: each 16-bit value moved to the top of its 32-bit lane and back.
    const I32x4 low = reinterpret_cast<I32x4>(__builtin_shufflevector(sum, sum, 0, 0, 1, 1, 2, 2, 3, 3)) >> 16;
    const I32x4 high = reinterpret_cast<I32x4>(__builtin_shufflevector(sum, sum, 4, 4, 5, 5, 6, 6, 7, 7)) >> 16;
    const F32x4 a = __builtin_convertvector(low, F32x4) / divisor;
    const F32x4 b = __builtin_convertvector(high, F32x4) / divisor;
    std::memcpy(out, &a, sizeof(a));
    std::memcpy(out + 4, &b, sizeof(b));
  };
  for (int64_t y = top; y < bottom; ++y) {
    // Five row pointers walk forward together.
    const uint8_t* r0 = row(static_cast<int32_t>(y)) + left;
    const uint8_t* um4 = r0 - 4 * s;
    const uint8_t* um2 = r0 - 2 * s;
    const uint8_t* up2 = r0 + 2 * s;
    const uint8_t* up4 = r0 + 4 * s;
    int64_t x = 0;
    for (; x + 8 <= box.size.x; x += 8, outX += 8, outY += 8) {
      store(outX, taps(r0 + x - 4) - (taps(r0 + x - 2) << 3) + (taps(r0 + x + 2) << 3) - taps(r0 + x + 4));
      store(outY, taps(um4 + x) - (taps(um2 + x) << 3) + (taps(up2 + x) << 3) - taps(up4 + x));
    }
    // Finishes what does not fill a block of eight: a box 19 wide has columns 0 to 15 done above
    // and 16 to 18 here.
    for (; x < box.size.x; ++x) {
      *outX++ = static_cast<float>(r0[x - 4] - 8 * r0[x - 2] + 8 * r0[x + 2] - r0[x + 4]) / 24.0f;
      *outY++ = static_cast<float>(um4[x] - 8 * um2[x] + 8 * up2[x] - up4[x]) / 24.0f;
    }
  }
}

FloatVectorList RasterMonochrome::getRow(int32_t y) const {
  // Asks for a capacity of at least 1 even when the raster has no columns. y itself is not
  // checked.
  FloatVectorList list = FloatVectorList::createWithCapacity(std::max(width(), 1));
  const uint8_t* p = row(y);
  for (int32_t x = 0; x < width(); ++x) list.add(static_cast<float>(p[x]));
  return list;
}

FloatVectorList RasterMonochrome::getColumn(int32_t x) const {
  FloatVectorList list = FloatVectorList::createWithCapacity(std::max(height(), 1));
  for (int32_t y = 0; y < height(); ++y) list.add(static_cast<float>(row(y)[x]));
  return list;
}

// The box may touch the right and bottom edges but not cross them, and its far corner is summed in
// 64 bits so a huge size cannot wrap into range.
Ref<RasterMonochrome> RasterMonochrome::crop(IntBox2D box) const {
  if (box.leftTop.x < 0 || box.leftTop.y < 0 || static_cast<int64_t>(box.leftTop.x) + box.size.x > width() ||
      static_cast<int64_t>(box.leftTop.y) + box.size.y > height()) {
    Debug::error(format("RasterMonochrome: crop box (%d, %d, %d, %d) is not inside %d x %d", box.leftTop.x,
                        box.leftTop.y, box.size.x, box.size.y, width(), height()));
  }
  Ref<RasterMonochrome> result = create(box.size.x, box.size.y);
  for (int32_t y = 0; y < box.size.y; ++y) {
    std::memcpy(result->row(y), row(box.leftTop.y + y) + box.leftTop.x, static_cast<size_t>(box.size.x));
  }
  return result;
}

uint32_t RasterMonochrome::sumOfAbsoluteDifferences(const RasterMonochrome& other) const {
  // Rasters of different size are not compared and give the largest signed 32-bit value, so they
  // rank as very different.
  if (other.width() != width() || other.height() != height()) return 2147483647u;
  // 32 bits hold the full difference of 255 for up to 16843009 pixels.
  uint32_t sum = 0;
  for (int32_t y = 0; y < height(); ++y) {
    const uint8_t* a = row(y);
    const uint8_t* b = other.row(y);
    for (int32_t x = 0; x < width(); ++x) sum += static_cast<uint32_t>(std::abs(a[x] - b[x]));
  }
  return sum;
}

// Leaves out margin pixels along each edge: at 10 x 8 with margin 2, the mean is over 6 x 4 = 24
// pixels. Unlike sumOfAbsoluteDifferences, a size mismatch gives 0, the same result as for equal
// images.
float RasterMonochrome::meanAbsoluteDifference(const RasterMonochrome& other, int32_t margin) const {
  const int64_t rows = static_cast<int64_t>(height()) - 2 * static_cast<int64_t>(margin);
  const int64_t columns = static_cast<int64_t>(width()) - 2 * static_cast<int64_t>(margin);
  // No pixel far enough from the edges (or a negative margin): nothing to average.
  if (rows <= 0 || columns <= 0 || margin < 0 || other.width() != width() || other.height() != height()) {
    return 0.0f;
  }
  uint64_t sum = 0;
  for (int32_t y = margin; y < height() - margin; ++y) {
    const uint8_t* a = row(y);
    const uint8_t* b = other.row(y);
    for (int32_t x = margin; x < width() - margin; ++x) sum += static_cast<uint64_t>(std::abs(a[x] - b[x]));
  }
  return static_cast<float>(sum) / static_cast<float>(rows * columns);
}

}  // namespace stelmar
