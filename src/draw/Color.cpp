#include "draw/Color.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "base/CleanupRegistry.h"

namespace stelmar {

namespace {

// Fills sub-table `part` (0, 1, 2) of a table with coefficient * (index - offset).
void fillPart(int32_t* table, int32_t part, int32_t coefficient, int32_t offset) {
  for (int32_t i = 0; i < 256; ++i) {
    table[part * 256 + i] = coefficient * (i - offset);
  }
}

int32_t* newTable(int32_t c0, int32_t o0, int32_t c1, int32_t o1, int32_t c2, int32_t o2) {
  auto* table = new int32_t[ColorConvert::kTableSize];
  fillPart(table, 0, c0, o0);
  fillPart(table, 1, c1, o1);
  fillPart(table, 2, c2, o2);
  return table;
}

void freeTables(void*) {
  ColorConvert::Tables& t = ColorConvert::tables_;
  for (int32_t** table : {&t.r, &t.g, &t.b, &t.y, &t.u, &t.v}) {
    delete[] *table;
    *table = nullptr;
  }
}

void buildTables() {
  ColorConvert::Tables& t = ColorConvert::tables_;
  t.r = newTable(256, 0, 0, 0, 358, 128);
  t.g = newTable(256, 0, -88, 128, -182, 128);
  t.b = newTable(256, 0, 453, 128, 0, 0);
  t.y = newTable(76, 0, 150, 0, 29, 0);
  t.u = newTable(-43, 0, -85, 0, 128, 0);
  t.v = newTable(128, 0, -107, 0, -21, 0);
  CleanupRegistry::registerClosure(Closure<>{&freeTables, nullptr, Owner::Static}, 0);
}

// Float to byte by truncation; below 0 (and NaN) gives 0, above 255 gives 255.
uint8_t truncByte(float value) {
  if (!(value > 0.0f)) return 0;
  if (value >= 255.0f) return 255;
  return static_cast<uint8_t>(value);
}

uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
  return truncByte(static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t);
}

float lerpFloat(float a, float b, float t) { return a + (b - a) * t; }

// The inner interpolations stay in float: truncating them would turn the centre of
// 0, 255, 0, 255 into 127 instead of 128.
uint8_t bilinearByte(float tx, float ty, uint8_t c00, uint8_t c10, uint8_t c01, uint8_t c11) {
  const float top = lerpFloat(c00, c10, tx);
  const float bottom = lerpFloat(c01, c11, tx);
  return truncByte(lerpFloat(top, bottom, ty) + 0.5f);
}

float channelDistance(std::initializer_list<int32_t> differences) {
  float sum = 0.0f;
  for (int32_t d : differences) {
    sum += static_cast<float>(d * d);
  }
  return std::sqrt(sum);
}

constexpr float kByte = 255.0f;

}  // namespace

const int32_t* ColorConvert::table(Table which) {
  switch (which) {
    case Table::R: return tables_.r;
    case Table::G: return tables_.g;
    case Table::B: return tables_.b;
    case Table::Y: return tables_.y;
    case Table::U: return tables_.u;
    case Table::V: return tables_.v;
  }
  return nullptr;
}

bool ColorConvert::loaded() { return tables_.r != nullptr; }

Module& colorConvertModule() {
  static Module module("ColorConvert", {}, &buildTables);
  return module;
}

// ColorMonochrome

float ColorMonochrome::distance(ColorMonochrome a, ColorMonochrome b) {
  return std::fabs(static_cast<float>(a.y) - static_cast<float>(b.y));
}

ColorMonochrome ColorMonochrome::lerp(ColorMonochrome a, ColorMonochrome b, float t) {
  return ColorMonochrome(lerpByte(a.y, b.y, t));
}

ColorMonochrome ColorMonochrome::bilinear(float tx, float ty, ColorMonochrome c00, ColorMonochrome c10,
                                          ColorMonochrome c01, ColorMonochrome c11) {
  return ColorMonochrome(bilinearByte(tx, ty, c00.y, c10.y, c01.y, c11.y));
}

ColorUv ColorMonochrome::toColorUv() const { return ColorUv(128, 128); }
ColorRgb ColorMonochrome::toColorRgb() const { return ColorConvert::yuvToRgb(y, 128, 128); }

// ColorUv

float ColorUv::distance(ColorUv a, ColorUv b) { return channelDistance({a.u - b.u, a.v - b.v}); }

ColorUv ColorUv::lerp(ColorUv a, ColorUv b, float t) { return ColorUv(lerpByte(a.u, b.u, t), lerpByte(a.v, b.v, t)); }

ColorUv ColorUv::bilinear(float tx, float ty, ColorUv c00, ColorUv c10, ColorUv c01, ColorUv c11) {
  return ColorUv(bilinearByte(tx, ty, c00.u, c10.u, c01.u, c11.u), bilinearByte(tx, ty, c00.v, c10.v, c01.v, c11.v));
}

