/*
 * Produces uniform and Gaussian pseudo-random numbers from 32-bit states. The two uniform
 * generators each step their own state; the float Gaussian owns a float uniform source and turns
 * pairs of its values into pairs of results, and the integer Gaussian owns a float Gaussian and
 * converts its output. Each result therefore depends on the seed and on how many values were drawn
 * before it, so adding, dropping or reordering draws changes everything that follows.
 */
#include "math/RandomGenerators.h"

#include <sys/time.h>

#include <cfloat>
#include <cmath>
#include <ctime>

#include "base/Debug.h"
#include "base/Format.h"
#include "math/Saturate.h"

namespace stelmar {

// Seconds are scaled to microseconds and added to the sub-second part: 12 s and 345678 us give
// 12345678. The modulo folds a leap second, reported as 60, back to 0 and so keeps the result
// below 60,000,000.
uint32_t clockSeed() {
  timeval now{};
  gettimeofday(&now, nullptr);
  const time_t seconds = now.tv_sec;
  tm local{};
  localtime_r(&seconds, &local);
  return static_cast<uint32_t>(local.tm_sec % 60) * 1000000u + static_cast<uint32_t>(now.tv_usec);
}

// Filled in index order through the virtual next(), so it advances the state exactly as count
// single calls would. With a Gaussian source an odd count can leave the second value of a pair
// cached for the next call.
std::vector<float> FloatRandomGenerator::nextArray(int32_t count) {
  std::vector<float> values(count > 0 ? static_cast<size_t>(count) : 0, 0.0f);
  for (float& v : values) v = next();
  return values;
}

std::vector<int32_t> IntRandomGenerator::nextArray(int32_t count) {
  std::vector<int32_t> values(count > 0 ? static_cast<size_t>(count) : 0, 0);
  for (int32_t& v : values) v = next();
  return values;
}

// ---- Float uniform ----------------------------------------------------------------------

FloatUniformRandomGenerator::FloatUniformRandomGenerator(float minimum, float maximum, uint32_t seed) : state_(seed) {
  setRange(minimum, maximum);
}

std::unique_ptr<FloatUniformRandomGenerator> FloatUniformRandomGenerator::create(uint32_t seed) {
  return createWithRange(0.0f, 1.0f, seed);
}

std::unique_ptr<FloatUniformRandomGenerator> FloatUniformRandomGenerator::createWithRange(float minimum, float maximum,
                                                                                          uint32_t seed) {
  return std::make_unique<FloatUniformRandomGenerator>(minimum, maximum, seed);
}

void FloatUniformRandomGenerator::setRange(float minimum, float maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  // 4294967295 becomes exactly 2^32 as a float.
  step_ = (1.0f / static_cast<float>(4294967295u)) * (maximum - minimum);
}

// The three shifts must keep their order and act on the updated x: state 1 becomes 33, stays 33,
// then becomes 2145. The highest states round up to 2^32 as a float, which is how the maximum
// itself can be returned.
float FloatUniformRandomGenerator::next() {
  uint32_t x = state_;
  x ^= x << 5;
  x ^= x >> 13;
  x ^= x << 6;
  state_ = x;
  return minimum_ + step_ * static_cast<float>(x);
}

// ---- Float Gaussian ---------------------------------------------------------------------

FloatGaussianRandomGenerator::FloatGaussianRandomGenerator(float mean, float deviation,
                                                           std::unique_ptr<FloatUniformRandomGenerator> uniform)
    : uniform_(std::move(uniform)), mean_(mean), deviation_(deviation) {
  // next() and uniform() dereference the source without a further check.
  Debug::errorIf(uniform_ == nullptr, "FloatGaussianRandomGenerator needs a uniform generator");
}

std::unique_ptr<FloatGaussianRandomGenerator> FloatGaussianRandomGenerator::create(uint32_t seed) {
  return create(0.0f, 1.0f, seed);
}

std::unique_ptr<FloatGaussianRandomGenerator> FloatGaussianRandomGenerator::create(float mean, float deviation,
                                                                                   uint32_t seed) {
  // With FLT_MIN as the lower bound the logarithm in next() is at worst about -87.3, which limits
  // the radius to about 13.2.
  return createWithGenerator(mean, deviation, FloatUniformRandomGenerator::createWithRange(FLT_MIN, 1.0f, seed));
}

std::unique_ptr<FloatGaussianRandomGenerator> FloatGaussianRandomGenerator::createDefault() {
  return create(clockSeed());
}

std::unique_ptr<FloatGaussianRandomGenerator> FloatGaussianRandomGenerator::createWithGenerator(
    std::unique_ptr<FloatUniformRandomGenerator> uniform) {
  return createWithGenerator(0.0f, 1.0f, std::move(uniform));
}

// Takes ownership of the source, whose values should lie above 0 and not exceed 1: the logarithm
// of 0 is infinite, and a value above 1 leads to the square root of a negative number.
std::unique_ptr<FloatGaussianRandomGenerator> FloatGaussianRandomGenerator::createWithGenerator(
    float mean, float deviation, std::unique_ptr<FloatUniformRandomGenerator> uniform) {
  return std::make_unique<FloatGaussianRandomGenerator>(mean, deviation, std::move(uniform));
}

float FloatGaussianRandomGenerator::next() {
  if (hasCached_) {
    hasCached_ = false;
    return cached_;
  }
  const float pi = 3.1415927f;
  // The radius takes the first draw and the angle the second; exchanging them would change the
  // sequence of a given seed. A draw of 1 gives radius 0, so both results equal the mean.
  const float u1 = uniform_->next();
  const float r = std::sqrt(std::log(u1) * -2.0f);
  const float u2 = uniform_->next();
  const float a = (pi + pi) * u2;
  // Cached already scaled and shifted, so it carries the mean and deviation of this moment.
  // Reseeding through uniform() does not remove it.
  cached_ = (r * std::sin(a)) * deviation_ + mean_;
  hasCached_ = true;
  return (r * std::cos(a)) * deviation_ + mean_;
}

void FloatGaussianRandomGenerator::setParameters(float mean, float deviation) {
  mean_ = mean;
  deviation_ = deviation;
  hasCached_ = false;
}

// ---- Integer uniform --------------------------------------------------------------------

IntUniformRandomGenerator::IntUniformRandomGenerator(int32_t minimum, int32_t maximum, uint32_t seed) : state_(seed) {
  setRange(minimum, maximum);
}

std::unique_ptr<IntUniformRandomGenerator> IntUniformRandomGenerator::create(uint32_t seed) {
  return createWithRange(0, 2147483647, seed);
}

std::unique_ptr<IntUniformRandomGenerator> IntUniformRandomGenerator::createWithRange(int32_t minimum, int32_t maximum,
                                                                                      uint32_t seed) {
  return std::make_unique<IntUniformRandomGenerator>(minimum, maximum, seed);
}

void IntUniformRandomGenerator::setRange(int32_t minimum, int32_t maximum) {
  // An inverted range would make the value count 0 or negative: a division by zero or a
  // value outside the range in next().
  if (maximum < minimum) {
    Debug::error(format("Maximum %d is below minimum %d in IntUniformRandomGenerator setRange", maximum, minimum));
  }
  minimum_ = minimum;
  maximum_ = maximum;
  // Widened before subtracting, because the full 32-bit range holds 4294967296 values.
  rangeCount_ = int64_t{maximum} - int64_t{minimum} + 1;
  singleDraw_ = rangeCount_ < 32767;
}

// The unsigned product wraps modulo 2^32, which the generator relies on. Bits 16 to 30 form the
// draw: state 1 becomes 2745024 and yields 41.
int32_t IntUniformRandomGenerator::nextRaw() {
  state_ = state_ * 214013u + 2531011u;
  return static_cast<int32_t>((state_ >> 16) & 32767u);
}

int32_t IntUniformRandomGenerator::next() {
  int64_t r = nextRaw();
  if (!singleDraw_) {
    // Separate statements fix the order of the draws, which a single expression would leave open.
    // The first fills bits 16 to 30, the second bits 1 to 15, and the third gives bit 0: 41, 18467
    // and 6334 combine to 2723910.
    const int64_t d2 = nextRaw();
    const int64_t d3 = nextRaw();
    r = (r << 16) | (d2 << 1) | (d3 & 1);
  }
  // For the range 5 to 14 there are 10 values, so a draw of 41 gives 5 + 1 = 6. The sum is formed
  // in 64 bits and narrowed afterwards.
  return static_cast<int32_t>(int64_t{minimum_} + r % rangeCount_);
}

// ---- Integer Gaussian -------------------------------------------------------------------

IntGaussianRandomGenerator::IntGaussianRandomGenerator(std::unique_ptr<FloatGaussianRandomGenerator> gaussian)
    : gaussian_(std::move(gaussian)) {
  Debug::errorIf(gaussian_ == nullptr, "IntGaussianRandomGenerator needs a Gaussian generator");
}

std::unique_ptr<IntGaussianRandomGenerator> IntGaussianRandomGenerator::create(uint32_t seed) {
  return create(0.0f, 1.0f, seed);
}

std::unique_ptr<IntGaussianRandomGenerator> IntGaussianRandomGenerator::create(float mean, float deviation, uint32_t seed) {
  return createWithGenerator(FloatGaussianRandomGenerator::create(mean, deviation, seed));
}

std::unique_ptr<IntGaussianRandomGenerator> IntGaussianRandomGenerator::createDefault() { return create(clockSeed()); }

std::unique_ptr<IntGaussianRandomGenerator> IntGaussianRandomGenerator::createWithGenerator(
    std::unique_ptr<FloatGaussianRandomGenerator> gaussian) {
  return std::make_unique<IntGaussianRandomGenerator>(std::move(gaussian));
}

std::unique_ptr<IntGaussianRandomGenerator> IntGaussianRandomGenerator::createWithGenerator(
    float mean, float deviation, std::unique_ptr<FloatUniformRandomGenerator> uniform) {
  return createWithGenerator(FloatGaussianRandomGenerator::createWithGenerator(mean, deviation, std::move(uniform)));
}

// Truncation sends everything between -1 and 1 to 0, so 0 covers an interval twice as wide as any
// other integer inside the limits.
int32_t IntGaussianRandomGenerator::next() { return saturateToInt32(gaussian_->next()); }

}  // namespace stelmar
