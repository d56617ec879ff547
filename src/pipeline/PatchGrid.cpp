/*
 * Splits an output image into patches: each axis gets its list of bounds once, and a patch's box
 * is the span between neighbouring bounds, so adjacent patches share an edge.
 */
#include "pipeline/PatchGrid.h"

#include "base/Debug.h"
#include "base/Format.h"

namespace stelmar {
namespace {

// The step is accumulated rather than multiplied so that the bounds fall where a
// running position along the output lands.
std::vector<int32_t> boundsOf(int32_t count, int32_t size, int32_t alignment) {
  std::vector<int32_t> bounds(static_cast<size_t>(count), 0);
  const float step = static_cast<float>(size) / static_cast<float>(count - 1);
  float position = 0.0f;
  for (int32_t i = 1; i < count - 1; ++i) {
    position += step;
    const int32_t x = static_cast<int32_t>(position);
    // Size 100 with 4 points and alignment 8 steps by 33.33: 33 and 66 drop to 32 and 64, giving
    // 0, 32, 64, 100. An alignment above the step can repeat a bound and leave an empty patch.
    bounds[static_cast<size_t>(i)] = x - x % alignment;
  }
  // Not aligned or accumulated, so the last patch ends exactly on the output's edge.
  bounds[static_cast<size_t>(count - 1)] = size;
  return bounds;
}

}  // namespace

PatchGrid PatchGrid::create(int32_t columns, int32_t rows, IntVector2D outputSize, IntVector2D alignment) {
  if (columns < 2 || rows < 2) {
    Debug::error(format("PatchGrid: a grid of %d x %d points has no patch", columns, rows));
  }
  if (outputSize.x < 0 || outputSize.y < 0 || alignment.x < 1 || alignment.y < 1) {
    Debug::error(format("PatchGrid: invalid output %d x %d or alignment (%d, %d)", outputSize.x, outputSize.y,
                        alignment.x, alignment.y));
  }
  PatchGrid grid(columns, rows);
  grid.columnBounds_ = boundsOf(columns, outputSize.x, alignment.x);
  grid.rowBounds_ = boundsOf(rows, outputSize.y, alignment.y);
  return grid;
}

IntBox2D PatchGrid::patchBox(int32_t i, int32_t j) const {
  const int32_t left = columnBounds_.at(static_cast<size_t>(i));
  const int32_t top = rowBounds_.at(static_cast<size_t>(j));
  // The last grid point starts no patch: at() throws on its missing successor.
  return IntBox2D::createFromValues(left, top, columnBounds_.at(static_cast<size_t>(i) + 1) - left,
                                    rowBounds_.at(static_cast<size_t>(j) + 1) - top);
}

}  // namespace stelmar
