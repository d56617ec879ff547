#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/VectorList.h"
#include "geometry/Box2D.h"
#include "geometry/FloatSimilarityTransform3D.h"
#include "geometry/Point2D.h"
#include "geometry/Point3D.h"
#include "geometry/Quaternion.h"

namespace stelmar {

// How a transform changes from the top row of an image to the bottom row: samples
// spread evenly over the image height, sample 0 for the top row and the last for the
// bottom row. Points are measured from the image centre, so the rows run from
// y = -height / 2 to y = +height / 2. This is the rolling-shutter part of a camera
// model; the samples do not change after creation except through setIdentity.
class TransformSequence {
 public:
  // Adopts the samples; an empty list is refused, since a point could then find no
  // sample to map through.
  static std::unique_ptr<TransformSequence> create(std::vector<FloatSimilarityTransform3D> samples, float width,
                                                   float height);
  // Two identity samples over a 1 x 1 image.
  static std::unique_ptr<TransformSequence> identity();
  static std::unique_ptr<TransformSequence> fromRotations(const std::vector<Quaternion>& rotations, float width,
                                                          float height);
  static std::unique_ptr<TransformSequence> fromTranslations(const std::vector<FloatVector3D>& translations,
                                                             float width, float height);
  static std::unique_ptr<TransformSequence> clone(const TransformSequence& sequence);
  static std::unique_ptr<TransformSequence> inverse(const TransformSequence& sequence);
  // Sample i pairs the samples of a and b nearest to the same relative row (halves
  // rounded up), composed a then b; as many samples as the longer sequence, the larger
  // size of the two in each direction.
  static std::unique_ptr<TransformSequence> compose(const TransformSequence& a, const TransformSequence& b);

  // Overwrites every sample with the identity.
  void setIdentity();

  // Maps a point placed at depth f through the sample of its row: the given row when
  // useRow is set, else the point's own y. Rows above or below the image use the first
  // or last sample; a row that is not a number (or an image of no height) counts as
  // the top row.
  FloatPoint2D mapPoint(FloatPoint2D point, float depth, bool useRow, float row) const;
  // The mapped left-top, left-bottom, right-bottom and right-top corners, each at its
  // own row.
  VectorList<FloatPoint2D> mapBoxCorners(FloatBox2D box, float depth) const;

  uint32_t count() const { return static_cast<uint32_t>(samples_.size()); }
  const std::vector<FloatSimilarityTransform3D>& samples() const { return samples_; }
  FloatSimilarityTransform3D sample(uint32_t index) const { return samples_.at(index); }
  FloatVector2D size() const { return size_; }

  // The interpolated transform of a row, as mapPoint uses it.
  FloatSimilarityTransform3D transformAtRow(float row) const;
  // That transform as the matrix mapPoint projects through.
  FloatTransform3D matrixAtRow(float row) const;

 private:
  TransformSequence(std::vector<FloatSimilarityTransform3D> samples, FloatVector2D size)
      : samples_(std::move(samples)), size_(size) {}

  std::vector<FloatSimilarityTransform3D> samples_;
  FloatVector2D size_;
};

}  // namespace stelmar
