#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "camera/DeviceCalibration.h"
#include "base/Module.h"
#include "base/TimeSpan.h"
#include "camera/ExposureGainSchedule.h"
#include "camera/LensDistortion.h"
#include "camera/LookupTable.h"
#include "camera/NoiseModel.h"
#include "geometry/FloatTransform3D.h"
#include "geometry/Point3D.h"
#include "graph/Frame.h"

namespace stelmar {

class Calibration;

// The calibration kinds the device-name registry knows, in the order it tries them.
enum class CalibrationKind : int32_t {
  Tarvik2Q,
  WendleMain,
  WendleAeblurA,
  WendleAeblurB,
  OrrinMain,
  OrrinAeblurA,
  OrrinAeblurB,
  OrrinAeblurC,
  Loxley,
  Quenby,
  BellorTamsk,
  Test,
};
inline constexpr int32_t kCalibrationKindCount = 12;

using CalibrationFactory = std::unique_ptr<Calibration> (*)();

// What is known about one camera module of one device model. Every value is optional:
// a consumer asks whether it is present before it uses it, and a missing value means no
// correction. Each calibration kind derives from this class, sets its values when it is
// built and may replace the per-frame adjustment.
//
// The calibration owns every lens model and table ever set on it, until it is released:
// a setter makes the new object current without freeing the one it replaces, since a
// consumer (a blur model, say) may still use the older one.
class Calibration : public DeviceCalibration {
 public:
  Calibration() = default;
  ~Calibration() override = default;

  // The calibration registered for the device name, or none. Names are compared whole;
  // a null name means the host gave none.
  static std::unique_ptr<Calibration> fromDeviceName(const char* name);
  // The name as the not-recognised message prints it: a host's name can be any length,
  // so one beyond kPrintedDeviceNameBytes is cut there (on a UTF-8 character boundary)
  // and ends with an ellipsis.
  static constexpr size_t kPrintedDeviceNameBytes = 64;
  static std::string shortenedDeviceName(std::string_view name);
  // Makes a kind buildable by the registry; a null factory withdraws it. Until its kind
  // is registered a device name of that kind counts as not recognised.
  static void registerKind(CalibrationKind kind, CalibrationFactory factory);

  // Adjusts the frame's header to the calibrated focal length and readout time, both
  // scaled to the part of the sensor the frame shows, and returns the frame.
  virtual Frame applyToFrame(Frame frame);

  virtual float focalLength() const { return focalLength_; }
  virtual void setFocalLength(float value);
  virtual bool hasFocalLength() const { return hasFocalLength_; }

  virtual float referenceFocalLength() const { return referenceFocalLength_; }
  virtual void setReferenceFocalLength(float value);
  virtual bool hasReferenceFocalLength() const { return hasReferenceFocalLength_; }

  virtual TimeSpan readoutTime() const { return readoutTime_; }
  virtual void setReadoutTime(TimeSpan value);
  virtual bool hasReadoutTime() const { return hasReadoutTime_; }

  virtual TimeSpan gyroTimeOffset() const { return gyroTimeOffset_; }
  virtual void setGyroTimeOffset(TimeSpan value);
  virtual bool hasGyroTimeOffset() const { return hasGyroTimeOffset_; }

  virtual FloatVector3D gyroBias() const { return gyroBias_; }
  virtual void setGyroBias(FloatVector3D value);
  virtual bool hasGyroBias() const { return hasGyroBias_; }

  // Falls back to the gyroscope's offset when no offset of its own was set.
  virtual TimeSpan accelerometerTimeOffset() const;
  virtual void setAccelerometerTimeOffset(TimeSpan value);
  virtual bool hasAccelerometerTimeOffset() const;

  virtual TimeSpan lensPositionTimeOffset() const { return lensPositionTimeOffset_; }
  virtual void setLensPositionTimeOffset(TimeSpan value);
  virtual bool hasLensPositionTimeOffset() const { return hasLensPositionTimeOffset_; }

  virtual FloatTransform3D lensPositionTransform() const { return lensPositionTransform_; }
  virtual void setLensPositionTransform(FloatTransform3D value);
  virtual bool hasLensPositionTransform() const { return hasLensPositionTransform_; }

