/*
 * Sorts each frame into still or moving from gyroscope rates and stores the verdict in the frame's
 * metadata. Each analysis fetches the samples that arrived since the last one, appends them to
 * sliding per-axis windows, and derives variance, drift and, with tripod detection on, magnitude
 * spectra from them. A low drift together with a quiet frequency band gives the still verdict,
 * which in turn lets a bias estimate be recorded and passed to the sensor. The blur vector is
 * computed apart from this, from the orientation provider and the optional lens sensor. The
 * windows, the last sample time and the bias countdown carry over between frames, so the result
 * for a frame depends on those before it.
 */
#include "stabilizer/MovementAnalyzer.h"

#include <algorithm>
#include <cmath>

#include "base/Debug.h"
#include "base/Format.h"
#include "camera/Calibration.h"
#include "geometry/FloatTransform3D.h"
#include "graph/FrameHeader.h"
#include "math/Fourier.h"
#include "sensors/OrientationProviders.h"
#include "sensors/RecordedFileSensors.h"
#include "settings/MetaSlots.h"
#include "settings/MotionSensorSettings.h"

namespace stelmar {
namespace {

float meanOf(const std::vector<float>& values) {
  if (values.empty()) return 0.0f;
  double sum = 0.0;
  for (float v : values) sum += v;
  return static_cast<float>(sum / static_cast<double>(values.size()));
}

// Population variance: the squared deviations are divided by n, not n - 1, so a single value gives
// 0.
float varianceOf(const std::vector<float>& values) {
  if (values.empty()) return 0.0f;
  const double mean = meanOf(values);
  double sum = 0.0;
  for (float v : values) sum += (v - mean) * (v - mean);
  return static_cast<float>(sum / static_cast<double>(values.size()));
}

// The list must not be empty, since an even count reads the element before the middle. It is taken
// by value because sorting reorders it. An even count averages the two middle values: {4, 1, 3, 2}
// gives 2.5.
float medianOf(std::vector<float> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : 0.5f * (values[n / 2 - 1] + values[n / 2]);
}

// Drops from the front so that the list holds at most `window` values once `incoming`
// more arrive, then appends the last (at most window) of them.
void keepWindow(std::vector<float>& list, const std::vector<float>& incoming, int32_t window) {
  // A negative window counts as 0, which leaves the list empty.
  const size_t limit = static_cast<size_t>(std::max(window, 0));
  const size_t take = std::min(incoming.size(), limit);
  const size_t total = list.size() + take;
  // With a limit of 100, 95 values held and 10 incoming, the 5 oldest go. With 150 incoming only
  // the last 100 are taken, and the inner minimum stops the erase at the 95 values that exist.
  if (total > limit) list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(std::min(total - limit, list.size())));
  list.insert(list.end(), incoming.end() - static_cast<std::ptrdiff_t>(take), incoming.end());
}

// Transforms in place and returns the first bins magnitudes; bins must not exceed the number of
// values. Real input has a mirrored spectrum, so the caller asks for the lower half only. The
// magnitudes are not divided by the sample count here; tripodProbability does that.
std::vector<float> magnitudeSpectrum(const std::vector<float>& values, size_t bins) {
  const auto n = static_cast<int32_t>(values.size());
  std::vector<FloatComplex> data(values.size());
  for (size_t i = 0; i < values.size(); ++i) data[i] = {values[i], 0.0f};
  std::vector<FloatComplex> scratch(static_cast<size_t>(fourierScratchNeeded(n)));
  fastFourierTransform(data.data(), 0, n, scratch.data(), 0, data.data(), 0);
  std::vector<float> magnitudes(bins);
  for (size_t i = 0; i < bins; ++i) {
    magnitudes[i] = std::sqrt(data[i].real * data[i].real + data[i].imaginary * data[i].imaginary);
  }
  return magnitudes;
}

}  // namespace

