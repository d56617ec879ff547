/*
 * Picks a calibration by device name and corrects frame headers with its values. Kinds are
 * registered as factories in one process-wide table, fromDeviceName maps a name to a kind and
 * calls that kind's factory, and the built object then carries optional values filled in through
 * its setters. applyToFrame reads those values through the virtual getters, so a derived kind can
 * change the result by overriding either. Lens models, tables and schedules go into vectors that
 * only grow, while a raw pointer marks the current one. A factory must be registered before a
 * lookup can find its kind.
 */
#include "camera/Calibration.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <utility>

#include "base/CleanupRegistry.h"
#include "base/Debug.h"
#include "base/Format.h"
#include "camera/CameraWarp.h"
#include "graph/FrameHeader.h"
#include "math/Saturate.h"

namespace stelmar {
namespace {

// Indexed by the numeric value of CalibrationKind; a null entry means the kind cannot be built.
std::array<CalibrationFactory, kCalibrationKindCount> gFactories{};

struct RegistryEntry {
  const char* name;
  CalibrationKind kind;
};

// Tried in this order; the first whole-string match wins.
constexpr RegistryEntry kRegistry[] = {
    {"Tarvik2Q", CalibrationKind::Tarvik2Q},
    {"wendle_0", CalibrationKind::WendleMain},
    {"wendle_21", CalibrationKind::WendleMain},
    {"wendle_aeblur_0", CalibrationKind::WendleAeblurA},
    {"wendle_aeblur_1", CalibrationKind::WendleAeblurA},
    {"wendle_aeblur_2", CalibrationKind::WendleAeblurB},
    {"wendle_aeblur_3", CalibrationKind::WendleAeblurB},
    {"wendle_aeblur_20", CalibrationKind::WendleAeblurB},
    {"wendle_aeblur_21", CalibrationKind::WendleAeblurB},
    {"orrin_0", CalibrationKind::OrrinMain},
    {"orrin_1", CalibrationKind::OrrinMain},
    {"orrin_21", CalibrationKind::OrrinMain},
    {"orrin_aeblur_0", CalibrationKind::OrrinAeblurA},
    {"orrin_aeblur_1", CalibrationKind::OrrinAeblurB},
    {"orrin_aeblur_2", CalibrationKind::OrrinAeblurC},
    {"orrin_aeblur_3", CalibrationKind::OrrinAeblurC},
    {"orrin_aeblur_20", CalibrationKind::OrrinAeblurC},
    {"orrin_aeblur_21", CalibrationKind::OrrinAeblurC},
    {"loxley_0", CalibrationKind::Loxley},
    {"loxley_1", CalibrationKind::Loxley},
    {"loxley_20", CalibrationKind::Loxley},
    {"loxley_21", CalibrationKind::Loxley},
    {"quenby_0", CalibrationKind::Quenby},
    {"quenby_1", CalibrationKind::Quenby},
    {"quenby_20", CalibrationKind::Quenby},
    {"quenby_21", CalibrationKind::Quenby},
    {"bellor_0", CalibrationKind::BellorTamsk},
    {"bellor_21", CalibrationKind::BellorTamsk},
    {"tamsk_0", CalibrationKind::BellorTamsk},
    {"tamsk_21", CalibrationKind::BellorTamsk},
    {"Test", CalibrationKind::Test},
};

// The unused parameter gives the function the shape that the closure in calibrationModule needs.
void clearFactories(void*) { gFactories.fill(nullptr); }

// Takes ownership and returns the pointer to use as the current object. The address is read before
// the move empties the handle, and it stays valid when the vector reallocates, because only the
// handles move. A null object is not stored and gives null, so the setter leaves no current object
// while earlier ones stay held.
template <typename T>
const T* adopt(std::vector<std::unique_ptr<T>>& held, std::unique_ptr<T> object) {
  const T* current = object.get();
  if (object != nullptr) held.push_back(std::move(object));
  return current;
}

// Compares addresses, not contents: an equal copy made elsewhere does not count as held.
template <typename T>
bool holds(const std::vector<std::unique_ptr<T>>& held, const T* object) {
  for (const auto& entry : held) {
    if (entry.get() == object) return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<Calibration> Calibration::fromDeviceName(const char* name) {
  if (name == nullptr) {
    Debug::print("No calibration used", 3);
    return nullptr;
  }
  for (const RegistryEntry& entry : kRegistry) {
    if (std::strcmp(entry.name, name) != 0) continue;
    const CalibrationFactory factory = gFactories[static_cast<size_t>(entry.kind)];
    // Goes on to the not-recognised message. Table names are unique, so no later entry could
    // match.
    if (factory == nullptr) break;
    std::unique_ptr<Calibration> calibration = factory();
    // The Test kind is built without a message; the others announce themselves.
    if (entry.kind == CalibrationKind::Tarvik2Q) {
      Debug::print("Using calibration: Tarvik 2Q", 2);
    } else if (entry.kind != CalibrationKind::Test) {
      Debug::print(format("Using calibration: %s", name), 2);
    }
    return calibration;
  }
  Debug::print(format("Device name %s not recognized", shortenedDeviceName(name).c_str()), 4);
  return nullptr;
}

// The limit counts bytes before the ellipsis. If a three-byte character starts at byte 63, byte 64
// is a continuation byte, so the cut steps back to 63 and drops the whole character. A name of
// exactly 64 bytes is returned whole.
std::string Calibration::shortenedDeviceName(std::string_view name) {
  if (name.size() <= kPrintedDeviceNameBytes) return std::string(name);
  // Cut on a character boundary of UTF-8, so the line stays valid text.
  size_t end = kPrintedDeviceNameBytes;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
  return std::string(name.substr(0, end)) + "\u2026";
}

// An enum value can hold any int32_t through a cast, so the range is checked before it becomes an
// array index.
void Calibration::registerKind(CalibrationKind kind, CalibrationFactory factory) {
  const auto index = static_cast<int32_t>(kind);
  Debug::errorIf(index < 0 || index >= kCalibrationKindCount, "Calibration: unknown calibration kind");
  gFactories[static_cast<size_t>(index)] = factory;
}

// Works out which share of the sensor the frame shows, then scales focal length by the horizontal
// share and readout by the vertical one. A frame without a header comes back unchanged.
Frame Calibration::applyToFrame(Frame frame) {
  FrameHeader* header = frame.getHeader();
  if (header == nullptr) return frame;
  const IntBox2D crop = header->getAppliedCropRegion();
  const IntVector2D activeSize = header->getActiveArraySize();
  const float activeWidth = static_cast<float>(activeSize.x);
  const float activeHeight = static_cast<float>(activeSize.y);
  const FloatVector2D frameSize = frame.getSize();
  // The applied crop narrowed to the frame's aspect ratio: a 4000x3000 crop shown as 1920x1080
  // leaves about 4000x2250.
  const IntBox2D reduced =
      aspectRatioCropIntBox(crop, saturateToInt32(frameSize.x), saturateToInt32(frameSize.y));

  float scaleX = 1.0f;
  float scaleY = 1.0f;
  if (hasReferenceFocalLength()) {
    // Focal lengths are compared as multiples of the frame width. With a header focal length of
    // 2000, a width of 2000 and a reference of 0.8, the ratio is 1 and the scale 0.8.
    const float ratio = header->getFocalLength() / frameSize.x;
    const float scale = 1.0f / (ratio / referenceFocalLength());
    // A frame without width or a zero focal length gives no usable scale; the values
    // are then applied to the whole sensor, as without a reference.
    if (std::isfinite(scale) && scale > 0.0f) {
      scaleX = scale;
      scaleY = scale;
    }
    // A scale above 1 is reported but still used; the timestamp shift below then turns negative.
    if (scaleX > 1.0f || scaleY > 1.0f) {
      Debug::print(format("Calculated scale is %.2f, %.2f", static_cast<double>(scaleX), static_cast<double>(scaleY)), 3);
    }
  } else if (std::fabs(activeWidth * activeHeight) > FLT_EPSILON &&
             static_cast<int64_t>(reduced.size.x) * reduced.size.y != 0) {
    // With an active array of 4000x3000 and a reduced crop of 4000x2250, scaleX is 1 and scaleY
    // 0.75.
    scaleX = static_cast<float>(reduced.size.x) / activeWidth;
    scaleY = static_cast<float>(reduced.size.y) / activeHeight;
  }

  if (hasFocalLength()) {
    // The calibrated focal length is a multiple of the frame width for the whole active width.
    // Showing half that width (scaleX 0.5) doubles the focal length in pixels.
    const float focal = frameSize.x * focalLength();
    header->setFocalLength(focal / scaleX);
  }
  if (hasReadoutTime()) {
    const TimeSpan readout = readoutTime();
    header->setRollingShutterTime(TimeSpan::scale(readout, static_cast<double>(scaleY)));
    // Treats the shown rows as centred, so half of the unseen readout passes before the first one.
    // For scaleY 0.75 and a 20 ms readout, the rolling shutter time is 15 ms and the timestamp
    // moves 2.5 ms later.
    const float shift = (1.0f - scaleY) * 0.5f;
    header->setTimestamp(header->getTimestamp() + TimeSpan::scale(readout, static_cast<double>(shift)));
  }
  return frame;
}

// The flag, not the value, marks presence, so a value of 0 still counts as set. The other plain
// value setters work alike, and none of them clears its flag.
void Calibration::setFocalLength(float value) {
  focalLength_ = value;
  hasFocalLength_ = true;
}

void Calibration::setReferenceFocalLength(float value) {
  referenceFocalLength_ = value;
  hasReferenceFocalLength_ = true;
}

void Calibration::setReadoutTime(TimeSpan value) {
  readoutTime_ = value;
  hasReadoutTime_ = true;
}

void Calibration::setGyroTimeOffset(TimeSpan value) {
  gyroTimeOffset_ = value;
  hasGyroTimeOffset_ = true;
}

void Calibration::setGyroBias(FloatVector3D value) {
  gyroBias_ = value;
  hasGyroBias_ = true;
}

// Calls the virtual gyroscope getter, so a kind that overrides it changes this fallback too.
// hasAccelerometerTimeOffset must follow the same fallback, or consumers would skip the borrowed
// offset.
TimeSpan Calibration::accelerometerTimeOffset() const {
  return hasAccelerometerTimeOffset_ ? accelerometerTimeOffset_ : gyroTimeOffset();
}

void Calibration::setAccelerometerTimeOffset(TimeSpan value) {
  accelerometerTimeOffset_ = value;
  hasAccelerometerTimeOffset_ = true;
}

bool Calibration::hasAccelerometerTimeOffset() const { return hasAccelerometerTimeOffset_ || hasGyroTimeOffset(); }

void Calibration::setLensPositionTimeOffset(TimeSpan value) {
  lensPositionTimeOffset_ = value;
  hasLensPositionTimeOffset_ = true;
}

void Calibration::setLensPositionTransform(FloatTransform3D value) {
  lensPositionTransform_ = value;
  hasLensPositionTransform_ = true;
}

// Passing false still marks the value as present, so a consumer has to test both the flag and the
// value.
void Calibration::setLensPositionTransformPerWidth(bool value) {
  lensPositionTransformPerWidth_ = value;
  hasLensPositionTransformPerWidth_ = true;
}

// Unlike the plain value setters, this one can withdraw its value: null clears the presence flag.
void Calibration::setLensDistortion(std::unique_ptr<LensDistortion> lens) {
  lensDistortion_ = adopt(lenses_, std::move(lens));
  hasLensDistortion_ = lensDistortion_ != nullptr;
}

// Takes no ownership, hence the check that the lens is already held; otherwise the pointer could
// outlive its object.
void Calibration::useLensDistortion(const LensDistortion* lens) {
  Debug::errorIf(lens == nullptr || !holds(lenses_, lens), "Calibration: the lens model is not held by this calibration");
  lensDistortion_ = lens;
  hasLensDistortion_ = true;
}

// Presence is read from the pointer itself, so null makes the table absent. The noise model and
// the schedule work the same way.
void Calibration::setLookupTable(std::unique_ptr<LookupTable> table) {
  lookupTable_ = adopt(lookupTables_, std::move(table));
}

void Calibration::setNoiseModel(std::unique_ptr<NoiseModel> model) { noiseModel_ = adopt(noiseModels_, std::move(model)); }

void Calibration::setExposureGainSchedule(std::unique_ptr<ExposureGainSchedule> schedule) {
  exposureGainSchedule_ = adopt(schedules_, std::move(schedule));
}

void Calibration::useExposureGainSchedule(const ExposureGainSchedule* schedule) {
  Debug::errorIf(schedule == nullptr || !holds(schedules_, schedule),
                 "Calibration: the schedule is not held by this calibration");
  exposureGainSchedule_ = schedule;
}

void Calibration::setExtraValue1(int32_t value) {
  extraValue1_ = value;
  hasExtraValue1_ = true;
}

void Calibration::setExtraValue2(int32_t value) {
  extraValue2_ = value;
  hasExtraValue2_ = true;
}

void Calibration::setHandshakeThreshold(float value) {
  handshakeThreshold_ = value;
  hasHandshakeThreshold_ = true;
}

// A rejected name leaves an earlier accepted master in place.
void Calibration::setMaster(const char* name) {
  // Stands in for null, which must not reach a %s conversion.
  const char* shown = name != nullptr ? name : "(null)";
  if (name != nullptr && (std::strcmp(name, "main") == 0 || std::strcmp(name, "short") == 0)) {
    master_ = name;
    hasMaster_ = true;
  } else if (name != nullptr && std::strcmp(name, "long") == 0) {
    Debug::print(format("Unsupported master %s", shown), 4);
  } else {
    Debug::print(format("Invalid master %s", shown), 4);
  }
}

// The function-local static is built on the first call. Its lambda empties the factory table, so
// kinds have to be registered after it has run, and it registers the same clearing as a cleanup.
Module& calibrationModule() {
  static Module module("calibration", {}, [] {
    clearFactories(nullptr);
    CleanupRegistry::registerClosure(Closure<>{&clearFactories, nullptr, Owner::Static}, 0);
  });
  return module;
}

}  // namespace stelmar
