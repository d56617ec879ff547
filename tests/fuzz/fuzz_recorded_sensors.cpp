// The recorded sensor files: the same bytes as each kind's file, opened and replayed
// over a few windows.
#include "FuzzSupport.h"
#include "sensors/RecordedFileSensors.h"

namespace {

template <typename Sensor>
void replay(Sensor& sensor) {
  // Windows of 5000000 ticks: the first two overlap almost entirely, while the third starts long
  // after both have ended.
  for (uint64_t start : {0ull, 1000ull, 100000000ull}) {
    sensor.fetchMeasurements(stelmar::DateTime::fromTicks(start), stelmar::TimeSpan::fromTicks(5000000));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace stelmar;
  fuzz::setUp();
  // The scratch file itself stays empty; its path serves as the prefix, and each file below adds
  // its suffix to the same path.
  const std::string prefix = fuzz::writeScratch(nullptr, 0, ".rec");
  for (const char* suffix : {".angularVelocityData", ".accelerationData", ".lensPositionData", ".orientationData"}) {
    fuzz::writeScratch(data, size, std::string(".rec") + suffix);
  }
  const TimeSpan interval = TimeSpan::fromMilliseconds(5.0);
  // A sensor whose open yields nothing is skipped, so the four kinds are tried independently of
  // one another.
  if (auto gyro = GyroFileSensor::open(prefix, interval, TimeSpan::zero(), FloatVector3D{})) replay(*gyro);
  if (auto accelerometer = AccelerometerFileSensor::open(prefix, interval, TimeSpan::zero())) replay(*accelerometer);
  if (auto lens = LensPositionFileSensor::open(prefix, interval, TimeSpan::zero())) replay(*lens);
  if (auto orientation = OrientationFileSensor::open(prefix, interval)) replay(*orientation);
  return 0;
}
