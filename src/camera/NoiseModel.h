#pragma once

#include <cstdint>

namespace stelmar {

// Sensor noise against gain, carried by one calibration; nothing reads it yet.
class NoiseModel {
 public:
  explicit NoiseModel(float factor) : factor_(factor) {}
  NoiseModel(const NoiseModel&) = delete;
  NoiseModel& operator=(const NoiseModel&) = delete;
  virtual ~NoiseModel() = default;

  float factor() const { return factor_; }
  virtual void first(float gain, int32_t* outInteger, float* outValue) const = 0;
  virtual void second(float gain, int32_t* outInteger, float* outValue) const = 0;

 private:
  float factor_;
};

// The log2-linear model of the Tarvik 2Q module.
class NoiseModelN1 : public NoiseModel {
 public:
  NoiseModelN1() : NoiseModel(2.0f) {}
  void first(float gain, int32_t* outInteger, float* outValue) const override;
  void second(float gain, int32_t* outInteger, float* outValue) const override;
};

}  // namespace stelmar
