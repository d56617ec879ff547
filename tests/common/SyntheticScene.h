#pragma once

// A synthetic camera for the tests of gyro-driven correction: a textured far plane seen
// by a rotating camera, rendered globally or row by row (rolling shutter) into NV12, the
// matching gyroscope samples with seeded noise, and a motion estimator of its own
// (phase correlation of image patches refined by a gradient fit) to measure what a
// pipeline made of the frames.
//
// It includes nothing of the library, so the C interface tests can use it as well as
// the unit tests. Header-only; every function is inline.
//
// Conventions (the library's camera geometry):
//   - pixels are measured from the image centre, x to the right, y down; the principal
//     point is the centre, the focal length f is in pixels: K = [f 0 0; 0 f 0; 0 0 1]
//     acting on (x, y, 1);
//   - the camera's orientation R(t) maps camera directions to world directions and
//     starts as the identity at `Motion::origin`: R(t) = exp([rate] (t - origin)), the
//     rate in rad/s about the camera's x, y and z axes (x right, y down, z forward);
//     a gyroscope reads exactly `rate` (plus its noise);
//   - the far plane is the plane at infinity: the world direction d shows the texture
//     at the reference pixel K d (divided by its z), so the pixel p of an image taken
//     at time t shows the texture at K R(t) K^-1 p;
//   - a rolling-shutter frame that starts at `start` exposes row r (0 at the top) around
//     rowTime(r) = start + exposure / 2 + readout * (r + 0.5) / height, so the middle
//     row sees the instant start + exposure / 2 + readout / 2, the frame's reference
//     time (`FrameTiming::referenceTime`);
//   - times are seconds as double; the C interface wants nanoseconds (`toNanoseconds`).
//
// Interface (kept stable; other suites build on it):
//   Vec3, Mat3, rotationFromVector(v)            small 3D algebra, Rodrigues' formula
//   Motion{rate, origin}.orientation(t)          the analytic camera orientation
//   eulerPathMotion(yaw, pitch, roll)            a motion along any path of angles
//   FarPlaneTexture(seed).luma(X, Y)             procedural value noise, 0..255
//   Nv12Frame(width, height)                     luma plane and interleaved chroma (128)
//   Scene(camera, motion, seed)                  renderGlobal(t, frame) and
//                                                renderRollingShutter(timing, frame)
//   gyroSamples(motion, from, to, rateHz, noise, seed)   samples at from + k / rateHz
//   Plane / planeOf(frame)                       a float luma view for the estimator
//   phaseCorrelate(a, b, cx, cy, size)           shift of b against a around (cx, cy)
//   refineShift(a, b, cx, cy, size, start)       its sub-pixel refinement (gradient fit)
//   estimateShift(a, b, cx, cy, size)            both: what the patch grids measure
//   PatchMotion measurePatchMotion(a, b, ...)    per-patch shifts on a grid
//   RotationFit fitCameraRotation(patches, f)    global rotation + zoom + shift fit and
//                                                the RMS residual that it cannot explain
//   meanPatchShift(a, b, ...)                    the mean shift of a patch grid
//   bandRms(series, rateHz, lowHz, highHz)       the RMS of a series within a band
//   shiftStatistics(x, y, rateHz)                mean, RMS and 2-8 Hz RMS of shifts

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace synthetic {

struct Vec3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

inline Vec3 operator*(Vec3 v, double s) { return {v.x * s, v.y * s, v.z * s}; }
inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// Row-major 3x3.
struct Mat3 {
  double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

  Vec3 operator*(Vec3 v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
  }
  Mat3 operator*(const Mat3& o) const {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
    return r;
  }
  Mat3 transposed() const {
    Mat3 r;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r.m[i][j] = m[j][i];
    return r;
  }
};

// exp([v]x): the rotation by |v| radians about v.
inline Mat3 rotationFromVector(Vec3 v) {
  const double angle = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  Mat3 r;
  if (angle < 1e-15) return r;
  const double x = v.x / angle, y = v.y / angle, z = v.z / angle;
  const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
  r.m[0][0] = t * x * x + c;
  r.m[0][1] = t * x * y - s * z;
  r.m[0][2] = t * x * z + s * y;
  r.m[1][0] = t * x * y + s * z;
  r.m[1][1] = t * y * y + c;
  r.m[1][2] = t * y * z - s * x;
  r.m[2][0] = t * x * z - s * y;
  r.m[2][1] = t * y * z + s * x;
  r.m[2][2] = t * z * z + c;
  return r;
}

// A constant angular rate about a fixed axis, or, when a path is given, any orientation
// over time (the rate is then its body rate, R^T dR/dt, by central differences).
struct Motion {
  Vec3 rate;            // rad/s in the camera frame
  double origin = 0.0;  // seconds; R(origin) = identity
  std::function<Mat3(double)> path = {};

  Mat3 orientation(double t) const { return path ? path(t) : rotationFromVector(rate * (t - origin)); }
  Vec3 rateAt(double t) const {
    if (!path) return rate;
    const double h = 1e-5;
    const Mat3 rt = path(t).transposed();
    const Mat3 a = rt * path(t + h), b = rt * path(t - h);
    auto w = [&](int i, int j) { return (a.m[i][j] - b.m[i][j]) / (2 * h); };
    return {(w(2, 1) - w(1, 2)) / 2, (w(0, 2) - w(2, 0)) / 2, (w(1, 0) - w(0, 1)) / 2};
  }
};

// Yaw about y, then pitch about x, then roll about z (camera axes), each a function of
// the time in seconds: R = Ry(yaw) Rx(pitch) Rz(roll).
inline Motion eulerPathMotion(std::function<double(double)> yaw, std::function<double(double)> pitch,
                              std::function<double(double)> roll) {
  Motion m;
  m.path = [yaw, pitch, roll](double t) {
    return rotationFromVector({0, yaw(t), 0}) * rotationFromVector({pitch(t), 0, 0}) *
           rotationFromVector({0, 0, roll(t)});
  };
  return m;
}

struct Camera {
  int width = 0;
  int height = 0;
  double focal = 0.0;  // pixels
};

struct FrameTiming {
  double start = 0.0;     // the frame's timestamp, seconds
  double exposure = 0.0;  // seconds
  double readout = 0.0;   // rolling-shutter time, top row to bottom row, seconds

  double rowTime(double row, int height) const { return start + exposure / 2 + readout * (row + 0.5) / height; }
  double referenceTime() const { return start + exposure / 2 + readout / 2; }
};

inline int64_t toNanoseconds(double seconds) { return static_cast<int64_t>(std::llround(seconds * 1e9)); }

// Value noise of three octaves on a hashed lattice: no period, detail from 4 to 32
// pixels, smooth enough that bilinear resampling by the warp does not alias it.
class FarPlaneTexture {
 public:
  explicit FarPlaneTexture(uint32_t seed) : seed_(seed) {}

  double luma(double X, double Y) const {
    const double v = 0.55 * octave(X / 32.0, Y / 32.0, 0u) + 0.30 * octave(X / 11.0, Y / 11.0, 1u) +
                     0.15 * octave(X / 4.5, Y / 4.5, 2u);
    return std::clamp(128.0 + 200.0 * (v - 0.5), 0.0, 255.0);
  }

 private:
  double lattice(int64_t i, int64_t j, uint32_t octaveIndex) const {
    uint64_t h = static_cast<uint64_t>(i) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(j) * 0xC2B2AE3D27D4EB4Full ^
                 (static_cast<uint64_t>(seed_) << 32) ^ (static_cast<uint64_t>(octaveIndex) * 0x165667B19E3779F9ull);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return static_cast<double>(h >> 11) / static_cast<double>(1ull << 53);
  }
  double octave(double x, double y, uint32_t index) const {
    const double fx = std::floor(x), fy = std::floor(y);
    const auto i = static_cast<int64_t>(fx), j = static_cast<int64_t>(fy);
    const double u = smooth(x - fx), v = smooth(y - fy);
    const double a = lattice(i, j, index), b = lattice(i + 1, j, index);
    const double c = lattice(i, j + 1, index), d = lattice(i + 1, j + 1, index);
    return (a + (b - a) * u) * (1 - v) + (c + (d - c) * u) * v;
  }
  static double smooth(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

  uint32_t seed_;
};

// An NV12 image: full-resolution luma, then interleaved U V at half resolution.
struct Nv12Frame {
  Nv12Frame(int w, int h)
      : width(w), height(h), luma(static_cast<size_t>(w) * static_cast<size_t>(h), 0),
        chroma(static_cast<size_t>(w) * static_cast<size_t>((h + 1) / 2), 128) {}
  int width;
  int height;
  std::vector<uint8_t> luma;
  std::vector<uint8_t> chroma;
};

class Scene {
 public:
  Scene(Camera camera, Motion motion, uint32_t seed) : camera_(camera), motion_(motion), texture_(seed) {}

  const Camera& camera() const { return camera_; }
  const Motion& motion() const { return motion_; }
  const FarPlaneTexture& texture() const { return texture_; }

  // Every row at the one instant t.
  void renderGlobal(double t, Nv12Frame& frame) const {
    const Mat3 r = motion_.orientation(t);
    for (int row = 0; row < frame.height; ++row) renderRow(r, row, frame);
  }
  // Each row at its own instant.
  void renderRollingShutter(const FrameTiming& timing, Nv12Frame& frame) const {
    for (int row = 0; row < frame.height; ++row) {
      renderRow(motion_.orientation(timing.rowTime(row, frame.height)), row, frame);
    }
  }

 private:
  void renderRow(const Mat3& r, int row, Nv12Frame& frame) const {
    const double f = camera_.focal;
    const double y = row + 0.5 - frame.height / 2.0;
    uint8_t* out = frame.luma.data() + static_cast<size_t>(row) * static_cast<size_t>(frame.width);
    for (int col = 0; col < frame.width; ++col) {
      const double x = col + 0.5 - frame.width / 2.0;
      const Vec3 d = r * Vec3{x / f, y / f, 1.0};
      const double X = f * d.x / d.z, Y = f * d.y / d.z;
      out[col] = static_cast<uint8_t>(std::lround(texture_.luma(X, Y)));
    }
  }

  Camera camera_;
  Motion motion_;
  FarPlaneTexture texture_;
};

struct GyroSample {
  double time;  // seconds
  Vec3 rate;    // rad/s
};

// Samples at from, from + 1 / rateHz, ... up to to, each the motion's rate plus normal
// noise of the given standard deviation per axis.
inline std::vector<GyroSample> gyroSamples(const Motion& motion, double from, double to, double rateHz, double noise,
                                           uint32_t seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> normal(0.0, noise);
  std::vector<GyroSample> samples;
  for (int64_t k = 0;; ++k) {
    const double t = from + static_cast<double>(k) / rateHz;
    if (t > to + 1e-12) break;
    const Vec3 rate = motion.rateAt(t);
    samples.push_back({t, {rate.x + normal(random), rate.y + normal(random), rate.z + normal(random)}});
  }
  return samples;
}

// A float view of a luma plane.
struct Plane {
  int width = 0;
  int height = 0;
  std::vector<float> pixels;

  float at(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

inline Plane planeOf(const uint8_t* luma, int width, int height, int stride) {
  Plane p{width, height, std::vector<float>(static_cast<size_t>(width) * static_cast<size_t>(height))};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      p.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x] = luma[static_cast<size_t>(y) * stride + x];
  return p;
}
inline Plane planeOf(const Nv12Frame& frame) { return planeOf(frame.luma.data(), frame.width, frame.height, frame.width); }

namespace detail {

inline void fft(std::vector<std::complex<double>>& a, bool inverse) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double angle = 2 * M_PI / static_cast<double>(len) * (inverse ? 1 : -1);
    const std::complex<double> step(std::cos(angle), std::sin(angle));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w(1);
      for (size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
}

// Square, power-of-two size.
inline void fft2(std::vector<std::complex<double>>& a, int size, bool inverse) {
  std::vector<std::complex<double>> line(static_cast<size_t>(size));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) line[x] = a[static_cast<size_t>(y * size + x)];
    fft(line, inverse);
    for (int x = 0; x < size; ++x) a[static_cast<size_t>(y * size + x)] = line[x];
  }
  for (int x = 0; x < size; ++x) {
    for (int y = 0; y < size; ++y) line[y] = a[static_cast<size_t>(y * size + x)];
    fft(line, inverse);
    for (int y = 0; y < size; ++y) a[static_cast<size_t>(y * size + x)] = line[y];
  }
}

inline std::vector<std::complex<double>> windowedPatch(const Plane& p, int cx, int cy, int size) {
  std::vector<std::complex<double>> out(static_cast<size_t>(size * size));
  double mean = 0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) mean += p.at(cx - size / 2 + x, cy - size / 2 + y);
  mean /= size * size;
  for (int y = 0; y < size; ++y) {
    const double wy = 0.5 - 0.5 * std::cos(2 * M_PI * (y + 0.5) / size);
    for (int x = 0; x < size; ++x) {
      const double wx = 0.5 - 0.5 * std::cos(2 * M_PI * (x + 0.5) / size);
      out[static_cast<size_t>(y * size + x)] = (p.at(cx - size / 2 + x, cy - size / 2 + y) - mean) * wx * wy;
    }
  }
  return out;
}

}  // namespace detail

