/*
 * Reads the whole transform list at construction and hands it out through a cursor that each
 * filter call advances by one, so results depend on the number of calls and not on the previous
 * virtual camera or the box.
 */
#include "stabilizer/ReplayPathFilter.h"

#include <utility>

#include "base/Debug.h"
#include "stabilizer/TransformCsv.h"

namespace stelmar {

ReplayPathFilter::ReplayPathFilter(bool relativeToFirst) {
  std::unique_ptr<FloatSimilarityTransform3DVectorList> read =
      readTransformCsv(fileName_, 2147483647, relativeToFirst, true);
  if (read == nullptr) {
    Debug::print("ReplayPathFilter: cannot open " + fileName_ + "; the path stays at the identity", 4);
    return;
  }
  transforms_ = std::move(*read);
}

FloatSimilarityTransform3D ReplayPathFilter::filter(FloatSimilarityTransform3D, float, float, FloatBox2D, float,
                                                    TimeSpan, const CameraWarp&) {
  FloatSimilarityTransform3D next = FloatSimilarityTransform3D::identity();
  // Past the last entry next stays the identity, so the correction is simply the inverse of the
  // path.
  if (position_ < transforms_.count()) next = transforms_.get(position_++);
  return FloatSimilarityTransform3D::compose(next, FloatSimilarityTransform3D::inverse(path_));
}

void ReplayPathFilter::reset() {
  PathFilter::reset();
  transforms_.clear();
  position_ = 0;
}

}  // namespace stelmar
