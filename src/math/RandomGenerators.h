#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace stelmar {

// Small, reproducible pseudo-random sources of the robust estimators. A given seed always
// yields the same sequence; the estimators seed them from the clock.

// Microseconds elapsed in the current minute of local time: 0 .. 59,999,999.
uint32_t clockSeed();

class FloatRandomGenerator {
 public:
  virtual ~FloatRandomGenerator() = default;
  virtual float next() = 0;
  // count successive next() values; an empty block for a count below 1.
  std::vector<float> nextArray(int32_t count);
};

// xorshift (5, 13, 6) over 32 bits, mapped linearly onto [minimum, maximum]. A state of 0
// stays 0, so seed 0 yields the minimum forever.
class FloatUniformRandomGenerator : public FloatRandomGenerator {
 public:
  FloatUniformRandomGenerator(float minimum, float maximum, uint32_t seed);

  // Range [0, 1].
  static std::unique_ptr<FloatUniformRandomGenerator> create(uint32_t seed);
  static std::unique_ptr<FloatUniformRandomGenerator> createWithRange(float minimum, float maximum, uint32_t seed);

  float next() override;
  virtual float minimum() const { return minimum_; }
  virtual float maximum() const { return maximum_; }

  // The state is kept.
  void setRange(float minimum, float maximum);
  void setSeed(uint32_t seed) { state_ = seed; }
  uint32_t state() const { return state_; }

 private:
  uint32_t state_;
  float minimum_;
  float maximum_;
  float step_;
};

// Box-Muller over a uniform source, returning the second value of each pair from a cache.
class FloatGaussianRandomGenerator : public FloatRandomGenerator {
 public:
  FloatGaussianRandomGenerator(float mean, float deviation, std::unique_ptr<FloatUniformRandomGenerator> uniform);

  // The uniform source covers [FLT_MIN, 1] so that its logarithm stays finite.
  static std::unique_ptr<FloatGaussianRandomGenerator> create(uint32_t seed);
  static std::unique_ptr<FloatGaussianRandomGenerator> create(float mean, float deviation, uint32_t seed);
  static std::unique_ptr<FloatGaussianRandomGenerator> createDefault();
  static std::unique_ptr<FloatGaussianRandomGenerator> createWithGenerator(
      std::unique_ptr<FloatUniformRandomGenerator> uniform);
  static std::unique_ptr<FloatGaussianRandomGenerator> createWithGenerator(
      float mean, float deviation, std::unique_ptr<FloatUniformRandomGenerator> uniform);

  float next() override;
  // Drops a cached value.
  void setParameters(float mean, float deviation);
  float mean() const { return mean_; }
  float deviation() const { return deviation_; }
  FloatUniformRandomGenerator& uniform() { return *uniform_; }

 private:
  std::unique_ptr<FloatUniformRandomGenerator> uniform_;
  float mean_ = 0.0f;
  float deviation_ = 1.0f;
  float cached_ = 0.0f;
  bool hasCached_ = false;
};

class IntRandomGenerator {
 public:
  virtual ~IntRandomGenerator() = default;
  virtual int32_t next() = 0;
  std::vector<int32_t> nextArray(int32_t count);
};

// The linear congruential generator state * 214013 + 2531011 with 15-bit draws. Ranges
// of fewer than 32767 values take one draw per value, larger ones combine three draws
// into 31 bits; the value is minimum + draw modulo the number of values.
class IntUniformRandomGenerator : public IntRandomGenerator {
 public:
  IntUniformRandomGenerator(int32_t minimum, int32_t maximum, uint32_t seed);

  // Range [0, 2147483647].
  static std::unique_ptr<IntUniformRandomGenerator> create(uint32_t seed);
  static std::unique_ptr<IntUniformRandomGenerator> createWithRange(int32_t minimum, int32_t maximum, uint32_t seed);

  int32_t next() override;
  virtual int32_t minimum() const { return minimum_; }
  virtual int32_t maximum() const { return maximum_; }

  // Raises an error when maximum < minimum (such a range holds no value). The state is
  // kept.
  void setRange(int32_t minimum, int32_t maximum);
  void setSeed(uint32_t seed) { state_ = seed; }
  // One generator step: its 15-bit draw.
  int32_t nextRaw();
  // Up to 2^32 values for [INT32_MIN, INT32_MAX], hence 64 bits.
  int64_t rangeCount() const { return rangeCount_; }
  bool singleDraw() const { return singleDraw_; }

 private:
  uint32_t state_;
  int32_t minimum_ = 0;
  int32_t maximum_ = 0;
  int64_t rangeCount_ = 1;
  bool singleDraw_ = true;
};

// The Gaussian float value truncated toward zero (saturating).
class IntGaussianRandomGenerator : public IntRandomGenerator {
 public:
  explicit IntGaussianRandomGenerator(std::unique_ptr<FloatGaussianRandomGenerator> gaussian);

  static std::unique_ptr<IntGaussianRandomGenerator> create(uint32_t seed);
  static std::unique_ptr<IntGaussianRandomGenerator> create(float mean, float deviation, uint32_t seed);
  static std::unique_ptr<IntGaussianRandomGenerator> createDefault();
  static std::unique_ptr<IntGaussianRandomGenerator> createWithGenerator(
      std::unique_ptr<FloatGaussianRandomGenerator> gaussian);
  static std::unique_ptr<IntGaussianRandomGenerator> createWithGenerator(
      float mean, float deviation, std::unique_ptr<FloatUniformRandomGenerator> uniform);

  int32_t next() override;
  void setParameters(float mean, float deviation) { gaussian_->setParameters(mean, deviation); }
  FloatGaussianRandomGenerator& gaussian() { return *gaussian_; }

 private:
  std::unique_ptr<FloatGaussianRandomGenerator> gaussian_;
};

}  // namespace stelmar
