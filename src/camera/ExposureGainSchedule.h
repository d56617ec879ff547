#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/TimeSpan.h"

namespace stelmar {

// Turns a wanted amount of light (exposure time in ms times gain) into an exposure time
// and a gain, blending a schedule that favours short exposures (motion) with one that
// favours long exposures (still). Only the products of the gains are kept.
class ExposureGainSchedule {
 public:
  // Each schedule needs at least two points, as many gains as times, and times above 0.
  static std::unique_ptr<ExposureGainSchedule> create(std::vector<float> motionTimes, std::vector<float> stillTimes,
                                                      const std::vector<int32_t>& motionGains,
                                                      const std::vector<int32_t>& stillGains, float gainCap);
  // Seven points per schedule holding the exposure at one, two and three flicker
  // periods of the mains frequency while the gain rises.
  static std::unique_ptr<ExposureGainSchedule> forFlicker(int32_t minGain, int32_t maxGain, int32_t motionGain1,
                                                          int32_t motionGain2, int32_t stillGain1, int32_t stillGain2,
                                                          int32_t mainsFrequency, int32_t gainCap);
  static std::unique_ptr<ExposureGainSchedule> forFlickerUncapped(int32_t minGain, int32_t maxGain,
                                                                  int32_t motionGain1, int32_t motionGain2,
                                                                  int32_t stillGain1, int32_t stillGain2,
                                                                  int32_t mainsFrequency);

  ExposureGainSchedule(const ExposureGainSchedule&) = delete;
  ExposureGainSchedule& operator=(const ExposureGainSchedule&) = delete;
  virtual ~ExposureGainSchedule() = default;

  // Blend 1 follows the motion schedule, 0 the still one. Either out-parameter may be
  // null. A product that is not a number reads as the smallest one, a non-finite blend
  // as 0 (the still schedule).
  void evaluate(float* outGain, TimeSpan* outExposureTime, float product, float blend) const;

  const std::vector<float>& motionTimes() const { return motionTimes_; }
  const std::vector<float>& stillTimes() const { return stillTimes_; }
  const std::vector<float>& motionProducts() const { return motionProducts_; }
  const std::vector<float>& stillProducts() const { return stillProducts_; }
  float minGain() const { return minGain_; }
  float maxGain() const { return maxGain_; }
  float gainCap() const { return gainCap_; }

 private:
  ExposureGainSchedule() = default;

  std::vector<float> motionTimes_;
  std::vector<float> stillTimes_;
  std::vector<float> motionProducts_;
  std::vector<float> stillProducts_;
  float minGain_ = 0.0f;
  float maxGain_ = 0.0f;
  float gainCap_ = 0.0f;
};

}  // namespace stelmar