struct Shift {
  double dx = 0.0;
  double dy = 0.0;
  double peak = 0.0;  // normalised correlation peak, 1 for a pure shift
};

// The displacement d such that b(p + d) = a(p) for the size x size patches centred on
// (cx, cy) of both planes (size a power of two, the patch inside both planes): the
// phase-correlation peak refined through its neighbours in each axis.
// Reliable for |d| below about size / 4.
inline Shift phaseCorrelate(const Plane& a, const Plane& b, int cx, int cy, int size) {
  auto fa = detail::windowedPatch(a, cx, cy, size);
  auto fb = detail::windowedPatch(b, cx, cy, size);
  detail::fft2(fa, size, false);
  detail::fft2(fb, size, false);
  for (size_t i = 0; i < fa.size(); ++i) {
    const std::complex<double> c = fb[i] * std::conj(fa[i]);
    const double m = std::abs(c);
    fa[i] = m > 1e-12 ? c / m : 0.0;
  }
  detail::fft2(fa, size, true);
  auto value = [&](int x, int y) {
    x = (x % size + size) % size;
    y = (y % size + size) % size;
    return fa[static_cast<size_t>(y * size + x)].real();
  };
  int bx = 0, by = 0;
  double best = -1e300;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if (value(x, y) > best) {
        best = value(x, y);
        bx = x;
        by = y;
      }
  // A Gaussian through the peak and its neighbours (a parabola of the logarithms) has
  // less bias than a parabola of the values; the parabola serves where a neighbour is
  // not positive.
  auto refine = [](double l, double c, double r) {
    if (l > 0 && c > 0 && r > 0) {
      l = std::log(l);
      c = std::log(c);
      r = std::log(r);
    }
    const double d = l - 2 * c + r;
    return std::abs(d) < 1e-12 ? 0.0 : 0.5 * (l - r) / d;
  };
  Shift s;
  s.dx = (bx > size / 2 ? bx - size : bx) + refine(value(bx - 1, by), best, value(bx + 1, by));
  s.dy = (by > size / 2 ? by - size : by) + refine(value(bx, by - 1), best, value(bx, by + 1));
  s.peak = best / static_cast<double>(size * size);
  return s;
}

