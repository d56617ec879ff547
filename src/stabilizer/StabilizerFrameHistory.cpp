#include "stabilizer/StabilizerFrameHistory.h"

#include <algorithm>

#include "base/Debug.h"
#include "camera/CameraWarp.h"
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

StabilizerFrameHistory::StabilizerFrameHistory(int32_t halfWindow)
    : halfWindow_(std::max(0, halfWindow)), orientations_(2 * std::max(0, halfWindow) + 1) {
  sensorWarps_.reserve(static_cast<size_t>(windowSize()));
}

StabilizerFrameHistory::~StabilizerFrameHistory() = default;

int32_t StabilizerFrameHistory::centreIndex() const { return std::min(count() - 1, halfWindow_); }

void StabilizerFrameHistory::push(const Frame& frame) {
  if (orientations_.count() >= windowSize()) orientations_.removeIndex(0);
  orientations_.add(orientationOf(frame));
  if (static_cast<int32_t>(sensorWarps_.size()) >= windowSize()) sensorWarps_.erase(sensorWarps_.begin());
  sensorWarps_.push_back(hasCameraSlots(frame) ? copyCameraWarp(frame, MetaSlots::sensorCameraWarp)
                                               : std::make_unique<CameraWarp>());
}

void StabilizerFrameHistory::fill() {
  if (sensorWarps_.empty()) return;
  const FloatSimilarityTransform3D oldest = orientations_.get(0);
  while (static_cast<int32_t>(sensorWarps_.size()) < windowSize()) {
    sensorWarps_.insert(sensorWarps_.begin(), CameraWarp::clone(*sensorWarps_.front()));
    orientations_.insert(0, oldest);
  }
}

void StabilizerFrameHistory::clear() {
  orientations_.clear();
  sensorWarps_.clear();
}

int32_t StabilizerFrameHistory::clampIndex(int32_t index) const {
  if (isEmpty()) Debug::error("StabilizerFrameHistory: no entry to read");
  return std::clamp(index, 0, count() - 1);
}

FloatSimilarityTransform3D StabilizerFrameHistory::orientation(int32_t index) const {
  return orientations_.get(clampIndex(index));
}

const CameraWarp& StabilizerFrameHistory::sensorWarp(int32_t index) const {
  return *sensorWarps_[static_cast<size_t>(clampIndex(index))];
}

}  // namespace stelmar
