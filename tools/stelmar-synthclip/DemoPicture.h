#pragma once

// What the demo's camera looks at: a picture a person can read (a grid, shapes in
// colour, a title) laid over the synthetic scene's value noise, which still shows
// through everywhere, so every patch the image measurements match keeps its texture.
// Points are the scene's far-plane reference pixels, (0, 0) at the view straight
// ahead, x to the right, y down.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "BitmapFont.h"

class DemoPicture {
 public:
  struct Colour {
    float r, g, b;
  };

  DemoPicture()
      : colour_(static_cast<size_t>(kWidth) * kHeight * 3, 0.0f),
        opacity_(static_cast<size_t>(kWidth) * kHeight, 0.0f) {
    // Grid lines every 80 pixels, the lines through the centre stronger.
    const Colour grid{30, 30, 40};
    for (int x = kLeft - kLeft % 80; x < kLeft + kWidth; x += 80)
      rect(x - 1, kTop, x + 1, kTop + kHeight, grid, x == 0 ? 0.8f : 0.45f);
    for (int y = kTop - kTop % 80; y < kTop + kHeight; y += 80)
      rect(kLeft, y - 1, kLeft + kWidth, y + 1, grid, y == 0 ? 0.8f : 0.45f);
    // The column numbers along a grid row, to read how far the view has turned.
    for (int x = kLeft - kLeft % 80; x < kLeft + kWidth; x += 80)
      text(std::to_string(x / 80), x + 5, 86, 2, grid, 0.85f);

    // The title on a light panel, where the view keeps it through the pan (its centre
    // goes from about x = 50 to x = 210) and the output's crop as well.
    rect(-60, -140, 330, -42, {245, 245, 235}, 0.72f);
    text("LIBSTELMAR", -42, -128, 6, {20, 35, 110}, 0.9f);
    text("GYRO STABILIZATION", -26, -76, 3, {20, 35, 110}, 0.9f);

    circle(-130, 20, 48, {220, 40, 40}, 0.75f);
    rect(20, -10, 110, 80, {40, 90, 220}, 0.75f);
    triangle(250, -20, 195, 80, 305, 80, {40, 170, 60}, 0.75f);
    ring(420, 20, 55, 14, {240, 190, 20}, 0.85f);
    circle(420, 20, 12, {240, 190, 20}, 0.85f);
    rect(540, -40, 600, 100, {150, 60, 190}, 0.75f);
    circle(-20, 145, 28, {240, 130, 20}, 0.75f);
    triangle(180, 170, 140, 115, 220, 115, {20, 160, 170}, 0.75f);
    rect(300, 120, 420, 160, {200, 50, 120}, 0.75f);
    text("HAND SHAKE", 440, 128, 3, {20, 20, 20}, 0.85f);
  }

  // The colour at (x, y) over a grey background of `grey`, 0 to 255 each.
  void shade(double x, double y, double grey, uint8_t* rgb) const {
    // Bilinear between pixel centres: a shape's edge moves with the view by fractions
    // of a pixel, as a real edge does, where a nearest-pixel lookup would step.
    const double u = std::clamp(x - kLeft - 0.5, 0.0, kWidth - 1.001),
                 v = std::clamp(y - kTop - 0.5, 0.0, kHeight - 1.001);
    const int i = static_cast<int>(u), j = static_cast<int>(v);
    const double fu = u - i, fv = v - j;
    const double weights[4] = {(1 - fu) * (1 - fv), fu * (1 - fv), (1 - fu) * fv, fu * fv};
    const size_t at[4] = {index(i, j), index(i + 1, j), index(i, j + 1), index(i + 1, j + 1)};
    double c[3] = {0, 0, 0}, a = 0;
    for (int k = 0; k < 4; ++k) {
      for (int ch = 0; ch < 3; ++ch) c[ch] += weights[k] * colour_[3 * at[k] + static_cast<size_t>(ch)];
      a += weights[k] * opacity_[at[k]];
    }
    for (int ch = 0; ch < 3; ++ch)
      rgb[ch] = static_cast<uint8_t>(std::lround(std::clamp(grey * (1 - a) + c[ch], 0.0, 255.0)));
  }