namespace detail {

// A square region of a plane smoothed by a Gaussian, sampled with Keys' cubic
// (a = -0.5) at any point: the smoothing takes the weight off the finest detail, whose
// apparent position a bilinear resampling shifts by a few hundredths of a pixel with
// its phase, and the cubic samples the smoothed signal with a small error of its own.
class SmoothedRegion {
 public:
  SmoothedRegion(const Plane& p, int x0, int y0, int extent, double sigma)
      : x0_(x0), y0_(y0), extent_(extent), values_(static_cast<size_t>(extent) * static_cast<size_t>(extent)) {
    const int radius = static_cast<int>(std::ceil(3.0 * sigma));
    std::vector<double> kernel(static_cast<size_t>(2 * radius + 1));
    double sum = 0.0;
    for (int i = -radius; i <= radius; ++i) sum += kernel[static_cast<size_t>(i + radius)] = std::exp(-0.5 * i * i / (sigma * sigma));
    for (double& k : kernel) k /= sum;
    auto clamped = [&p](int x, int y) {
      return static_cast<double>(p.at(std::clamp(x, 0, p.width - 1), std::clamp(y, 0, p.height - 1)));
    };
    // Rows first, over the region widened by the radius, then columns.
    const int tall = extent + 2 * radius;
    std::vector<double> rows(static_cast<size_t>(tall) * static_cast<size_t>(extent));
    for (int y = 0; y < tall; ++y)
      for (int x = 0; x < extent; ++x) {
        double v = 0.0;
        for (int i = -radius; i <= radius; ++i) v += kernel[static_cast<size_t>(i + radius)] * clamped(x0 + x + i, y0 + y - radius);
        rows[static_cast<size_t>(y * extent + x)] = v;
      }
    for (int y = 0; y < extent; ++y)
      for (int x = 0; x < extent; ++x) {
        double v = 0.0;
        for (int i = 0; i <= 2 * radius; ++i) v += kernel[static_cast<size_t>(i)] * rows[static_cast<size_t>((y + i) * extent + x)];
        values_[static_cast<size_t>(y * extent + x)] = v;
      }
  }

