#pragma once

#include <cstdint>
#include <string_view>

#include "base/Closure.h"
#include "base/FloatTuple.h"
#include "base/Module.h"

namespace stelmar {

// Packed pixel values, channel 0 in the lowest byte. `packed()` gives the value as it
// travels through the C interface: channel k in bits 8k..8k+7, higher bits zero.
struct ColorMonochrome;
struct ColorUv;
struct ColorYuv;
struct ColorYuva;
struct ColorRgb;
struct ColorRgba;

// Full-range BT.601 in 8.8 fixed point through six 768-entry tables (three sub-tables of
// 256 per output channel, indexed by the input channel). The tables are built by the
// module's load step and freed by the cleanup registry at unload.
struct ColorConvertTables {
  int32_t* r;
  int32_t* g;
  int32_t* b;
  int32_t* y;
  int32_t* u;
  int32_t* v;
};

class ColorConvert {
 public:
  static constexpr int32_t kTableSize = 768;

  // Inline: the bulk conversions of the rasters run these per pixel.
  static inline ColorRgb yuvToRgb(uint8_t y, uint8_t u, uint8_t v);
  static inline ColorYuv rgbToYuv(uint8_t r, uint8_t g, uint8_t b);
  static inline uint8_t rgbToLuma(uint8_t r, uint8_t g, uint8_t b);

  // The table for one of "R", "G", "B" (from YUV) or "Y", "U", "V" (from RGB); null
  // before the module loaded.
  enum class Table : int32_t { R = 0, G, B, Y, U, V };
  static const int32_t* table(Table which);

  static bool loaded();

  // The six tables, null before load; read-only after it, so read without locking.
  using Tables = ColorConvertTables;
  static inline Tables tables_{};

 private:
  static constexpr int32_t clampByte(int32_t value) { return value < 0 ? 0 : (value > 255 ? 255 : value); }
};

Module& colorConvertModule();

struct ColorMonochrome {
  uint8_t y = 0;

  constexpr ColorMonochrome() = default;
  constexpr explicit ColorMonochrome(uint8_t luma) : y(luma) {}

  static constexpr ColorMonochrome black() { return ColorMonochrome(0); }
  static constexpr ColorMonochrome white() { return ColorMonochrome(255); }

  constexpr uint32_t packed() const { return y; }
  constexpr bool equals(ColorMonochrome other) const { return y == other.y; }
  constexpr bool notEquals(ColorMonochrome other) const { return !equals(other); }
  constexpr bool operator==(const ColorMonochrome& other) const { return equals(other); }

  static float distance(ColorMonochrome a, ColorMonochrome b);
  static ColorMonochrome lerp(ColorMonochrome a, ColorMonochrome b, float t);
  static ColorMonochrome bilinear(float tx, float ty, ColorMonochrome c00, ColorMonochrome c10,
                                  ColorMonochrome c01, ColorMonochrome c11);

  ColorUv toColorUv() const;
  ColorRgb toColorRgb() const;
};

struct ColorUv {
  uint8_t u = 127, v = 127;

  constexpr ColorUv() = default;
  constexpr ColorUv(uint8_t u_, uint8_t v_) : u(u_), v(v_) {}

  // The chroma raster's background: (127, 127), not the neutral 128.
  static constexpr ColorUv background() { return ColorUv(127, 127); }
  static constexpr ColorUv black() { return ColorUv(128, 128); }
  static constexpr ColorUv white() { return ColorUv(128, 128); }
  static constexpr ColorUv red() { return ColorUv(84, 255); }
  static constexpr ColorUv green() { return ColorUv(43, 21); }
  static constexpr ColorUv blue() { return ColorUv(255, 107); }

  constexpr uint32_t packed() const { return uint32_t{u} | (uint32_t{v} << 8); }
  constexpr bool equals(ColorUv o) const { return u == o.u && v == o.v; }
  constexpr bool notEquals(ColorUv o) const { return !equals(o); }
  constexpr bool operator==(const ColorUv& o) const { return equals(o); }

  static float distance(ColorUv a, ColorUv b);
  static ColorUv lerp(ColorUv a, ColorUv b, float t);
  static ColorUv bilinear(float tx, float ty, ColorUv c00, ColorUv c10, ColorUv c01, ColorUv c11);
  FloatTuple2 toFloatTuple() const;

  ColorMonochrome toColorMonochrome() const { return ColorMonochrome(0); }
  ColorYuv toColorYuv() const;
  ColorYuva toColorYuva() const;
  ColorRgb toColorRgb() const;
  ColorRgba toColorRgba() const;
};

struct ColorYuv {
  uint8_t y = 0, u = 127, v = 127;

  constexpr ColorYuv() = default;
  constexpr ColorYuv(uint8_t y_, uint8_t u_, uint8_t v_) : y(y_), u(u_), v(v_) {}

