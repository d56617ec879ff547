/*
 * Splits a product of exposure time in ms and gain into its two factors, using two
 * piecewise-linear schedules of time against product. The factories check the point lists and
 * store products in place of gains; after that a schedule is only read. evaluate finds the
 * fractional position of one product in both schedules, reads a time at each position and mixes
 * the two by the blend. The gain is what remains: the product divided by the mixed time.
 */
#include "camera/ExposureGainSchedule.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "base/Debug.h"
#include "math/Saturate.h"

namespace stelmar {
namespace {

std::vector<float> productsOf(const std::vector<float>& times, const std::vector<int32_t>& gains) {
  std::vector<float> products(times.size());
  for (size_t i = 0; i < times.size(); ++i) products[i] = times[i] * static_cast<float>(gains[i]);
  return products;
}

// Fractional position of x in a rising product array; a flat step (two equal products)
// counts as no advance instead of dividing by zero.
float positionIn(const std::vector<float>& products, float x) {
  const size_t count = products.size();
  // Starting at 1 keeps i - 1 valid. An x outside the products gives a position below 0 or above
  // the last index, which timeAt clamps.
  size_t i = 1;
  while (i < count && products[i] < x) ++i;
  if (i == count) i = count - 1;
  const float step = products[i] - products[i - 1];
  const float fraction = step > 0.0f ? (x - products[i - 1]) / step : 0.0f;
  return static_cast<float>(i - 1) + fraction;
}

float timeAt(const std::vector<float>& times, float position) {
  const float last = static_cast<float>(times.size() - 1);
  const float f = position == position ? std::clamp(position, 0.0f, last) : 0.0f;
  // Stopping at the last index but one keeps i + 1 in range: with seven points, position 6 reads i
  // = 5 and a fraction of 1, which is the last time.
  const size_t i = std::min(static_cast<size_t>(f), times.size() - 2);
  return times[i] + (times[i + 1] - times[i]) * (f - static_cast<float>(i));
}

void checkSchedule(const std::vector<float>& times, const std::vector<int32_t>& gains) {
  Debug::errorIf(times.size() < 2, "ExposureGainSchedule: a schedule needs at least two points");
  Debug::errorIf(times.size() != gains.size(), "ExposureGainSchedule: every exposure time needs a gain");
  for (float time : times) {
    Debug::errorIf(!(time > 0.0f) || !std::isfinite(time), "ExposureGainSchedule: exposure times must be above 0");
  }
}

}  // namespace

std::unique_ptr<ExposureGainSchedule> ExposureGainSchedule::create(std::vector<float> motionTimes,
                                                                   std::vector<float> stillTimes,
                                                                   const std::vector<int32_t>& motionGains,
                                                                   const std::vector<int32_t>& stillGains,
                                                                   float gainCap) {
  // The checks come first because productsOf indexes the gains by the number of times.
  checkSchedule(motionTimes, motionGains);
  checkSchedule(stillTimes, stillGains);
  std::unique_ptr<ExposureGainSchedule> schedule(new ExposureGainSchedule());
  schedule->motionProducts_ = productsOf(motionTimes, motionGains);
  schedule->stillProducts_ = productsOf(stillTimes, stillGains);
  schedule->motionTimes_ = std::move(motionTimes);
  schedule->stillTimes_ = std::move(stillTimes);
  // The end gains become the limits of std::clamp in evaluate, so a list has to start with its
  // lowest gain and end with its highest.
  schedule->minGain_ = static_cast<float>(std::min(motionGains.front(), stillGains.front()));
  schedule->maxGain_ = static_cast<float>(std::max(motionGains.back(), stillGains.back()));
  schedule->gainCap_ = gainCap;
  return schedule;
}

std::unique_ptr<ExposureGainSchedule> ExposureGainSchedule::forFlicker(int32_t minGain, int32_t maxGain,
                                                                       int32_t motionGain1, int32_t motionGain2,
                                                                       int32_t stillGain1, int32_t stillGain2,
                                                                       int32_t mainsFrequency, int32_t gainCap) {
  Debug::errorIf(mainsFrequency <= 0, "ExposureGainSchedule: the mains frequency must be above 0");
  // Mains light flickers at twice the mains frequency, so 50 Hz gives 1000 / 100 = 10 ms. Doubling
  // in 64 bits cannot overflow.
  const float period = 1000.0f / static_cast<float>(2 * static_cast<int64_t>(mainsFrequency));
  const std::vector<float> times{0.0001f, period, period, 2.0f * period, 2.0f * period, 3.0f * period,
                                 3.0f * period};
  // Two thirds in 64 bits: twice a large gain does not fit in 32.
  auto twoThirds = [](int32_t gain) { return static_cast<int32_t>(2 * static_cast<int64_t>(gain) / 3); };
  // At a repeated time the gain climbs; from one period to the next it drops by the inverse ratio,
  // so the product holds. With a 10 ms period and a gain of 400, 10 * 400 = 20 * 200 = 4000: just
  // above that product the exposure jumps from 10 to 20 ms while the light stays level.
  const std::vector<int32_t> motionGains{minGain,         minGain,     motionGain1, motionGain1 / 2,
                                         motionGain2,     twoThirds(motionGain2), maxGain};
  const std::vector<int32_t> stillGains{minGain,        minGain,    stillGain1, stillGain1 / 2,
                                        stillGain2,     twoThirds(stillGain2), maxGain};
  return create(times, times, motionGains, stillGains, static_cast<float>(gainCap));
}

std::unique_ptr<ExposureGainSchedule> ExposureGainSchedule::forFlickerUncapped(int32_t minGain, int32_t maxGain,
                                                                               int32_t motionGain1,
                                                                               int32_t motionGain2,
                                                                               int32_t stillGain1, int32_t stillGain2,
                                                                               int32_t mainsFrequency) {
  return forFlicker(minGain, maxGain, motionGain1, motionGain2, stillGain1, stillGain2, mainsFrequency,
                    std::numeric_limits<int32_t>::max());
}

void ExposureGainSchedule::evaluate(float* outGain, TimeSpan* outExposureTime, float product, float blend) const {
  // The motion products alone bound x; timeAt holds the still schedule to its own ends.
  const float lowest = motionProducts_.front();
  float x = product == product ? std::clamp(product, lowest, std::max(lowest, motionProducts_.back())) : lowest;
  if (!std::isfinite(blend)) blend = 0.0f;
  const float tMotion = timeAt(motionTimes_, positionIn(motionProducts_, x));
  const float tStill = timeAt(stillTimes_, positionIn(stillProducts_, x));
  float exposure = tStill + (tMotion - tStill) * blend;
  float gain = x / exposure;
  // A blend far outside [0, 1] can extrapolate to a time of 0 or below, where the gain
  // has no meaning; the still schedule's time is the safe answer, as for a capped gain.
  if (!(exposure > 0.0f) || gain > gainCap_) {
    // For example, x = 4000 with times of 10 and 20 ms blended at 0.5 gives 15 ms and a gain near
    // 267; under a cap of 250 it becomes 20 ms and 200.
    exposure = tStill;
    gain = x / tStill;
  }
  // The time is not recomputed after this clamp, so at the limits time multiplied by gain can
  // differ from x.
  gain = std::clamp(gain, minGain_, maxGain_);
  if (outGain != nullptr) *outGain = gain;
  if (outExposureTime != nullptr) {
    // In single precision like the rest of the schedule: the shortest point, 0.0001 ms,
    // then comes out as one tick rather than just below it.
    const float ticks = exposure * static_cast<float>(TimeUnits::kTicksPerMillisecond);
    *outExposureTime = TimeSpan::fromTicks(saturateToInt64(static_cast<double>(ticks)));
  }
}

}  // namespace stelmar
