#pragma once

#include <memory>

#include "base/DateTime.h"
#include "geometry/FloatSimilarityTransform3D.h"
#include "geometry/FloatVector2DWindow.h"
#include "geometry/Point2D.h"
#include "graph/Node.h"

namespace stelmar {

class AccelerationSensor;
class FrameHeader;
class MotionSensorSettings;
class StabilizerSettings;

// Rates how far a measured image translation is real camera motion, by correlating the
// accelerometer with the image acceleration. Nothing feeds it a translation yet, so its
// rating is computed and not used.
class TranslationRegulator {
 public:
  static constexpr float kCorrelationTime = 115.8e-3f * 1e7f;  // ticks
  static constexpr float kQualityTime = 93.5e-3f * 1e7f;       // ticks
  static constexpr float kNormalisation = 0.1f;
  static constexpr int32_t kMinimumSamples = 8;

  // The accelerometer is used only when asked for and present.
  TranslationRegulator(AccelerationSensor* accelerometer, bool useAccelerometer);

  // correlation x quality after taking this frame's translation (pixels) and quality.
  float update(const FrameHeader& header, FloatVector2D translation, float quality);
  void reset();

  bool usesAccelerometer() const { return accelerometer_ != nullptr; }
  float correlationFactor() const { return correlationFactor_; }
  float qualityFactor() const { return qualityFactor_; }

 private:
  AccelerationSensor* accelerometer_;
  float correlationFactor_ = 0.0f;
  float qualityFactor_ = 0.0f;
  FloatVector2D lastVelocity_{0.0f, 0.0f};
  DateTime lastTime_;
  FloatVector2DWindowPair shortWindows_{16};
  FloatVector2DWindowPair longWindows_{32};
};

// In the modes that regulate translation: accumulates the sensor camera model of every
// frame into a camera pose and publishes its translation (and, without a gyroscope,
// its rotation) in the frame's orientation slot.
class TranslationRegulatorNode : public FilterNode {
 public:
  // A node only in the stabilize modes that regulate translation.
  static std::unique_ptr<TranslationRegulatorNode> create(const StabilizerSettings& stabilizer,
                                                          MotionSensorSettings& sensors);

  TranslationRegulatorNode(bool regulatesRotation, AccelerationSensor* accelerometer);

  Frame apply(Frame frame) override;
  void flush() override { reset(); }
  void reset();

  bool regulatesRotation() const { return regulatesRotation_; }
  FloatSimilarityTransform3D pose() const { return pose_; }
  const TranslationRegulator& regulator() const { return regulator_; }

 private:
  bool regulatesRotation_;
  DateTime lastTime_;
  TranslationRegulator regulator_;
  FloatSimilarityTransform3D pose_ = FloatSimilarityTransform3D::identity();
};

}  // namespace stelmar