  // The value and its gradient at the plane's pixel position (x, y), pixel centres at
  // integers.
  void sample(double x, double y, double* value, double* gx, double* gy) const {
    const double u = x - x0_, v = y - y0_;
    const double fu = std::floor(u), fv = std::floor(v);
    const int iu = static_cast<int>(fu), iv = static_cast<int>(fv);
    double wu[4], wv[4], du[4], dv[4];
    keys(u - fu, wu, du);
    keys(v - fv, wv, dv);
    int columns[4];
    for (int i = 0; i < 4; ++i) columns[i] = std::clamp(iu - 1 + i, 0, extent_ - 1);
    double out = 0.0, outX = 0.0, outY = 0.0;
    for (int j = 0; j < 4; ++j) {
      const double* row = values_.data() + static_cast<size_t>(std::clamp(iv - 1 + j, 0, extent_ - 1)) * extent_;
      double r = 0.0, rx = 0.0;
      for (int i = 0; i < 4; ++i) {
        r += wu[i] * row[columns[i]];
        rx += du[i] * row[columns[i]];
      }
      out += wv[j] * r;
      outX += wv[j] * rx;
      outY += dv[j] * r;
    }
    *value = out;
    *gx = outX;
    *gy = outY;
  }

 private:
  // The weights of the four taps at offset t and their derivatives.
  static void keys(double t, double* w, double* d) {
    const double t2 = t * t, t3 = t2 * t;
    w[0] = -0.5 * t3 + t2 - 0.5 * t;
    w[1] = 1.5 * t3 - 2.5 * t2 + 1.0;
    w[2] = -1.5 * t3 + 2.0 * t2 + 0.5 * t;
    w[3] = 0.5 * t3 - 0.5 * t2;
    d[0] = -1.5 * t2 + 2.0 * t - 0.5;
    d[1] = 4.5 * t2 - 5.0 * t;
    d[2] = -4.5 * t2 + 4.0 * t + 0.5;
    d[3] = 1.5 * t2 - t;
  }

