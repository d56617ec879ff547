/*
 * Maps image points through a transform that varies by row, as a rolling shutter needs. The
 * factories turn rotations, translations or other sequences into a list of samples plus an image
 * size. A lookup then turns a row into a fractional sample index, blends the two neighbouring
 * samples and projects the point through the resulting matrix. The lookups rely on at least one
 * sample being present. They change nothing, whereas setIdentity rewrites the samples in place.
 */
#include "camera/TransformSequence.h"

#include <cmath>
#include <cstddef>

#include "base/Debug.h"
#include "geometry/FloatTransform3D.h"
#include "math/Scalar.h"

namespace stelmar {

std::unique_ptr<TransformSequence> TransformSequence::create(std::vector<FloatSimilarityTransform3D> samples,
                                                             float width, float height) {
  if (samples.empty()) Debug::error("TransformSequence create: a sequence needs at least one sample");
  return std::unique_ptr<TransformSequence>(new TransformSequence(std::move(samples), {width, height}));
}

std::unique_ptr<TransformSequence> TransformSequence::identity() {
  return create({FloatSimilarityTransform3D::identity(), FloatSimilarityTransform3D::identity()}, 1.0f, 1.0f);
}

// Each rotation becomes a rigid transform with no translation, in list order. An empty list passes
// through to create, which reports it.
std::unique_ptr<TransformSequence> TransformSequence::fromRotations(const std::vector<Quaternion>& rotations,
                                                                    float width, float height) {
  std::vector<FloatSimilarityTransform3D> samples;
  samples.reserve(rotations.size());
  for (const Quaternion& q : rotations) {
    samples.push_back(FloatSimilarityTransform3D::createRigid(FloatVector3D::zero(), q));
  }
  return create(std::move(samples), width, height);
}

std::unique_ptr<TransformSequence> TransformSequence::fromTranslations(
    const std::vector<FloatVector3D>& translations, float width, float height) {
  std::vector<FloatSimilarityTransform3D> samples;
  samples.reserve(translations.size());
  for (const FloatVector3D& t : translations) {
    samples.push_back(FloatSimilarityTransform3D::createRigid(t, Quaternion::identity()));
  }
  return create(std::move(samples), width, height);
}

std::unique_ptr<TransformSequence> TransformSequence::clone(const TransformSequence& sequence) {
  return std::unique_ptr<TransformSequence>(new TransformSequence(sequence.samples_, sequence.size_));
}

// Inverts sample by sample and keeps the size, so a row still finds its counterpart at the same
// index.
std::unique_ptr<TransformSequence> TransformSequence::inverse(const TransformSequence& sequence) {
  std::vector<FloatSimilarityTransform3D> samples;
  samples.reserve(sequence.samples_.size());
  for (const FloatSimilarityTransform3D& s : sequence.samples_) {
    samples.push_back(FloatSimilarityTransform3D::inverse(s));
  }
  return std::unique_ptr<TransformSequence>(new TransformSequence(std::move(samples), sequence.size_));
}

std::unique_ptr<TransformSequence> TransformSequence::compose(const TransformSequence& a, const TransformSequence& b) {
  const size_t na = a.samples_.size();
  const size_t nb = b.samples_.size();
  const size_t n = na > nb ? na : nb;
  std::vector<FloatSimilarityTransform3D> samples;
  samples.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    // A single sample pairs with the first of the other sequence; 0 / 0 has no row.
    const float t = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
    // With 3 samples in a and 5 in b, n is 5. For i = 1, t is 0.25, so ia is lround(0.5) = 1 and
    // ib is 1. The last i gives t = 1, which picks the last sample of both.
    const size_t ia = static_cast<size_t>(std::lround(t * static_cast<float>(na - 1)));
    const size_t ib = static_cast<size_t>(std::lround(t * static_cast<float>(nb - 1)));
    samples.push_back(FloatSimilarityTransform3D::compose(a.samples_[ia], b.samples_[ib]));
  }
  return std::unique_ptr<TransformSequence>(
      new TransformSequence(std::move(samples), FloatVector2D::maximum(a.size_, b.size_)));
}

// The sample count and the size stay as they were.
void TransformSequence::setIdentity() {
  for (FloatSimilarityTransform3D& s : samples_) s = FloatSimilarityTransform3D::identity();
}

FloatSimilarityTransform3D TransformSequence::transformAtRow(float row) const {
  const float h = size_.y;
  // Moves the origin from the image centre to the top edge and scales to 0..1. With height 100 and
  // 5 samples, row -20 gives t = 0.3 and u = 1.2, so samples 1 and 2 are blended with weight 0.2.
  float t = (row + 0.5f * h) / h;
  // NaN would survive the clamp and then become an index; it reads as the top row.
  if (std::isnan(t)) t = 0.0f;
  t = scalar::clamp(t, 0.0f, 1.0f);
  // The subtraction is unsigned and would wrap around for an empty sequence.
  const uint32_t last = count() - 1;
  const float u = t * static_cast<float>(last);
  uint32_t i0 = static_cast<uint32_t>(std::floor(u));
  // For very large counts the conversion of last to float can round up, which would put the index
  // past the end.
  if (i0 > last) i0 = last;
  // At the bottom row i0 is already the last sample, so both ends are that sample and the weight
  // is 0.
  const uint32_t i1 = i0 + 1 > last ? last : i0 + 1;
  return FloatSimilarityTransform3D::interpolate(samples_[i0], samples_[i1], u - static_cast<float>(i0));
}

FloatTransform3D TransformSequence::matrixAtRow(float row) const {
  return FloatSimilarityTransform3D::toFloatTransform3D(transformAtRow(row));
}

FloatPoint2D TransformSequence::mapPoint(FloatPoint2D point, float depth, bool useRow, float row) const {
  return FloatTransform3D::projectPoint2D(matrixAtRow(useRow ? row : point.y), point, depth);
}

// Left and right corners of one edge share a row and so a transform, while the top and bottom
// edges can get different ones. The mapped corners therefore need not form a box.
VectorList<FloatPoint2D> TransformSequence::mapBoxCorners(FloatBox2D box, float depth) const {
  VectorList<FloatPoint2D> corners = VectorList<FloatPoint2D>::createWithCapacity(4, false);
  for (FloatPoint2D corner : {box.leftTop, FloatBox2D::leftBottom(box), FloatBox2D::rightBottom(box),
                              FloatBox2D::rightTop(box)}) {
    corners.add(mapPoint(corner, depth, false, 0.0f));
  }
  return corners;
}

}  // namespace stelmar
