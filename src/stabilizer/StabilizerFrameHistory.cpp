/*
 * Keeps three parallel lists, oldest first: orientations, sensor model copies and their inverted
 * rows. push, fill and clear change all three together, so one index means the same frame in each.
 * Readers go through clampIndex, which lets them ask beyond either end of the window.
 */
#include "stabilizer/StabilizerFrameHistory.h"

#include <algorithm>

#include "base/Debug.h"
#include "camera/CameraWarp.h"
#include "camera/TransformSequence.h"
#include "settings/MetaSlots.h"
#include "stabilizer/FrameCameraWarp.h"
#include "stabilizer/StabilizerCore.h"

namespace stelmar {

FloatSimilarityTransform3D orientationOf(const Frame& frame) {
  const FloatSimilarityTransform3D identity = FloatSimilarityTransform3D::identity();
  if (!hasCameraSlots(frame)) return identity;
  const auto orientation = frame.readMetaEntry<FloatSimilarityTransform3D>(MetaSlots::orientation, identity);
  return isFinite(orientation) ? orientation : identity;
}

namespace {

std::unique_ptr<CameraWarp> withInvertedRows(const CameraWarp& sensor) {
  auto model = std::make_unique<CameraWarp>();
  model->setRotationRows(TransformSequence::inverse(sensor.getRotationRows()));
  model->setTranslationRows(TransformSequence::inverse(sensor.getTranslationRows()));
  return model;
}

}  // namespace

// The mapping is made from the model, so model_ has to be initialised first, which its place
// before mapping_ in the class guarantees.
InvertedRowsModel::InvertedRowsModel(const CameraWarp& sensor)
    : model_(withInvertedRows(sensor)), mapping_(model_->inverseMapping()) {}

std::vector<FloatPoint2D> InvertedRowsModel::inverseMapPoints(std::span<const FloatPoint2D> points, Quaternion q,
                                                              LensCorrection lens, float depth) {
  model_->setRotation(q);
  model_->setLensCorrection(lens);
  // Has to follow both setters: the mapping is reused between calls and must take up this call's
  // rotation and lens before any point is mapped.
  mapping_.updateSimilarity();
  std::vector<FloatPoint2D> mapped;
  mapped.reserve(points.size());
  for (const FloatPoint2D& p : points) mapped.push_back(mapping_.map(p, depth));
  return mapped;
}

// A negative half window counts as 0, which leaves a window of one frame.
StabilizerFrameHistory::StabilizerFrameHistory(int32_t halfWindow)
    : halfWindow_(std::max(0, halfWindow)), orientations_(2 * std::max(0, halfWindow) + 1) {
  sensorWarps_.reserve(static_cast<size_t>(windowSize()));
  invertedRows_.reserve(static_cast<size_t>(windowSize()));
}

StabilizerFrameHistory::~StabilizerFrameHistory() = default;

// With a half window of 5, one entry gives index 0, six give 5, and a full window of 11 still
// gives 5.
int32_t StabilizerFrameHistory::centreIndex() const { return std::min(count() - 1, halfWindow_); }

void StabilizerFrameHistory::push(const Frame& frame) {
  // The oldest entry goes before the new one is added, so the count never exceeds the window.
  if (orientations_.count() >= windowSize()) orientations_.removeIndex(0);
  orientations_.add(orientationOf(frame));
  if (static_cast<int32_t>(sensorWarps_.size()) >= windowSize()) {
    sensorWarps_.erase(sensorWarps_.begin());
    invertedRows_.erase(invertedRows_.begin());
  }
  // A frame without camera slots still adds a default model; skipping it would shift the later
  // indices against the orientations.
  sensorWarps_.push_back(hasCameraSlots(frame) ? copyCameraWarp(frame, MetaSlots::sensorCameraWarp)
                                               : std::make_unique<CameraWarp>());
  invertedRows_.push_back(std::make_unique<InvertedRowsModel>(*sensorWarps_.back()));
}

void StabilizerFrameHistory::fill() {
  if (sensorWarps_.empty()) return;
  const FloatSimilarityTransform3D oldest = orientations_.get(0);
  // With a window of 5 and entries A, B the result is A, A, A, A, B. Each inserted model is a
  // clone with its own inverted rows, since every list owns its elements. An empty history has
  // nothing to copy and stays empty.
  while (static_cast<int32_t>(sensorWarps_.size()) < windowSize()) {
    sensorWarps_.insert(sensorWarps_.begin(), CameraWarp::clone(*sensorWarps_.front()));
    invertedRows_.insert(invertedRows_.begin(), std::make_unique<InvertedRowsModel>(*sensorWarps_.front()));
    orientations_.insert(0, oldest);
  }
}

void StabilizerFrameHistory::clear() {
  orientations_.clear();
  sensorWarps_.clear();
  invertedRows_.clear();
}

int32_t StabilizerFrameHistory::clampIndex(int32_t index) const {
  // std::clamp needs a lower bound no greater than the upper one, which an empty history cannot
  // offer. With 5 entries, index -2 reads entry 0 and index 9 reads entry 4.
  if (isEmpty()) Debug::error("StabilizerFrameHistory: no entry to read");
  return std::clamp(index, 0, count() - 1);
}

FloatSimilarityTransform3D StabilizerFrameHistory::orientation(int32_t index) const {
  return orientations_.get(clampIndex(index));
}

const CameraWarp& StabilizerFrameHistory::sensorWarp(int32_t index) const {
  return *sensorWarps_[static_cast<size_t>(clampIndex(index))];
}

InvertedRowsModel& StabilizerFrameHistory::invertedRows(int32_t index) const {
  return *invertedRows_[static_cast<size_t>(clampIndex(index))];
}

}  // namespace stelmar
