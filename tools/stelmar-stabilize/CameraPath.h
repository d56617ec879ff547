#pragma once

#include <array>
#include <optional>
#include <vector>

#include "GyroLog.h"
#include "ImageFiles.h"

// Camera angles in radians: R = Ry(yaw) Rx(pitch) Rz(roll) about the camera axes
// (x right, y down, z forward), the orientation mapping camera to world directions.
struct Angles {
  double yaw = 0.0;
  double pitch = 0.0;
  double roll = 0.0;
};

using Rotation = std::array<std::array<double, 3>, 3>;

// The camera orientation integrated from the gyroscope's body rates, the identity at
// the first sample; between samples the mean of the two rates turns the camera.
class GyroPath {
 public:
  void add(const GyroSample& sample);
  bool empty() const { return samples_.empty(); }
  // Held at the first sample before it, turned on at the last rate after the last.
  Rotation at(double time) const;

 private:
  struct Entry {
    GyroSample sample;
    Rotation orientation;
  };
  std::vector<Entry> samples_;
};

// The angles of `orientation` seen from `reference`.
Angles relativeAngles(const Rotation& reference, const Rotation& orientation);

// The camera's turn between consecutive frames, measured from the images alone: block
// matching of a 3 x 3 grid of patches at half resolution, and the small rotation
// (a shift and a turn about the centre) that fits them. Knows nothing of the gyroscope,
// so it measures the input and the stabilized output alike.
class ImageMotionMeter {
 public:
  // `pixelsPerRadian` converts the image's shifts into angles (the focal length in the
  // pixels of these images).
  explicit ImageMotionMeter(double pixelsPerRadian) : pixelsPerRadian_(pixelsPerRadian) {}
  // The turn from the previous frame to this one; none for the first frame or a frame
  // too small to measure.
  std::optional<Angles> add(const Nv12Image& frame);
  void setPixelsPerRadian(double value) { pixelsPerRadian_ = value; }

 private:
  double pixelsPerRadian_;
  int width_ = 0;
  int height_ = 0;
  std::vector<float> previous_;
};