  static constexpr ColorYuv black() { return ColorYuv(0, 128, 128); }
  static constexpr ColorYuv white() { return ColorYuv(255, 128, 128); }
  static constexpr ColorYuv red() { return ColorYuv(76, 84, 255); }
  static constexpr ColorYuv green() { return ColorYuv(149, 43, 21); }
  static constexpr ColorYuv blue() { return ColorYuv(29, 255, 107); }

  constexpr uint32_t packed() const { return uint32_t{y} | (uint32_t{u} << 8) | (uint32_t{v} << 16); }
  constexpr bool equals(ColorYuv o) const { return y == o.y && u == o.u && v == o.v; }
  constexpr bool notEquals(ColorYuv o) const { return !equals(o); }
  constexpr bool operator==(const ColorYuv& o) const { return equals(o); }

  static float distance(ColorYuv a, ColorYuv b);
  static ColorYuv lerp(ColorYuv a, ColorYuv b, float t);
  FloatTuple3 toFloatTuple() const;

  constexpr ColorUv toColorUv() const { return ColorUv(u, v); }
  ColorYuva toColorYuva() const;
  ColorYuva withAlpha(uint8_t alpha) const;
  ColorRgb toColorRgb() const;
};

struct ColorYuva {
  uint8_t y = 0, u = 0, v = 0, a = 0;

  constexpr ColorYuva() = default;
  constexpr ColorYuva(uint8_t y_, uint8_t u_, uint8_t v_, uint8_t a_) : y(y_), u(u_), v(v_), a(a_) {}
  static constexpr ColorYuva init(uint8_t y, uint8_t u, uint8_t v, uint8_t a) { return ColorYuva(y, u, v, a); }

  static constexpr ColorYuva black() { return ColorYuva(0, 128, 128, 255); }
  static constexpr ColorYuva white() { return ColorYuva(255, 128, 128, 255); }
  static constexpr ColorYuva red() { return ColorYuva(76, 84, 255, 255); }
  static constexpr ColorYuva green() { return ColorYuva(149, 43, 21, 255); }
  static constexpr ColorYuva blue() { return ColorYuva(29, 255, 107, 255); }
  static constexpr ColorYuva transparent() { return ColorYuva(0, 128, 128, 0); }

  constexpr uint32_t packed() const {
    return uint32_t{y} | (uint32_t{u} << 8) | (uint32_t{v} << 16) | (uint32_t{a} << 24);
  }
  constexpr bool equals(ColorYuva o) const { return packed() == o.packed(); }
  constexpr bool notEquals(ColorYuva o) const { return !equals(o); }
  constexpr bool operator==(const ColorYuva& o) const { return equals(o); }

  static float distance(ColorYuva a, ColorYuva b);
  static ColorYuva lerp(ColorYuva a, ColorYuva b, float t);
  FloatTuple4 toFloatTuple() const;

  ColorRgb toColorRgb() const;
  ColorRgba toColorRgba() const;
};

struct ColorRgb {
  uint8_t r = 0, g = 0, b = 0;

  constexpr ColorRgb() = default;
  constexpr ColorRgb(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}

  static constexpr ColorRgb black() { return ColorRgb(0, 0, 0); }
  static constexpr ColorRgb white() { return ColorRgb(255, 255, 255); }
  static constexpr ColorRgb red() { return ColorRgb(255, 0, 0); }
  static constexpr ColorRgb green() { return ColorRgb(0, 255, 0); }
  static constexpr ColorRgb blue() { return ColorRgb(0, 0, 255); }

  constexpr uint32_t packed() const { return uint32_t{r} | (uint32_t{g} << 8) | (uint32_t{b} << 16); }
  constexpr bool equals(ColorRgb o) const { return r == o.r && g == o.g && b == o.b; }
  constexpr bool notEquals(ColorRgb o) const { return !equals(o); }
  constexpr bool operator==(const ColorRgb& o) const { return equals(o); }

  static float distance(ColorRgb a, ColorRgb b);
  static ColorRgb lerp(ColorRgb a, ColorRgb b, float t);
  FloatTuple3 toFloatTuple() const;

  ColorMonochrome toColorMonochrome() const;
  ColorYuv toColorYuv() const;
  ColorYuva toColorYuva() const;
  ColorRgba toColorRgba() const;
  ColorRgba withAlpha(uint8_t alpha) const;
};

struct ColorRgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;