  int x0_;
  int y0_;
  int extent_;
  std::vector<double> values_;
};

}  // namespace detail

// Refines a shift d with b(p + d) = a(p) on the size x size patch centred on (cx, cy)
// by Gauss-Newton on the symmetric difference b(p + d / 2) - a(p - d / 2), Hann
// weighted, both planes smoothed alike (sigma 1 px): sampling both at mirrored
// fractional positions gives both the same interpolation error, which then cancels.
// A start within a pixel or two of the truth converges in a few steps.
inline Shift refineShift(const Plane& a, const Plane& b, int cx, int cy, int size, Shift start) {
  constexpr double kSigma = 1.0;
  const int margin = static_cast<int>(std::ceil(std::max(std::abs(start.dx), std::abs(start.dy)) / 2.0)) + 8;
  const int x0 = cx - size / 2 - margin, y0 = cy - size / 2 - margin, extent = size + 2 * margin;
  const detail::SmoothedRegion sa(a, x0, y0, extent, kSigma), sb(b, x0, y0, extent, kSigma);
  std::vector<double> window(static_cast<size_t>(size));
  for (int i = 0; i < size; ++i) window[static_cast<size_t>(i)] = 0.5 - 0.5 * std::cos(2 * M_PI * (i + 0.5) / size);
  Shift d = start;
  for (int iteration = 0; iteration < 20; ++iteration) {
    double hxx = 0, hxy = 0, hyy = 0, gx = 0, gy = 0;
    for (int j = 0; j < size; ++j) {
      const double y = cy - size / 2 + j;
      for (int i = 0; i < size; ++i) {
        const double x = cx - size / 2 + i;
        const double w = window[static_cast<size_t>(i)] * window[static_cast<size_t>(j)];
        const double ax = x - d.dx / 2, ay = y - d.dy / 2, bx = x + d.dx / 2, by = y + d.dy / 2;
        double va, ax1, ay1, vb, bx1, by1;
        sa.sample(ax, ay, &va, &ax1, &ay1);
        sb.sample(bx, by, &vb, &bx1, &by1);
        const double r = vb - va;
        // d/dd of the difference: the mean of both gradients, halved by the half steps.
        const double ux = 0.5 * (bx1 + ax1), uy = 0.5 * (by1 + ay1);
        hxx += w * ux * ux;
        hxy += w * ux * uy;
        hyy += w * uy * uy;
        gx += w * ux * r;
        gy += w * uy * r;
      }
    }
    const double det = hxx * hyy - hxy * hxy;
    if (!(std::abs(det) > 1e-12)) break;
    const double sx = -(hyy * gx - hxy * gy) / det, sy = -(hxx * gy - hxy * gx) / det;
    d.dx += sx;
    d.dy += sy;
    if (std::abs(sx) < 1e-5 && std::abs(sy) < 1e-5) break;
    if (std::abs(d.dx - start.dx) > 2.0 || std::abs(d.dy - start.dy) > 2.0) return start;  // diverged
  }
  return d;
}