  // The lens-position transform is given for a frame 1920 pixels wide.
  virtual bool lensPositionTransformPerWidth() const { return lensPositionTransformPerWidth_; }
  virtual void setLensPositionTransformPerWidth(bool value);
  virtual bool hasLensPositionTransformPerWidth() const { return hasLensPositionTransformPerWidth_; }

  virtual const LensDistortion* lensDistortion() const { return lensDistortion_; }
  virtual void setLensDistortion(std::unique_ptr<LensDistortion> lens);
  virtual bool hasLensDistortion() const { return hasLensDistortion_; }

  virtual const LookupTable* lookupTable() const { return lookupTable_; }
  virtual void setLookupTable(std::unique_ptr<LookupTable> table);
  virtual bool hasLookupTable() const { return lookupTable_ != nullptr; }

  virtual const NoiseModel* noiseModel() const { return noiseModel_; }
  virtual void setNoiseModel(std::unique_ptr<NoiseModel> model);
  virtual bool hasNoiseModel() const { return noiseModel_ != nullptr; }

  virtual const ExposureGainSchedule* exposureGainSchedule() const { return exposureGainSchedule_; }
  virtual void setExposureGainSchedule(std::unique_ptr<ExposureGainSchedule> schedule);
  virtual bool hasExposureGainSchedule() const { return exposureGainSchedule_ != nullptr; }

  virtual int32_t extraValue1() const { return extraValue1_; }
  virtual void setExtraValue1(int32_t value);
  virtual bool hasExtraValue1() const { return hasExtraValue1_; }

  virtual int32_t extraValue2() const { return extraValue2_; }
  virtual void setExtraValue2(int32_t value);
  virtual bool hasExtraValue2() const { return hasExtraValue2_; }

  virtual float handshakeThreshold() const { return handshakeThreshold_; }
  virtual void setHandshakeThreshold(float value);
  virtual bool hasHandshakeThreshold() const { return hasHandshakeThreshold_; }

  // Which exposure of an HDR pair motion blur reduction drives: "main" or "short".
  // Any other name is reported and ignored. Empty while absent.
  virtual const std::string& master() const { return master_; }
  virtual void setMaster(const char* name);
  virtual bool hasMaster() const { return hasMaster_; }

 protected:
  // For kinds that switch between objects they already gave the calibration (one lens
  // per camera, say): makes the held object current again. The object must be one this
  // calibration owns.
  void useLensDistortion(const LensDistortion* lens);
  void useExposureGainSchedule(const ExposureGainSchedule* schedule);

 private:
  float focalLength_ = 0.0f;
  float referenceFocalLength_ = 0.0f;
  TimeSpan readoutTime_;
  TimeSpan gyroTimeOffset_;
  FloatVector3D gyroBias_ = FloatVector3D::zero();
  TimeSpan accelerometerTimeOffset_;
  TimeSpan lensPositionTimeOffset_;
  FloatTransform3D lensPositionTransform_ = FloatTransform3D::identity();
  bool lensPositionTransformPerWidth_ = false;
  const LensDistortion* lensDistortion_ = nullptr;
  const LookupTable* lookupTable_ = nullptr;
  const NoiseModel* noiseModel_ = nullptr;
  const ExposureGainSchedule* exposureGainSchedule_ = nullptr;
  int32_t extraValue1_ = 0;
  int32_t extraValue2_ = 0;
  float handshakeThreshold_ = 0.0f;
  std::string master_;

  bool hasFocalLength_ = false;
  bool hasReferenceFocalLength_ = false;
  bool hasReadoutTime_ = false;
  bool hasGyroTimeOffset_ = false;
  bool hasGyroBias_ = false;
  bool hasAccelerometerTimeOffset_ = false;
  bool hasLensPositionTimeOffset_ = false;
  bool hasLensPositionTransform_ = false;
  bool hasLensPositionTransformPerWidth_ = false;
  bool hasLensDistortion_ = false;
  bool hasExtraValue1_ = false;
  bool hasExtraValue2_ = false;
  bool hasHandshakeThreshold_ = false;
  bool hasMaster_ = false;

  std::vector<std::unique_ptr<LensDistortion>> lenses_;
  std::vector<std::unique_ptr<LookupTable>> lookupTables_;
  std::vector<std::unique_ptr<NoiseModel>> noiseModels_;
  std::vector<std::unique_ptr<ExposureGainSchedule>> schedules_;
};

// Clears the registry of calibration kinds with the other static state.
Module& calibrationModule();

}  // namespace stelmar