std::unique_ptr<MovementAnalyzer> MovementAnalyzer::create(MotionSensorSettings& sensors,
                                                           const Calibration* calibration, bool blurVectorEnabled,
                                                           bool tripodDetection) {
  auto* provider = dynamic_cast<GyroOrientationProvider*>(sensors.getRotationProvider());
  if (provider == nullptr) return nullptr;
  const float threshold = calibration != nullptr && calibration->hasHandshakeThreshold()
                              ? calibration->handshakeThreshold()
                              : kDefaultHandshakeThreshold;
  // The provider and its own sensor are passed together, so the rates and the orientations used
  // for the blur vector come from the same gyroscope. The lens cast may give null, in which case
  // blurVector leaves out the translation.
  return std::make_unique<MovementAnalyzer>(provider, &provider->sensor(),
                                            dynamic_cast<LensPositionSensor*>(sensors.getLensPositionSensor()),
                                            threshold, kGraphWindow, blurVectorEnabled, tripodDetection);
}

std::unique_ptr<MovementAnalyzer> MovementAnalyzer::createForAeblur(AngularVelocitySensor* gyroSensor,
                                                                    float handshakeThreshold, TimeSpan window,
                                                                    bool tripodDetection) {
  return std::make_unique<MovementAnalyzer>(nullptr, gyroSensor, nullptr, handshakeThreshold, window, false,
                                            tripodDetection);
}

MovementAnalyzer::MovementAnalyzer(RelativeOrientationProvider* provider, AngularVelocitySensor* gyroSensor,
                                   LensPositionSensor* lensPositionSensor, float handshakeThreshold,
                                   TimeSpan window, bool blurVectorEnabled, bool tripodDetection)
    : gyroSensor_(gyroSensor),
      rotationProvider_(provider),
      lensPositionSensor_(lensPositionSensor),
      handshakeThreshold_(handshakeThreshold),
      blurVectorEnabled_(blurVectorEnabled),
      tripodDetection_(tripodDetection) {
  // Without a gyroscope the windows stay at 0 and analyze returns default scores before it touches
  // them.
  if (gyroSensor_ == nullptr) return;
  samplingInterval_ = gyroSensor_->samplingInterval();
  analysisInterval_ = samplingInterval_;
  const int64_t interval = samplingInterval_.ticks();
  if (interval <= 0) {
    // The sensors refuse such an interval when they are made; a kind that does not
    // must still not make every window size a division by zero.
    Debug::print(format("MovementAnalyzer: gyroscope sampling interval of %lld ticks, movement analysis is off",
                        static_cast<long long>(interval)),
                 4);
    // A null sensor is what analyze tests for, so this switches off the blur vector along with the
    // classification.
    gyroSensor_ = nullptr;
    return;
  }
  // The window length in samples: one second at a 5 ms interval gives 200. The division stays in
  // 64 bits and the result is capped before it is narrowed to 32 bits.
  const int64_t xy = std::max<int64_t>(window.ticks() / interval, 0);
  const int64_t z = xy;
  if (xy > kMaximumWindow || z > kMaximumWindow) {
    Debug::print(format("MovementAnalyzer: too large window size (xy=%lld, z=%lld, max=%d)",
                        static_cast<long long>(xy), static_cast<long long>(z), static_cast<int>(kMaximumWindow)),
                 4);
  }
  xyWindow_ = static_cast<int32_t>(std::min(xy, kMaximumWindow));
  zWindow_ = static_cast<int32_t>(std::min(z, kMaximumWindow));
  xRates_.reserve(static_cast<size_t>(xyWindow_));
  yRates_.reserve(static_cast<size_t>(xyWindow_));
  zRates_.reserve(static_cast<size_t>(zWindow_));
  // Has to follow the window size, which biasRestart reads.
  biasCountdown_ = biasRestart();
}