// Phase correlation for the whole-pixel shift, refined by refineShift: on a textured
// patch good to about a hundredth of a pixel, also between bilinear resamplings.
inline Shift estimateShift(const Plane& a, const Plane& b, int cx, int cy, int size) {
  return refineShift(a, b, cx, cy, size, phaseCorrelate(a, b, cx, cy, size));
}

struct PatchShift {
  double x;  // patch centre, pixels from the image centre
  double y;
  Shift shift;
};

// Shifts of b against a on a columns x rows grid of patches spread over the central
// `coverage` fraction of the image (the rest is left out as possibly invalid border).
inline std::vector<PatchShift> measurePatchMotion(const Plane& a, const Plane& b, int columns, int rows, int size,
                                                  double coverage) {
  std::vector<PatchShift> out;
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < columns; ++i) {
      const double u = columns == 1 ? 0.5 : static_cast<double>(i) / (columns - 1);
      const double v = rows == 1 ? 0.5 : static_cast<double>(j) / (rows - 1);
      const double spanX = std::max(0.0, a.width * coverage - size), spanY = std::max(0.0, a.height * coverage - size);
      const int cx = static_cast<int>(std::lround(a.width / 2.0 + (u - 0.5) * spanX));
      const int cy = static_cast<int>(std::lround(a.height / 2.0 + (v - 0.5) * spanY));
      out.push_back({cx - a.width / 2.0, cy - a.height / 2.0, estimateShift(a, b, cx, cy, size)});
    }
  }
  return out;
}

struct RotationFit {
  double parameters[6] = {};  // small rotation (x, y, z), zoom - 1, shift x, shift y
  double residualRms = 0.0;   // pixels: what no global camera rotation and zoom explains
};

