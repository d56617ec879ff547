#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/Point2D.h"
#include "graph/MetaValue.h"

namespace stelmar {

// How the camera moves around a frame.
enum class MotionClass : int32_t { moving = 0, tripod = 1 };

// The magnitude spectra of the three angular rates that the tripod test looked at.
struct MotionSpectra {
  std::vector<float> frequencies;  // Hz, one per bin
  std::vector<float> x;
  std::vector<float> y;
  std::vector<float> z;
};

// The movement analyzer's verdict on one frame, kept in the frame's motion-class slot.
// A new one holds zeros everywhere, so a frame without gyro samples reads as moving.
class MotionClassScores : public MetaValue {
 public:
  static constexpr uint32_t scoreCount = 2;

  // The best class; the first of equal scores wins, so (0, 0) and (1, 1) are moving.
  MotionClass argmax() const;
  float score(MotionClass c) const { return scores_[static_cast<size_t>(c)]; }
  void set(MotionClass c, float value) { scores_[static_cast<size_t>(c)] = value; }

  // Present only when the tripod test ran.
  const MotionSpectra* spectra() const { return spectra_.get(); }
  void setSpectra(std::unique_ptr<MotionSpectra> spectra) { spectra_ = std::move(spectra); }

  // The largest per-axis variance of the angular rate, rad^2/s^2.
  float variance = 0.0f;
  // The length of the per-axis mean angular rate, rad/s.
  float drift = 0.0f;
  // How far the image centre travels during the exposure, in image widths.
  FloatVector2D blurVector{0.0f, 0.0f};

 private:
  std::array<float, scoreCount> scores_{0.0f, 0.0f};
  std::unique_ptr<MotionSpectra> spectra_;
};

}  // namespace stelmar