// The number of analyses between two bias samples. At a 5 ms interval a 30 ms block holds 6
// samples, so a window of 200 gives 200 / 6, cut to 33. With a frame about every 30 ms that is
// roughly the time in which the window is refilled, so successive bias samples rest on mostly
// different data.
int32_t MovementAnalyzer::biasRestart() const {
  const float blocks = static_cast<float>(kBiasBlock.ticks()) / static_cast<float>(samplingInterval_.ticks());
  // Below one bias block per sample the quotient only grows; the window bounds it.
  return static_cast<int32_t>(static_cast<float>(xyWindow_) / blocks);
}

// The last sample time and the bias countdown are left as they are.
void MovementAnalyzer::reset() {
  xRates_.clear();
  yRates_.clear();
  zRates_.clear();
  biasSamples_.clear();
}

// All three axes receive the same number of values and have equal windows, so the lists keep one
// common length, which spectra requires.
void MovementAnalyzer::appendSamples(const std::vector<float>& x, const std::vector<float>& y,
                                     const std::vector<float>& z) {
  keepWindow(xRates_, x, xyWindow_);
  keepWindow(yRates_, y, xyWindow_);
  keepWindow(zRates_, z, zWindow_);
}

// Each output time is located between two input values in whole ticks and only the fraction is a
// float, so rounding does not build up along the list. Values 0, 10, 20 at 4 ms resampled to 6 ms
// span 8 ms and give two results: 0 at 0 ms and, halfway between the second and third value, 15 at
// 6 ms. Empty input or a spacing that is not positive gives an empty list.
std::vector<float> MovementAnalyzer::resample(const std::vector<float>& values, TimeSpan from, TimeSpan to) {
  if (values.empty() || from.ticks() <= 0 || to.ticks() <= 0) return {};
  const int64_t span = static_cast<int64_t>(values.size() - 1) * from.ticks();
  const auto count = static_cast<size_t>(span / to.ticks() + 1);
  std::vector<float> out(count);
  for (size_t k = 0; k < count; ++k) {
    const int64_t t = static_cast<int64_t>(k) * to.ticks();
    const auto j = static_cast<size_t>(t / from.ticks());
    // A time that falls exactly on the last value has no right neighbour to interpolate with.
    if (j + 1 >= values.size()) {
      out[k] = values.back();
      continue;
    }
    const float fraction = static_cast<float>(t - static_cast<int64_t>(j) * from.ticks()) /
                           static_cast<float>(from.ticks());
    out[k] = values[j] + (values[j + 1] - values[j]) * fraction;
  }
  return out;
}

std::unique_ptr<MotionSpectra> MovementAnalyzer::spectra(TimeSpan interval, const std::vector<float>& x,
                                                         const std::vector<float>& y, const std::vector<float>& z) {
  auto result = std::make_unique<MotionSpectra>();
  const size_t n = x.size();
  // Fewer than two samples or lists of unequal length give empty spectra, not an error.
  if (n < 2 || interval.ticks() <= 0 || y.size() != n || z.size() != n) return result;
  const size_t m = n / 2;
  // The sampling rate divided by the count: 200 samples at 5 ms are 200 Hz / 200, so bins lie 1 Hz
  // apart and the 100 kept ones run from 0 to 99 Hz.
  const float binWidth = static_cast<float>(TimeUnits::kTicksPerSecond) / static_cast<float>(interval.ticks()) /
                         static_cast<float>(n);
  result->frequencies.resize(m);
  for (size_t i = 0; i < m; ++i) result->frequencies[i] = binWidth * static_cast<float>(i);
  result->x = magnitudeSpectrum(x, m);
  result->y = magnitudeSpectrum(y, m);
  result->z = magnitudeSpectrum(z, m);
  return result;
}