  constexpr ColorRgba() = default;
  constexpr ColorRgba(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr ColorRgba init(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return ColorRgba(r, g, b, a); }
  static constexpr ColorRgba fromPacked(uint32_t value) {
    return ColorRgba(static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
                     static_cast<uint8_t>(value >> 24));
  }

  static constexpr ColorRgba black() { return ColorRgba(0, 0, 0, 255); }
  static constexpr ColorRgba white() { return ColorRgba(255, 255, 255, 255); }

  constexpr uint32_t packed() const {
    return uint32_t{r} | (uint32_t{g} << 8) | (uint32_t{b} << 16) | (uint32_t{a} << 24);
  }
  constexpr bool equals(ColorRgba o) const { return packed() == o.packed(); }
  constexpr bool notEquals(ColorRgba o) const { return !equals(o); }
  constexpr bool operator==(const ColorRgba& o) const { return equals(o); }

  static float distance(ColorRgba a, ColorRgba b);
  static ColorRgba lerp(ColorRgba a, ColorRgba b, float t);
  FloatTuple4 toFloatTuple() const;
  FloatTuple4 toFloatTuple4() const { return toFloatTuple(); }

  // One to four comma-separated decimal numbers, each taken modulo 256: grey; grey and
  // alpha; red, green, blue; red, green, blue, alpha. Parts beyond the fourth are
  // ignored.
  static ColorRgba parse(std::string_view text);

  ColorUv toColorUv() const;
  ColorYuv toColorYuv() const;
  ColorYuva toColorYuva() const;
  constexpr ColorRgb toColorRgb() const { return ColorRgb(r, g, b); }
};

// Per-pixel callbacks of the raster iterations, and adapters that convert each pixel
// before handing it on. An adapter lives on the caller's stack for the iteration; the
// closure it hands out points at it.
using PixelCallbackRgb = Closure<ColorRgb>;
using PixelCallbackYuv = Closure<ColorYuv>;
using PixelCallbackMonochrome = Closure<ColorMonochrome>;

template <typename From, typename To, To (*Convert)(From)>
class PixelAdapter {
 public:
  explicit PixelAdapter(Closure<To> inner) : inner_(inner) {}
  PixelAdapter(const PixelAdapter&) = delete;
  PixelAdapter& operator=(const PixelAdapter&) = delete;

  Closure<From> closure() { return Closure<From>{&PixelAdapter::call, this, Owner::Stack}; }

 private:
  static void call(From pixel, void* context) {
    auto* self = static_cast<PixelAdapter*>(context);
    self->inner_(Convert(pixel));
  }
  Closure<To> inner_;
};

namespace pixel_convert {
inline ColorMonochrome rgbToLuma(ColorRgb c) { return c.toColorMonochrome(); }
inline ColorYuv rgbToYuv(ColorRgb c) { return c.toColorYuv(); }
inline ColorRgb yuvToRgb(ColorYuv c) { return c.toColorRgb(); }
inline ColorMonochrome lumaIdentity(ColorMonochrome c) { return c; }
inline ColorRgb lumaToRgb(ColorMonochrome c) { return ColorRgb(c.y, c.y, c.y); }
inline ColorYuv lumaToYuv(ColorMonochrome c) { return ColorYuv(c.y, 128, 128); }
}  // namespace pixel_convert

using RgbToLumaAdapter = PixelAdapter<ColorRgb, ColorMonochrome, &pixel_convert::rgbToLuma>;
using RgbToYuvAdapter = PixelAdapter<ColorRgb, ColorYuv, &pixel_convert::rgbToYuv>;
using YuvToRgbAdapter = PixelAdapter<ColorYuv, ColorRgb, &pixel_convert::yuvToRgb>;
using LumaIdentityAdapter = PixelAdapter<ColorMonochrome, ColorMonochrome, &pixel_convert::lumaIdentity>;
using LumaToRgbAdapter = PixelAdapter<ColorMonochrome, ColorRgb, &pixel_convert::lumaToRgb>;
using LumaToYuvAdapter = PixelAdapter<ColorMonochrome, ColorYuv, &pixel_convert::lumaToYuv>;

// Signed right shifts floor negative sums, which the tables rely on (C++20 defines it).
inline ColorRgb ColorConvert::yuvToRgb(uint8_t y, uint8_t u, uint8_t v) {
  const Tables& t = tables_;
  return ColorRgb(static_cast<uint8_t>(clampByte((t.r[y] + t.r[256 + u] + t.r[512 + v]) >> 8)),
                  static_cast<uint8_t>(clampByte((t.g[y] + t.g[256 + u] + t.g[512 + v]) >> 8)),
                  static_cast<uint8_t>(clampByte((t.b[y] + t.b[256 + u] + t.b[512 + v]) >> 8)));
}

inline uint8_t ColorConvert::rgbToLuma(uint8_t r, uint8_t g, uint8_t b) {
  const Tables& t = tables_;
  return static_cast<uint8_t>(clampByte((t.y[r] + t.y[256 + g] + t.y[512 + b]) >> 8));
}

inline ColorYuv ColorConvert::rgbToYuv(uint8_t r, uint8_t g, uint8_t b) {
  const Tables& t = tables_;
  return ColorYuv(static_cast<uint8_t>(clampByte((t.y[r] + t.y[256 + g] + t.y[512 + b]) >> 8)),
                  static_cast<uint8_t>(clampByte(128 + ((t.u[r] + t.u[256 + g] + t.u[512 + b]) >> 8))),
                  static_cast<uint8_t>(clampByte(128 + ((t.v[r] + t.v[256 + g] + t.v[512 + b]) >> 8))));
}

}  // namespace stelmar