FloatTuple2 ColorUv::toFloatTuple() const { return FloatTuple2::init(u / kByte, v / kByte); }
ColorYuv ColorUv::toColorYuv() const { return ColorYuv(128, u, v); }
ColorYuva ColorUv::toColorYuva() const { return ColorYuva(128, u, v, 255); }
ColorRgb ColorUv::toColorRgb() const { return ColorConvert::yuvToRgb(128, u, v); }
ColorRgba ColorUv::toColorRgba() const { return toColorRgb().withAlpha(255); }

// ColorYuv

float ColorYuv::distance(ColorYuv a, ColorYuv b) { return channelDistance({a.y - b.y, a.u - b.u, a.v - b.v}); }

ColorYuv ColorYuv::lerp(ColorYuv a, ColorYuv b, float t) {
  return ColorYuv(lerpByte(a.y, b.y, t), lerpByte(a.u, b.u, t), lerpByte(a.v, b.v, t));
}

FloatTuple3 ColorYuv::toFloatTuple() const { return FloatTuple3::init(y / kByte, u / kByte, v / kByte); }
ColorYuva ColorYuv::toColorYuva() const { return withAlpha(255); }
ColorYuva ColorYuv::withAlpha(uint8_t alpha) const { return ColorYuva(y, u, v, alpha); }
ColorRgb ColorYuv::toColorRgb() const { return ColorConvert::yuvToRgb(y, u, v); }

// ColorYuva

float ColorYuva::distance(ColorYuva a, ColorYuva b) {
  return channelDistance({a.y - b.y, a.u - b.u, a.v - b.v, a.a - b.a});
}

ColorYuva ColorYuva::lerp(ColorYuva a, ColorYuva b, float t) {
  return ColorYuva(lerpByte(a.y, b.y, t), lerpByte(a.u, b.u, t), lerpByte(a.v, b.v, t), lerpByte(a.a, b.a, t));
}

FloatTuple4 ColorYuva::toFloatTuple() const {
  return FloatTuple4::init(y / kByte, u / kByte, v / kByte, a / kByte);
}
ColorRgb ColorYuva::toColorRgb() const { return ColorConvert::yuvToRgb(y, u, v); }
ColorRgba ColorYuva::toColorRgba() const { return toColorRgb().withAlpha(a); }

// ColorRgb

float ColorRgb::distance(ColorRgb a, ColorRgb b) { return channelDistance({a.r - b.r, a.g - b.g, a.b - b.b}); }

ColorRgb ColorRgb::lerp(ColorRgb a, ColorRgb b, float t) {
  return ColorRgb(lerpByte(a.r, b.r, t), lerpByte(a.g, b.g, t), lerpByte(a.b, b.b, t));
}

FloatTuple3 ColorRgb::toFloatTuple() const { return FloatTuple3::init(r / kByte, g / kByte, b / kByte); }
ColorMonochrome ColorRgb::toColorMonochrome() const { return ColorMonochrome(ColorConvert::rgbToLuma(r, g, b)); }
ColorYuv ColorRgb::toColorYuv() const { return ColorConvert::rgbToYuv(r, g, b); }
ColorYuva ColorRgb::toColorYuva() const { return toColorYuv().withAlpha(255); }
ColorRgba ColorRgb::toColorRgba() const { return withAlpha(255); }
ColorRgba ColorRgb::withAlpha(uint8_t alpha) const { return ColorRgba(r, g, b, alpha); }

// ColorRgba

float ColorRgba::distance(ColorRgba a, ColorRgba b) {
  return channelDistance({a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a});
}

ColorRgba ColorRgba::lerp(ColorRgba a, ColorRgba b, float t) {
  return ColorRgba(lerpByte(a.r, b.r, t), lerpByte(a.g, b.g, t), lerpByte(a.b, b.b, t), lerpByte(a.a, b.a, t));
}

FloatTuple4 ColorRgba::toFloatTuple() const {
  return FloatTuple4::init(r / kByte, g / kByte, b / kByte, a / kByte);
}
ColorUv ColorRgba::toColorUv() const { return toColorYuv().toColorUv(); }
ColorYuv ColorRgba::toColorYuv() const { return ColorConvert::rgbToYuv(r, g, b); }
ColorYuva ColorRgba::toColorYuva() const { return toColorYuv().withAlpha(a); }

ColorRgba ColorRgba::parse(std::string_view text) {
  uint8_t values[4] = {0, 0, 0, 0};
  int32_t parts = 0;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string part(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (parts < 4) {
      // Modulo 256 as the two's-complement low byte, so -1 reads as 255.
      values[parts] = static_cast<uint8_t>(static_cast<unsigned long>(std::strtol(part.c_str(), nullptr, 10)));
    }
    ++parts;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  switch (parts) {
    case 1: return ColorRgba(values[0], values[0], values[0], 255);
    case 2: return ColorRgba(values[0], values[0], values[0], values[1]);
    case 3: return ColorRgba(values[0], values[1], values[2], 255);
    default: return ColorRgba(values[0], values[1], values[2], values[3]);
  }
}

}  // namespace stelmar