// Fits the patch shifts with the displacement field of one small global camera rotation
// about the centre (first order in the angles), a zoom and a shift, by least squares;
// the residual is the non-global part of the motion, such as rolling-shutter shear.
inline RotationFit fitCameraRotation(const std::vector<PatchShift>& patches, double focal) {
  const double f = focal;
  // Basis fields: rotation about x, y, z, zoom, shift x, shift y.
  auto basis = [f](double x, double y, int k, double* u, double* v) {
    switch (k) {
      case 0: *u = x * y / f; *v = f + y * y / f; break;
      case 1: *u = -(f + x * x / f); *v = -x * y / f; break;
      case 2: *u = -y; *v = x; break;
      case 3: *u = x; *v = y; break;
      case 4: *u = 1; *v = 0; break;
      default: *u = 0; *v = 1; break;
    }
  };
  double ata[6][7] = {};
  for (const PatchShift& p : patches) {
    double bu[6], bv[6];
    for (int k = 0; k < 6; ++k) basis(p.x, p.y, k, &bu[k], &bv[k]);
    for (int r = 0; r < 6; ++r) {
      for (int c = 0; c < 6; ++c) ata[r][c] += bu[r] * bu[c] + bv[r] * bv[c];
      ata[r][6] += bu[r] * p.shift.dx + bv[r] * p.shift.dy;
    }
  }
  for (int c = 0; c < 6; ++c) {
    int pivot = c;
    for (int r = c + 1; r < 6; ++r)
      if (std::abs(ata[r][c]) > std::abs(ata[pivot][c])) pivot = r;
    for (int k = 0; k < 7; ++k) std::swap(ata[c][k], ata[pivot][k]);
    if (std::abs(ata[c][c]) < 1e-18) continue;
    for (int r = 0; r < 6; ++r) {
      if (r == c) continue;
      const double factor = ata[r][c] / ata[c][c];
      for (int k = c; k < 7; ++k) ata[r][k] -= factor * ata[c][k];
    }
  }
  RotationFit fit;
  for (int k = 0; k < 6; ++k) fit.parameters[k] = std::abs(ata[k][k]) < 1e-18 ? 0.0 : ata[k][6] / ata[k][k];
  double sum = 0;
  for (const PatchShift& p : patches) {
    double u = 0, v = 0;
    for (int k = 0; k < 6; ++k) {
      double bu, bv;
      basis(p.x, p.y, k, &bu, &bv);
      u += fit.parameters[k] * bu;
      v += fit.parameters[k] * bv;
    }
    sum += (p.shift.dx - u) * (p.shift.dx - u) + (p.shift.dy - v) * (p.shift.dy - v);
  }
  fit.residualRms = patches.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(patches.size()));
  return fit;
}

// The mean of the shifts of b against a over a patch grid (measurePatchMotion), which
// also averages out what little each patch's estimate wanders.
inline Shift meanPatchShift(const Plane& a, const Plane& b, int columns, int rows, int size, double coverage) {
  Shift mean;
  const std::vector<PatchShift> patches = measurePatchMotion(a, b, columns, rows, size, coverage);
  for (const PatchShift& p : patches) {
    mean.dx += p.shift.dx / static_cast<double>(patches.size());
    mean.dy += p.shift.dy / static_cast<double>(patches.size());
    mean.peak += p.shift.peak / static_cast<double>(patches.size());
  }
  return mean;
}

// The RMS of the part of a series (sampled at rateHz) between lowHz and highHz, from
// its discrete Fourier transform: the jitter a stabilizer is meant to remove, apart
// from the slow intended motion and its mean.
inline double bandRms(const std::vector<double>& series, double rateHz, double lowHz, double highHz) {
  const size_t n = series.size();
  double power = 0.0;
  for (size_t bin = 1; bin < n / 2; ++bin) {
    const double hz = static_cast<double>(bin) * rateHz / static_cast<double>(n);
    if (hz < lowHz || hz > highHz) continue;
    std::complex<double> sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
      sum += series[i] * std::polar(1.0, -2.0 * M_PI * static_cast<double>(bin * i) / static_cast<double>(n));
    }
    power += 2.0 * std::norm(sum) / static_cast<double>(n * n);
  }
  return std::sqrt(power);
}


// What the stabilization tests read from a series of inter-frame shifts (px per frame):
// the mean horizontal motion, the RMS over both axes, and the RMS of both axes within
// the hand-shake band of 2 to 8 Hz.
struct ShiftStatistics {
  double meanX = 0.0;
  double rms = 0.0;
  double band = 0.0;
};

inline ShiftStatistics shiftStatistics(const std::vector<double>& x, const std::vector<double>& y, double rateHz) {
  ShiftStatistics s;
  const double n = static_cast<double>(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    s.meanX += x[i] / n;
    s.rms += (x[i] * x[i] + y[i] * y[i]) / n;
  }
  s.rms = std::sqrt(s.rms);
  s.band = std::hypot(bandRms(x, rateHz, 2.0, 8.0), bandRms(y, rateHz, 2.0, 8.0));
  return s;
}

}  // namespace synthetic