 private:
  // The region the demo's views reach, with a margin.
  static constexpr int kLeft = -512;
  static constexpr int kTop = -384;
  static constexpr int kWidth = 1536;
  static constexpr int kHeight = 768;
  static constexpr int kSamples = 4;  // per side, for the edges of round and slanted shapes

  size_t index(int i, int j) const { return static_cast<size_t>(j) * kWidth + static_cast<size_t>(i); }

  // Paints `cover` (0 to 1) of the colour at opacity `alpha` over the pixel at (x, y),
  // premultiplied, so paint over paint blends the way a painter's layers do.
  void paint(int x, int y, const Colour& c, float alpha, float cover) {
    const int i = x - kLeft, j = y - kTop;
    if (i < 0 || j < 0 || i >= kWidth || j >= kHeight || cover <= 0.0f) return;
    const float k = alpha * cover;
    const size_t at = index(i, j);
    colour_[3 * at] = colour_[3 * at] * (1 - k) + c.r * k;
    colour_[3 * at + 1] = colour_[3 * at + 1] * (1 - k) + c.g * k;
    colour_[3 * at + 2] = colour_[3 * at + 2] * (1 - k) + c.b * k;
    opacity_[at] = opacity_[at] * (1 - k) + k;
  }

  // Whole pixels from (x0, y0) to before (x1, y1).
  void rect(int x0, int y0, int x1, int y1, const Colour& c, float alpha) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) paint(x, y, c, alpha, 1.0f);
  }

  // The share of each pixel of the box where inside(px, py) holds, from a grid of
  // samples, so round and slanted edges are smooth.
  template <typename Inside>
  void fill(int x0, int y0, int x1, int y1, const Colour& c, float alpha, Inside inside) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        int hits = 0;
        for (int sy = 0; sy < kSamples; ++sy)
          for (int sx = 0; sx < kSamples; ++sx)
            hits += inside(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples) ? 1 : 0;
        paint(x, y, c, alpha, static_cast<float>(hits) / (kSamples * kSamples));
      }
  }

  void circle(double cx, double cy, double r, const Colour& c, float alpha) {
    fill(static_cast<int>(cx - r) - 1, static_cast<int>(cy - r) - 1, static_cast<int>(cx + r) + 2,
         static_cast<int>(cy + r) + 2, c, alpha,
         [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; });
  }

  void ring(double cx, double cy, double r, double width, const Colour& c, float alpha) {
    fill(static_cast<int>(cx - r) - 1, static_cast<int>(cy - r) - 1, static_cast<int>(cx + r) + 2,
         static_cast<int>(cy + r) + 2, c, alpha, [=](double x, double y) {
           const double d = std::hypot(x - cx, y - cy);
           return d <= r && d >= r - width;
         });
  }

  void triangle(double ax, double ay, double bx, double by, double cx, double cy, const Colour& c, float alpha) {
    auto side = [](double px, double py, double qx, double qy, double x, double y) {
      return (qx - px) * (y - py) - (qy - py) * (x - px);
    };
    fill(static_cast<int>(std::min({ax, bx, cx})) - 1, static_cast<int>(std::min({ay, by, cy})) - 1,
         static_cast<int>(std::max({ax, bx, cx})) + 2, static_cast<int>(std::max({ay, by, cy})) + 2, c, alpha,
         [=](double x, double y) {
           const double d0 = side(ax, ay, bx, by, x, y), d1 = side(bx, by, cx, cy, x, y),
                        d2 = side(cx, cy, ax, ay, x, y);
           return (d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0);
         });
  }

  // The text with its top left at (x, y), each font pixel `scale` pixels square.
  void text(const std::string& s, int x, int y, int scale, const Colour& c, float alpha) {
    bitmapfont::forEachInk(s, [&](int fx, int fy) {
      rect(x + fx * scale, y + fy * scale, x + (fx + 1) * scale, y + (fy + 1) * scale, c, alpha);
    });
  }

  std::vector<float> colour_;  // premultiplied by the opacity
  std::vector<float> opacity_;
};
