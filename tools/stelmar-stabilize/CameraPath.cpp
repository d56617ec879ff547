#include "CameraPath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

Rotation identity() { return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

Rotation multiply(const Rotation& a, const Rotation& b) {
  Rotation r{};
  for (size_t i = 0; i < 3; ++i)
    for (size_t j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return r;
}

// exp([v]x) by Rodrigues' formula.
Rotation fromVector(double x, double y, double z) {
  const double angle = std::sqrt(x * x + y * y + z * z);
  if (angle < 1e-15) return identity();
  x /= angle;
  y /= angle;
  z /= angle;
  const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
  return {{{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
           {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
           {t * x * z - s * y, t * y * z + s * x, t * z * z + c}}};
}

Rotation turn(const std::array<double, 3>& rate, double seconds) {
  return fromVector(rate[0] * seconds, rate[1] * seconds, rate[2] * seconds);
}

}  // namespace

void GyroPath::add(const GyroSample& sample) {
  if (samples_.empty()) {
    samples_.push_back({sample, identity()});
    return;
  }
  const Entry& last = samples_.back();
  std::array<double, 3> mean{};
  for (size_t i = 0; i < 3; ++i) mean[i] = 0.5 * (last.sample.rate[i] + sample.rate[i]);
  samples_.push_back({sample, multiply(last.orientation, turn(mean, sample.time - last.sample.time))});
}

Rotation GyroPath::at(double time) const {
  if (samples_.empty() || time <= samples_.front().sample.time) return identity();
  auto after = std::upper_bound(samples_.begin(), samples_.end(), time,
                                [](double t, const Entry& e) { return t < e.sample.time; });
  const Entry& before = *(after - 1);
  std::array<double, 3> rate = before.sample.rate;
  if (after != samples_.end()) {
    // The rate at `time` on the line between the two samples, averaged with the earlier
    // one: the same trapezoid the whole steps use.
    const double share = (time - before.sample.time) / (after->sample.time - before.sample.time);
    for (size_t i = 0; i < 3; ++i) {
      rate[i] = before.sample.rate[i] + 0.5 * share * (after->sample.rate[i] - before.sample.rate[i]);
    }
  }
  return multiply(before.orientation, turn(rate, time - before.sample.time));
}

Angles relativeAngles(const Rotation& reference, const Rotation& orientation) {
  Rotation transposed{};
  for (size_t i = 0; i < 3; ++i)
    for (size_t j = 0; j < 3; ++j) transposed[i][j] = reference[j][i];
  const Rotation r = multiply(transposed, orientation);
  Angles a;
  a.pitch = std::asin(std::clamp(-r[1][2], -1.0, 1.0));
  a.yaw = std::atan2(r[0][2], r[2][2]);
  a.roll = std::atan2(r[1][0], r[1][1]);
  return a;
}

namespace {

constexpr int kBlock = 24;   // half-resolution pixels
constexpr int kSearch = 12;  // half-resolution pixels each way: 24 input pixels
constexpr int kGrid = 3;

struct Match {
  double dx = 0.0;
  double dy = 0.0;
};

// The parabola through three costs: the offset of its minimum from the middle one.
double vertex(double left, double middle, double right) {
  const double curvature = left - 2.0 * middle + right;
  return curvature > 1e-9 ? std::clamp(0.5 * (left - right) / curvature, -0.5, 0.5) : 0.0;
}

}  // namespace

std::optional<Angles> ImageMotionMeter::add(const Nv12Image& frame) {
  const int w = frame.width / 2, h = frame.height / 2;
  if (w < kBlock + 2 * kSearch + 2 || h < kBlock + 2 * kSearch + 2) return std::nullopt;
  std::vector<float> half(static_cast<size_t>(w) * static_cast<size_t>(h));
  const size_t stride = static_cast<size_t>(frame.stride);
  for (size_t y = 0; y < static_cast<size_t>(h); ++y) {
    const uint8_t* a = frame.luma() + 2 * y * stride;
    const uint8_t* b = a + stride;
    for (size_t x = 0; x < static_cast<size_t>(w); ++x) {
      half[y * static_cast<size_t>(w) + x] = 0.25f * static_cast<float>(a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1]);
    }
  }
  const bool comparable = !previous_.empty() && w == width_ && h == height_;
  std::vector<float> previous = std::move(previous_);
  previous_ = std::move(half);
  width_ = w;
  height_ = h;
  if (!comparable) return std::nullopt;
  const std::vector<float>& current = previous_;

  // Block centres over the middle 60 % of the frame, kept where the search stays inside.
  const int marginX = kBlock / 2 + kSearch + 1, marginY = kBlock / 2 + kSearch + 1;
  double sumX = 0, sumY = 0;  // the centres' mean
  double meanDx = 0, meanDy = 0, turnNumerator = 0, turnDenominator = 0;
  std::vector<std::array<double, 4>> matches;  // centre x, y and shift, input pixels
  for (int j = 0; j < kGrid; ++j) {
    for (int i = 0; i < kGrid; ++i) {
      const double u = (i + 0.5) / kGrid - 0.5, v = (j + 0.5) / kGrid - 0.5;
      const int cx = std::clamp(static_cast<int>(w / 2.0 + u * 0.6 * w), marginX, w - marginX);
      const int cy = std::clamp(static_cast<int>(h / 2.0 + v * 0.6 * h), marginY, h - marginY);
      // Costs of every shift, so the best one's neighbours are at hand for the vertex.
      std::vector<double> cost(static_cast<size_t>((2 * kSearch + 1) * (2 * kSearch + 1)));
      double best = std::numeric_limits<double>::max();
      int bestX = 0, bestY = 0;
      for (int dy = -kSearch; dy <= kSearch; ++dy) {
        for (int dx = -kSearch; dx <= kSearch; ++dx) {
          double sum = 0.0;
          for (int y = cy - kBlock / 2; y < cy + kBlock / 2; ++y) {
            const float* a = previous.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
            const float* b = current.data() + static_cast<size_t>(y + dy) * static_cast<size_t>(w) + dx;
            for (int x = cx - kBlock / 2; x < cx + kBlock / 2; ++x) sum += std::abs(a[x] - b[x]);
          }
          cost[static_cast<size_t>((dy + kSearch) * (2 * kSearch + 1) + dx + kSearch)] = sum;
          if (sum < best) {
            best = sum;
            bestX = dx;
            bestY = dy;
          }
        }
      }
      auto costAt = [&](int dx, int dy) {
        return cost[static_cast<size_t>((dy + kSearch) * (2 * kSearch + 1) + dx + kSearch)];
      };
      double fx = bestX, fy = bestY;
      if (std::abs(bestX) < kSearch) fx += vertex(costAt(bestX - 1, bestY), best, costAt(bestX + 1, bestY));
      if (std::abs(bestY) < kSearch) fy += vertex(costAt(bestX, bestY - 1), best, costAt(bestX, bestY + 1));
      matches.push_back({2.0 * (cx - w / 2.0), 2.0 * (cy - h / 2.0), 2.0 * fx, 2.0 * fy});
    }
  }
  const double n = static_cast<double>(matches.size());
  for (const auto& m : matches) {
    sumX += m[0] / n;
    sumY += m[1] / n;
    meanDx += m[2] / n;
    meanDy += m[3] / n;
  }
  // Least squares of d = t + turn * (-y, x) about the centres' mean.
  for (const auto& m : matches) {
    const double x = m[0] - sumX, y = m[1] - sumY;
    turnNumerator += -y * (m[2] - meanDx) + x * (m[3] - meanDy);
    turnDenominator += x * x + y * y;
  }
  const double turn = turnDenominator > 0.0 ? turnNumerator / turnDenominator : 0.0;
  // The shift at the image centre, where the rotation's shift is the pure turn.
  const double centreDx = meanDx + turn * sumY, centreDy = meanDy - turn * sumX;
  // A content shift d between frames is a turn of -d / f about y and +d / f about x
  // (the camera turning right moves the scene left); a content turn is the camera's
  // roll the other way.
  Angles step;
  step.yaw = -std::atan(centreDx / pixelsPerRadian_);
  step.pitch = std::atan(centreDy / pixelsPerRadian_);
  step.roll = -turn;
  return step;
}