// The band's magnitudes are summed per axis, divided by n to make them independent of the window
// length, and only then joined into one vector length. With n = 200, sums of (1.2, 0, 1.6) give 2
// / 200 = 0.01, above the default threshold of 0.005, so the result is 0. Both band limits are
// inclusive, and n must be the length of the lists the spectra were made from.
float MovementAnalyzer::tripodProbability(const MotionSpectra& spectra, float drift, size_t n) const {
  if (drift > kMaximumDrift || n == 0) return 0.0f;
  FloatVector3D band = FloatVector3D::zero();
  for (size_t i = 0; i < spectra.frequencies.size(); ++i) {
    const float f = spectra.frequencies[i];
    if (f >= kBandLow && f <= kBandHigh) band = band + FloatVector3D{spectra.x[i], spectra.y[i], spectra.z[i]};
  }
  band = band / static_cast<float>(n);
  const float length = std::sqrt(band.x * band.x + band.y * band.y + band.z * band.z);
  return length > handshakeThreshold_ ? 0.0f : 1.0f;
}

void MovementAnalyzer::calibrateBias(MotionClass c) {
  // Once as many bias samples as the window size are held, the bias is no longer updated until a
  // reset clears them.
  if (biasSamples_.size() >= static_cast<size_t>(xyWindow_)) return;
  // Counts down on every call whatever the class, then waits at 0, so the first still verdict
  // after that records a sample at once.
  biasCountdown_ = std::max(biasCountdown_ - 1, 0);
  if (c != MotionClass::tripod || biasCountdown_ != 0) return;
  biasSamples_.push_back({meanOf(xRates_), meanOf(yRates_), meanOf(zRates_)});
  std::vector<float> x, y, z;
  for (const FloatVector3D& b : biasSamples_) {
    x.push_back(b.x);
    y.push_back(b.y);
    z.push_back(b.z);
  }
  // The median of all window means, taken per axis, keeps a single disturbed window from pulling
  // the bias away.
  gyroSensor_->setBias({medianOf(x), medianOf(y), medianOf(z)});
  biasCountdown_ = biasRestart();
}

// Needs a rotation provider; analyze checks for one before calling. With a 20 ms readout and a 10
// ms exposure it compares the poses 10 ms and 20 ms after the frame time, then projects the image
// centre through the difference, so the projected point is itself the displacement.
FloatVector2D MovementAnalyzer::blurVector(DateTime time, TimeSpan rollingShutterTime, TimeSpan exposureTime,
                                           float focalLength) {
  const DateTime middle = time + TimeSpan::divide(rollingShutterTime, 2);
  const DateTime end = middle + exposureTime;
  const Quaternion q = rotationProvider_->getRelativeOrientation(middle, end);
  FloatVector3D d = FloatVector3D::zero();
  if (lensPositionSensor_ != nullptr) d = lensPositionSensor_->positionAt(middle) - lensPositionSensor_->positionAt(end);
  const FloatTransform3D m = FloatTransform3D::createTranslation(d) * Quaternion::toFloatTransform3D(q);
  const FloatPoint2D p = FloatTransform3D::projectPoint2D(m, {0.0f, 0.0f}, focalLength);
  return {p.x, p.y};
}

