/*
 * Computes Harris responses in two ways that share one formula. The reference sums every 3 x 3
 * neighbourhood afresh, while the other routine keeps horizontal sums for three rows and combines
 * them column by column. Both group the float additions alike, within a row first and then from
 * the top row down, since another grouping could round differently.
 */
#include "analysis/HarrisResponse.h"

#include <cstddef>
#include <vector>

namespace stelmar {

void harrisResponsesReference(const float* dx, const float* dy, int32_t w, int32_t h, float k, float* response) {
  for (int32_t y = 1; y + 1 < h; ++y) {
    for (int32_t x = 1; x + 1 < w; ++x) {
      float rowXX[3];
      float rowYY[3];
      float rowXY[3];
      for (int32_t j = 0; j < 3; ++j) {
        const int64_t at = static_cast<int64_t>(y - 1 + j) * w + x;
        const float ax = dx[at - 1], bx = dx[at], cx = dx[at + 1];
        const float ay = dy[at - 1], by = dy[at], cy = dy[at + 1];
        rowXX[j] = (ax * ax + bx * bx) + cx * cx;
        rowYY[j] = (ay * ay + by * by) + cy * cy;
        rowXY[j] = (ax * ay + bx * by) + cx * cy;
      }
      const float sxx = (rowXX[0] + rowXX[1]) + rowXX[2];
      const float syy = (rowYY[0] + rowYY[1]) + rowYY[2];
      const float sxy = (rowXY[0] + rowXY[1]) + rowXY[2];
      const float t = sxx + syy;
      // With sxx = 4, syy = 1, sxy = 0 and k = 0.04 this gives 4 - 25 * 0.04 = 3; with syy = 0 it
      // gives -0.64, so a gradient in one direction only scores negative.
      response[static_cast<int64_t>(y) * w + x] = (sxx * syy - sxy * sxy) - t * (t * k);
    }
  }
}

void harrisResponses(const float* dx, const float* dy, int32_t w, int32_t h, float k, float* response) {
  // Must come before the two priming calls below, which read rows 0 and 1 whatever h is.
  if (w < 3 || h < 3) return;
  const size_t width = static_cast<size_t>(w);
  // Three rows of horizontal sums, cycled; each row's sums are made once and read by the
  // three responses rows that cover it.
  std::vector<float> sums(9 * width);
  const auto rowSums = [&](int32_t y, float* __restrict xx, float* __restrict yy, float* __restrict xy) {
    const float* __restrict px = dx + static_cast<int64_t>(y) * w;
    const float* __restrict py = dy + static_cast<int64_t>(y) * w;
    for (int32_t x = 1; x + 1 < w; ++x) {
      xx[x] = (px[x - 1] * px[x - 1] + px[x] * px[x]) + px[x + 1] * px[x + 1];
      yy[x] = (py[x - 1] * py[x - 1] + py[x] * py[x]) + py[x + 1] * py[x + 1];
      xy[x] = (px[x - 1] * py[x - 1] + px[x] * py[x]) + px[x + 1] * py[x + 1];
    }
  };
  // Row 5, yy sums: (2 * 3 + 1) * width, the eighth of the nine strips.
  const auto slot = [&](int32_t y, int32_t which) { return sums.data() + (static_cast<size_t>(y % 3) * 3 + which) * width; };
  rowSums(0, slot(0, 0), slot(0, 1), slot(0, 2));
  rowSums(1, slot(1, 0), slot(1, 1), slot(1, 2));
  for (int32_t y = 1; y + 1 < h; ++y) {
    // Overwrites row y - 2, last needed by the previous response row: at y = 3, row 4 takes the
    // place of row 1.
    rowSums(y + 1, slot(y + 1, 0), slot(y + 1, 1), slot(y + 1, 2));
    const float* __restrict axx = slot(y - 1, 0);
    const float* __restrict ayy = slot(y - 1, 1);
    const float* __restrict axy = slot(y - 1, 2);
    const float* __restrict bxx = slot(y, 0);
    const float* __restrict byy = slot(y, 1);
    const float* __restrict bxy = slot(y, 2);
    const float* __restrict cxx = slot(y + 1, 0);
    const float* __restrict cyy = slot(y + 1, 1);
    const float* __restrict cxy = slot(y + 1, 2);
    float* __restrict out = response + static_cast<int64_t>(y) * w;
    for (int32_t x = 1; x + 1 < w; ++x) {
      // a, b and c follow image order, not slot order: at y = 2 they lie in slots 1, 2 and 0.
      const float sxx = (axx[x] + bxx[x]) + cxx[x];
      const float syy = (ayy[x] + byy[x]) + cyy[x];
      const float sxy = (axy[x] + bxy[x]) + cxy[x];
      const float t = sxx + syy;
      out[x] = (sxx * syy - sxy * sxy) - t * (t * k);
    }
  }
}

}  // namespace stelmar
