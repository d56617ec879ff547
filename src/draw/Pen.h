#pragma once

#include <array>
#include <cstdint>

#include "draw/Color.h"

namespace stelmar {

// How a draw combines with the target. Rasters drawn on through a draw state ignore it;
// the monochrome raster's own blit honours Add and White, and text drawing uses it to
// decide whether blanks paint their cell.
enum class BlendMode : int32_t {
  None = 0,
  Add = 1,
  White = 2,
  Alpha = 3,
};

inline constexpr int32_t kBlendModeCount = 4;
inline constexpr std::array<BlendMode, kBlendModeCount> kBlendModes = {BlendMode::None, BlendMode::Add,
                                                                       BlendMode::White, BlendMode::Alpha};

// Colour (alpha as opacity) and width of point and line drawing.
class Pen {
 public:
  constexpr Pen() = default;
  constexpr explicit Pen(ColorRgb color) : color_(color.r, color.g, color.b, 255) {}
  constexpr Pen(ColorRgba color, float width) : color_(color), width_(width) {}

  static constexpr Pen init(ColorRgba color, float width) { return Pen(color, width); }
  static constexpr Pen initWithColor(ColorRgba color) { return Pen(color, 1.0f); }

  constexpr ColorRgba color() const { return color_; }
  constexpr float width() const { return width_; }
  void setColor(ColorRgba color) { color_ = color; }
  void setWidth(float width) { width_ = width; }
  void setAlpha(uint8_t alpha) { color_.a = alpha; }

  // Opacity in [0, 1]; values outside (and NaN) clamp, so 1.0 gives 255, 0.5 gives 127.
  void setOpacity(float opacity);
  double opacity() const { return color_.a / 255.0; }

 private:
  ColorRgba color_ = ColorRgba::black();
  float width_ = 1.0f;
};

}  // namespace stelmar