std::unique_ptr<MotionClassScores> MovementAnalyzer::analyze(DateTime time, TimeSpan rollingShutterTime,
                                                             TimeSpan exposureTime, float focalLength,
                                                             FloatVector2D frameSize) {
  auto scores = std::make_unique<MotionClassScores>();
  if (gyroSensor_ == nullptr) return scores;

  // Starting one tick after the last accepted sample keeps it from being counted twice. The first
  // analysis has no such sample and reaches back half a second before the frame.
  const DateTime start = lastSampleTime_.ticks() > 0
                             ? lastSampleTime_ + TimeSpan::fromTicks(1)
                             : DateTime::subtractSaturated(time, TimeSpan::fromTicks(TimeUnits::kTicksPerSecond / 2));
  TimeSpan span = (time - start) + rollingShutterTime;
  // For a file sensor the range also covers the exposure and one further sampling interval after
  // the readout.
  if (dynamic_cast<GyroFileSensor*>(gyroSensor_) != nullptr) span = span + exposureTime + samplingInterval_;
  // Negative when the samples already taken reach past this frame. Nothing is fetched then and the
  // class scores keep their defaults, but the blur vector is still computed.
  if (span.ticks() >= 0) {
    const std::unique_ptr<AngularVelocityMeasurements> set = gyroSensor_->fetchMeasurements(start, span);
    std::vector<float> x, y, z;
    DateTime newest = lastSampleTime_;
    for (const AngularVelocityMeasurement& s : set->samples()) {
      const FloatVector3D v = s.vector();
      // A rate that is not a number would poison every mean, and the bias with them.
      if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) continue;
      x.push_back(v.x);
      y.push_back(v.y);
      z.push_back(v.z);
      newest = s.timestamp();
    }
    // Without a usable sample the windows and the last sample time stay unchanged, and the next
    // analysis asks again from the same start.
    if (!x.empty()) {
      appendSamples(x, y, z);
      lastSampleTime_ = newest;

      // Only sensors more than 0.2 ms faster than the 6 ms target are resampled: 5 ms is, 5.9 ms
      // and 10 ms are not.
      const bool resampled = samplingInterval_.ticks() + 2 * TimeUnits::kTicksPerMillisecond / 10 <
                             kResamplingInterval.ticks();
      analysisInterval_ = resampled ? kResamplingInterval : samplingInterval_;
      // Variance and drift use the rates as sampled; resampling affects only the spectra. The
      // variance reported is that of the worst axis.
      const float variance = std::max({varianceOf(xRates_), varianceOf(yRates_), varianceOf(zRates_)});
      const float mx = meanOf(xRates_), my = meanOf(yRates_), mz = meanOf(zRates_);
      const float drift = std::sqrt(mx * mx + my * my + mz * mz);

      // With tripod detection off the class stays moving, so calibrateBias never records a sample.
      MotionClass c = MotionClass::moving;
      if (tripodDetection_) {
        std::unique_ptr<MotionSpectra> s;
        size_t n = 0;
        if (resampled) {
          const std::vector<float> rx = resample(xRates_, samplingInterval_, kResamplingInterval);
          const std::vector<float> ry = resample(yRates_, samplingInterval_, kResamplingInterval);
          const std::vector<float> rz = resample(zRates_, samplingInterval_, kResamplingInterval);
          n = rx.size();
          s = spectra(analysisInterval_, rx, ry, rz);
        } else {
          n = xRates_.size();
          s = spectra(analysisInterval_, xRates_, yRates_, zRates_);
        }
        if (tripodProbability(*s, drift, n) > 0.5f) c = MotionClass::tripod;
        scores->setSpectra(std::move(s));
      }
      scores->set(c, 1.0f);
      calibrateBias(scores->argmax());
      scores->variance = variance;
      scores->drift = drift;
    }
  }

  if (blurVectorEnabled_ && rotationProvider_ != nullptr && frameSize.x > 0.0f) {
    const FloatVector2D v = blurVector(time, rollingShutterTime, exposureTime, focalLength);
    // Both components are divided by the width, which keeps the vector's direction; dividing y by
    // the height would skew it.
    scores->blurVector = {v.x / frameSize.x, v.y / frameSize.x};
  }
  return scores;
}

Frame MovementAnalyzer::apply(Frame frame) {
  const FrameHeader* header = frame.getHeader();
  // The slot must already exist in the table; a frame without it passes through and no samples are
  // fetched for it.
  if (header == nullptr || frame.getMeta() == nullptr || frame.getMeta()->count() <= MetaSlots::motionClassScores) {
    return frame;
  }
  std::unique_ptr<MotionClassScores> scores =
      analyze(header->getTimestamp(), header->getRollingShutterTime(), header->getExposureTime(),
              header->getFocalLength(), frame.getSize());
  return frame.setMetaEntry(MetaSlots::motionClassScores, static_cast<MetaValue*>(scores.release()));
}

}  // namespace stelmar
