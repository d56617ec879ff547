/*
 * Chooses gain and exposure time for a frame from the camera's current values and the measured
 * motion. The input setters check each value first and keep the previous one when they refuse it.
 * The constructor takes over the settings and builds the blur model and the movement analyzer,
 * each only if the calibration or the rotation provider allows it. process starts from a copy of
 * the input, feeds the analyzer's variance and drift to the blur model, and converts the chosen
 * gain back to the host's unit. Since both helpers are built once, a calibration stored in the
 * settings later does not reach them.
 */
#include "stabilizer/AeblurContext.h"

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "base/Debug.h"
#include "base/Format.h"
#include "camera/Calibration.h"
#include "sensors/OrientationProviders.h"
#include "settings/Settings.h"
#include "stabilizer/BlurModel.h"
#include "stabilizer/MovementAnalyzer.h"

namespace stelmar {
namespace {

// The finite test is needed for infinity, which would pass the comparison; zero is accepted.
bool isCameraGain(float value) { return std::isfinite(value) && value >= 0.0f; }

void refuse(std::string_view caller, std::string_view what) {
  // A string_view need not end in a null character, so the lengths are passed along through the
  // %.*s precision.
  Debug::print(format("%.*s: %.*s; the input keeps its previous value", static_cast<int>(caller.size()),
                      caller.data(), static_cast<int>(what.size()), what.data()),
               4);
}

// The test comes before the write, so a refused value leaves the field untouched.
void setGainField(float& field, float value, std::string_view caller, const char* name) {
  if (!isCameraGain(value)) {
    refuse(caller, format("%s %g is not a finite value of 0 or more", name, static_cast<double>(value)));
    return;
  }
  field = value;
}

// Zero ticks are accepted, which is why process has to cope with a zero exposure as a divisor.
void setTimeField(TimeSpan& field, TimeSpan value, std::string_view caller, const char* name) {
  if (value.ticks() < 0) {
    refuse(caller, format("%s of %lld ticks is negative", name, static_cast<long long>(value.ticks())));
    return;
  }
  field = value;
}

bool isFiniteBox(FloatBox2D box) {
  return std::isfinite(box.leftTop.x) && std::isfinite(box.leftTop.y) && std::isfinite(box.size.x) &&
         std::isfinite(box.size.y);
}

// value x numerator / denominator, or the value itself where the quotient has no
// meaning (a zero denominator, or a result that is not a finite number).
float rescaled(float value, double numerator, double denominator) {
  // Reached with a chosen exposure of zero ticks or an input gain of 0.
  if (denominator == 0.0) return value;
  const double scaled = static_cast<double>(value) * (numerator / denominator);
  return std::isfinite(scaled) ? static_cast<float>(scaled) : value;
}

}  // namespace

void AeblurInput::setSensorGain(float value, std::string_view caller) {
  setGainField(sensorGain_, value, caller, "sensor gain");
}
void AeblurInput::setGain(float value, std::string_view caller) { setGainField(gain_, value, caller, "gain"); }
void AeblurInput::setHdrShortGain(float value, std::string_view caller) {
  setGainField(hdrShortGain_, value, caller, "HDR short gain");
}
void AeblurInput::setHdrLongGain(float value, std::string_view caller) {
  setGainField(hdrLongGain_, value, caller, "HDR long gain");
}

void AeblurInput::setTargetFps(float value, std::string_view caller) {
  // Unlike the gains and the focal length, a frame rate of 0 is refused.
  if (!std::isfinite(value) || !(value > 0.0f)) {
    refuse(caller, format("target frame rate %g is not a finite value above 0", static_cast<double>(value)));
    return;
  }
  targetFps_ = value;
}

void AeblurInput::setExposureTime(TimeSpan value, std::string_view caller) {
  setTimeField(exposureTime_, value, caller, "exposure time");
}
void AeblurInput::setHdrShortExposureTime(TimeSpan value, std::string_view caller) {
  setTimeField(hdrShortExposureTime_, value, caller, "HDR short exposure time");
}
void AeblurInput::setHdrLongExposureTime(TimeSpan value, std::string_view caller) {
  setTimeField(hdrLongExposureTime_, value, caller, "HDR long exposure time");
}

void AeblurInput::setFocalLength(float value, std::string_view caller) {
  if (!std::isfinite(value) || value < 0.0f) {
    refuse(caller, format("focal length %g is not a finite value of 0 or more", static_cast<double>(value)));
    return;
  }
  focalLength_ = value;
}

void AeblurInput::setPhysicalSize(FloatVector2D value, std::string_view caller) {
  if (!std::isfinite(value.x) || !std::isfinite(value.y) || value.x < 0.0f || value.y < 0.0f) {
    refuse(caller, format("physical size (%g, %g) is not a finite size of 0 or more", static_cast<double>(value.x),
                          static_cast<double>(value.y)));
    return;
  }
  physicalSize_ = value;
}

// Only finiteness is required here; an empty crop region is not refused, unlike an empty active
// array.
void AeblurInput::setCropRegion(FloatBox2D value, std::string_view caller) {
  if (!isFiniteBox(value)) {
    refuse(caller, "crop region has a value that is not finite");
    return;
  }
  cropRegion_ = FloatBox2D::create(value.leftTop, value.size);
}

void AeblurInput::setActiveArraySize(FloatBox2D value, std::string_view caller) {
  if (!isFiniteBox(value)) {
    refuse(caller, "active array size has a value that is not finite");
    return;
  }
  const FloatBox2D box = FloatBox2D::create(value.leftTop, value.size);
  // Tests the box that create returned, since that is the one stored, not the caller's.
  if (!(box.size.x > 0.0f) || !(box.size.y > 0.0f)) {
    refuse(caller, format("active array of size %g x %g is empty", static_cast<double>(box.size.x),
                          static_cast<double>(box.size.y)));
    return;
  }
  activeArraySize_ = box;
}

void AeblurInput::setPixelArraySize(IntVector2D value, std::string_view caller) {
  if (value.x <= 0 || value.y <= 0) {
    refuse(caller, format("pixel array of size %d x %d is empty", value.x, value.y));
    return;
  }
  pixelArraySize_ = value;
}

AeblurContext::AeblurContext(std::unique_ptr<Settings> settings) : settings_(std::move(settings)) {
  Debug::errorIf(settings_ == nullptr, "AeblurContext: settings are needed");
  // A calibration already in the settings wins; the device name is looked up only when there is
  // none.
  if (settings_->getDeviceCalibration() == nullptr) {
    const std::optional<std::string>& name = settings_->getDeviceName();
    settings_->setDeviceCalibration(Calibration::fromDeviceName(name ? name->c_str() : nullptr));
  }
  // Borrowed from the settings, which keep ownership. The cast gives null for another kind of
  // calibration, and then no blur model is built.
  calibration_ = dynamic_cast<const Calibration*>(settings_->getDeviceCalibration());
  if (calibration_ != nullptr && calibration_->hasExposureGainSchedule()) {
    const ExposureGainSchedule* schedule = calibration_->exposureGainSchedule();
    // The host's gains count in multiples of the schedule's lowest gain, taken whole.
    const float lowest = schedule->minGain();
    // Below 1 the whole-number unit would be 0 and process would divide by it; from 2 to the power
    // of 32 on, the value does not fit the uint32_t conversion. NaN fails the comparisons too.
    if (lowest >= 1.0f && lowest < 4294967296.0f) {
      // A lowest gain of 52.7 gives a unit of 52, so a host gain of 2 enters the blur model as
      // 104, and a chosen 208 goes back as 4.
      gainUnit_ = static_cast<float>(static_cast<uint32_t>(lowest));
      blurModel_ = std::make_unique<BlurModel>(schedule, nullptr);
    } else {
      Debug::print(format("AeblurContext: the schedule's lowest gain %g is no gain unit; exposures pass unchanged",
                          static_cast<double>(lowest)),
                   4);
    }
  }
  // The cast also gives null when there is no provider or one of another kind. The analyzer is
  // then left out and process works with zero motion.
  auto* provider = dynamic_cast<GyroOrientationProvider*>(settings_->getMotionSensorSettings().getRotationProvider());
  if (provider != nullptr) {
    // A threshold from the calibration takes precedence over the analyzer's default.
    const float threshold = calibration_ != nullptr && calibration_->hasHandshakeThreshold()
                                ? calibration_->handshakeThreshold()
                                : MovementAnalyzer::kDefaultHandshakeThreshold;
    movementAnalyzer_ = MovementAnalyzer::createForAeblur(&provider->sensor(), threshold, kAnalyzerWindow, false);
  }
}

// Defined here because unique_ptr needs the complete BlurModel and MovementAnalyzer types to
// delete them, and this is where their headers are included.
AeblurContext::~AeblurContext() = default;

AeblurResult AeblurContext::process(const AeblurInput& input) {
  AeblurResult result;
  // The copy is the complete answer without a blur model. With one, the long HDR gain and exposure
  // still pass through unchanged.
  result.sensorGain = input.sensorGain();
  result.gain = input.gain();
  result.hdrShortGain = input.hdrShortGain();
  result.hdrLongGain = input.hdrLongGain();
  result.exposureTime = input.exposureTime();
  result.hdrShortExposureTime = input.hdrShortExposureTime();
  result.hdrLongExposureTime = input.hdrLongExposureTime();
  if (blurModel_ == nullptr) return result;

  // calibration_ needs no null test here, because a blur model exists only if the constructor
  // found a calibration. One that names no master counts as short.
  const bool drivesShort = !calibration_->hasMaster() || calibration_->master() == "short";
  // These zeros are what the blur model receives when there is no analyzer.
  float variance = 0.0f;
  float drift = 0.0f;
  if (movementAnalyzer_ != nullptr) {
    const std::unique_ptr<MotionClassScores> scores = movementAnalyzer_->analyze(
        input.timestamp(), kRollingShutterTime, input.exposureTime(), 0.0f, FloatVector2D{0.0f, 0.0f});
    variance = scores->variance;
    drift = scores->drift;
  }
  const float gain = drivesShort ? input.hdrShortGain() : input.gain();
  const TimeSpan exposure = drivesShort ? input.hdrShortExposureTime() : input.exposureTime();

  float chosenGain = 0.0f;
  TimeSpan chosenExposure;
  // The gain goes in as schedule gain, hence the factor; the division below undoes it.
  blurModel_->chooseExposure(&chosenGain, &chosenExposure, gainUnit_ * gain, exposure, variance, drift);
  result.gain = chosenGain / gainUnit_;
  result.exposureTime = chosenExposure;
  // The plain and the short exposure both get the chosen time, whichever of them was the starting
  // point. The short gain then makes up for the change: gain 4 at 10 ms becomes 8 when 5 ms is
  // chosen.
  result.hdrShortExposureTime = chosenExposure;
  // The short exposure keeps its light amount; the sensor gain moves with the gain.
  result.hdrShortGain = rescaled(input.hdrShortGain(), static_cast<double>(input.hdrShortExposureTime().ticks()),
                                 static_cast<double>(chosenExposure.ticks()));
  // Uses the new gain, so it has to follow the assignment of result.gain. If the gain goes from 2
  // to 4, a sensor gain of 3 becomes 6.
  result.sensorGain = rescaled(input.sensorGain(), static_cast<double>(result.gain), static_cast<double>(input.gain()));
  return result;
}

}  // namespace stelmar
