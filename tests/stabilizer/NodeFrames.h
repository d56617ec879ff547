#pragma once

// Frames as the graph hands them to a filter of the camera-model chain, and a gyroscope
// that the tests fill with analytic samples.
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/RefCounted.h"
#include "camera/CameraWarp.h"
#include "graph/Frame.h"
#include "graph/FrameHeader.h"
#include "graph/Meta.h"
#include "sensors/BufferedSensors.h"
#include "settings/MetaSlots.h"

namespace stelmar {

// A header and a table holding every slot's default, writable as while a filter runs,
// so a node's stores land in this table.
class NodeFrame {
 public:
  NodeFrame(int64_t serial, uint64_t timestamp, int64_t exposure = 0, int64_t rollingShutter = 0,
            float width = 1920.0f, float height = 1080.0f)
      : header_(Ref<FrameHeader>::share(FrameHeader::create(DateTime::fromTicks(timestamp),
                                                            TimeSpan::fromTicks(rollingShutter), 1500.0f,
                                                            TimeSpan::fromTicks(exposure), 1.0f, INFINITY,
                                                            INFINITY))) {
    header_->setSerial(serial);
    Meta* table = MetaSlots::createMeta(MetaSlots::count(), &newIdentityCameraWarp);
    for (int32_t slot : MetaSlots::all()) {
      if (table->get(slot) != nullptr) header_->addMetaValue(table->get(slot));
    }
    table->setWritable();
    table_ = Ref<Meta>::share(table);
    frame_ = Frame::create(header_.get(), nullptr, width, height, FrameTransform{}, table);
  }

  Frame frame() const { return frame_; }
  FrameHeader& header() { return *header_; }
  template <typename T>
  void set(int32_t slot, const T& value) {
    frame_ = frame_.setMetaEntry(slot, value);
  }
  const CameraWarp& warp(const Frame& out, int32_t slot = MetaSlots::sensorCameraWarp) const {
    return *out.readMetaEntry<CameraWarp*>(slot, nullptr);
  }

 private:
  Ref<FrameHeader> header_;
  Ref<Meta> table_;
  Frame frame_;
};

constexpr int64_t kMs = TimeUnits::kTicksPerMillisecond;

// Pushes samples every interval over [from, to] with the given rate (rad/s) as a
// function of the time in seconds.
inline void pushGyro(BufferedGyroSensor& gyro, uint64_t from, uint64_t to, int64_t interval,
                     const std::function<FloatVector3D(double)>& rate) {
  AngularVelocityMeasurements set;
  for (uint64_t t = from; t <= to; t += static_cast<uint64_t>(interval)) {
    set.add(AngularVelocityMeasurement::create(rate(static_cast<double>(t) / 1e7), DateTime::fromTicks(t)));
  }
  gyro.update(set);
}

// The angle of the rotation from a to b, accurate for small angles too.
inline float angleBetween(Quaternion a, Quaternion b) {
  const Quaternion d = Quaternion::inverse(a) * b;
  return 2.0f * std::atan2(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), std::fabs(d.w));
}

}  // namespace stelmar
