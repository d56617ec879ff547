#pragma once

#include <cstdint>
#include <vector>

#include "base/Vector2D.h"
#include "geometry/Box2D.h"
#include "geometry/Point2D.h"

namespace stelmar {

// Patches laid over an output image: grid point (i, j) sits at (columnBounds[i],
// rowBounds[j]) of the output and names the input position its pixel shows. The patch
// (i, j) spans from grid point (i, j) to (i + 1, j + 1).
class PatchGrid {
 public:
  // Bounds for an output of the given size: the outer bounds on the edges, the inner
  // ones at even steps lowered to multiples of the alignment; points all zero. Raises
  // for fewer than 2 x 2 points, a negative size or an alignment below 1.
  static PatchGrid create(int32_t columns, int32_t rows, IntVector2D outputSize, IntVector2D alignment);

  int32_t columns() const { return columns_; }
  int32_t rows() const { return rows_; }
  const std::vector<int32_t>& columnBounds() const { return columnBounds_; }
  const std::vector<int32_t>& rowBounds() const { return rowBounds_; }
  FloatPoint2D point(int32_t i, int32_t j) const { return points_.get(i, j); }
  void setPoint(int32_t i, int32_t j, FloatPoint2D p) { points_.set(i, j, p); }
  Vector2D<FloatPoint2D>& points() { return points_; }
  const Vector2D<FloatPoint2D>& points() const { return points_; }

  // The output pixels of patch (i, j); i below columns - 1, j below rows - 1.
  IntBox2D patchBox(int32_t i, int32_t j) const;

 private:
  PatchGrid(int32_t columns, int32_t rows) : columns_(columns), rows_(rows), points_(columns, rows) {}

  int32_t columns_;
  int32_t rows_;
  Vector2D<FloatPoint2D> points_;
  std::vector<int32_t> columnBounds_;
  std::vector<int32_t> rowBounds_;
};

}  // namespace stelmar
