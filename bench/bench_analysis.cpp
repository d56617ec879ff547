// Image motion beside OpenCV at one thread, on the same inputs in the same run: the
// pyramid of a 1920 x 1080 luma plane, corners in the follower's cells, the segment test
// (FAST, threshold 50) and the histogram corners on whole frames, the 5-tap halving
// beside pyrDown, the pyramidal Lucas-Kanade step for 35 and 500 points (with the
// tracking error of both on a texture shifted by known sub-pixel amounts), RANSAC
// similarity on 35 pairs with 30% outliers, and the whole analysis of a frame. Inputs
// and outputs are allocated outside the loops. Before the runs it prints whether both
// segment tests find the same corners and where the halvings' bytes differ.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "analysis/DownsampleGaussian5Tap.h"
#include "analysis/FeatureHistory.h"
#include "analysis/Follower.h"
#include "analysis/LucasKanade.h"
#include "analysis/PointGenerator.h"
#include "analysis/PyramidImage.h"
#include "analysis/PyramidResample.h"
#include "analysis/Ransac.h"
#include "analysis/SegmentTest.h"
#include "base/Exception.h"
#include "camera/CameraWarp.h"
#include "gpu/OpenGLContext.h"
#include "settings/Settings.h"

#if STELMAR_BENCH_OPENCV
#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>
#endif

namespace stelmar {
namespace {

// Plane waves of periods 9 to 40 pixels, moved by (dx, dy): exact sub-pixel shifts.
Ref<RasterMonochrome> texture(int32_t width, int32_t height, float dx, float dy) {
  // The stride equals the width, so rows follow each other without padding.
  Ref<RasterMonochrome> image = RasterMonochrome::newWithStride(width, height, width);
  // The fixed seed gives the same six waves on every call. Two calls with different shifts
  // therefore show one pattern moved by a known amount, which the accuracy report relies on as its
  // ground truth.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> angle(0.0, 6.283185307179586);
  std::uniform_real_distribution<double> period(9.0, 40.0);
  double kx[6], ky[6], phase[6];
  for (int32_t i = 0; i < 6; ++i) {
    const double a = angle(random);
    // Wave number in radians per pixel along the direction a; its x and y parts follow.
    const double k = 6.283185307179586 / period(random);
    kx[i] = k * std::cos(a);
    ky[i] = k * std::sin(a);
    phase[i] = angle(random);
  }
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      double v = 0.0;
      // Subtracting the shift moves the pattern towards positive x and y: what is at (x, y) in the
      // unshifted image appears at (x + dx, y + dy).
      for (int32_t i = 0; i < 6; ++i) v += std::sin(kx[i] * (x - dx) + ky[i] * (y - dy) + phase[i]);
      // Six waves of amplitude 20 keep the value within 128 - 120 = 8 and 128 + 120 = 248, so the
      // clamp does not cut the waves and rounding to whole grey levels is the one distortion of
      // the shifted pattern.
      image->row(y)[x] = static_cast<uint8_t>(std::lround(std::clamp(128.0 + 20.0 * v, 0.0, 255.0)));
    }
  }
  return image;
}

// The texture under 400 flat rectangles of random grey levels: corners of every angle and
// contrast for the segment test, and smooth areas it must reject.
Ref<RasterMonochrome> cornerScene(int32_t width, int32_t height) {
  Ref<RasterMonochrome> image = texture(width, height, 0.0f, 0.0f);
  // A fixed seed, so repeated calls with one size draw the same scene. The standard leaves the
  // algorithm of the integer distributions to the library, so corner counts may differ between
  // standard libraries.
  std::mt19937 random(9);
  std::uniform_int_distribution<int32_t> x(0, width - 1);
  std::uniform_int_distribution<int32_t> y(0, height - 1);
  std::uniform_int_distribution<int32_t> side(4, 60);
  std::uniform_int_distribution<int32_t> level(0, 255);
  for (int32_t i = 0; i < 400; ++i) {
    const int32_t left = x(random);
    const int32_t top = y(random);
    const int32_t w = side(random);
    const int32_t h = side(random);
    const auto value = static_cast<uint8_t>(level(random));
    // Left and top are always inside the image, so clipping is needed only at the right and
    // bottom. Later rectangles paint over earlier ones.
    for (int32_t r = top; r < std::min(top + h, height); ++r) {
      for (int32_t c = left; c < std::min(left + w, width); ++c) image->row(r)[c] = value;
    }
  }
  return image;
}

// 1920 gives the full 1920 x 1080 frame; every other width gives 480 rows, which suits the 768 x
// 480 analysis size.
int32_t heightFor(int64_t width) { return width == 1920 ? 1080 : 480; }

// The argument 3 is the coarsest level's index, so there are four levels: 768 x 480 goes down to
// 96 x 60.
Ref<RasterPyramidImage> pyramidOf(const Ref<RasterMonochrome>& image) {
  return RasterPyramidGenerator(image->width(), image->height(), 3).generateFrom(*image);
}

// Points in a 768 x 480 image, at least 100 pixels from the sides and 80 from top and bottom. At
// level 3, an eighth of the size, that still leaves 12.5 and 10 pixels, enough for a 9 x 9 window
// and a shift of a few pixels. The seed is fixed, so both trackers get the same points.
std::vector<FloatPoint2D> points(int32_t count) {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> x(100.0f, 668.0f);
  std::uniform_real_distribution<float> y(80.0f, 400.0f);
  std::vector<FloatPoint2D> result;
  // Braces evaluate left to right, so x is always drawn before y; a call with parentheses would
  // not promise that order.
  for (int32_t i = 0; i < count; ++i) result.push_back({x(random), y(random)});
  return result;
}

// Our tracking step over whole pyramids, the way the follower runs it.
void trackOurs(RasterPyramidImage& a, RasterPyramidImage& b, const std::vector<FloatPoint2D>& at,
               std::vector<Feature>& features, std::vector<int32_t>& status) {
  features.resize(at.size());
  // 1 means the point is still tracked; reportAccuracy counts other values as lost.
  status.assign(at.size(), 1);
  for (size_t i = 0; i < at.size(); ++i) {
    Feature& f = features[i];
    // The vector is reused between iterations, so the previous run's state must be cleared.
    f = Feature{};
    f.previousPosition = at[i];
    // Starts one step coarser than level 3, whose scale is 1/8. One doubling for each of the four
    // levels brings the position back to full size: x = 320 starts as 20 and becomes 40, 80, 160
    // and 320.
    f.position = FloatPoint2D{at[i].x / 16.0f, at[i].y / 16.0f};
  }
  LucasKanadeParameters parameters;
  // Coarse to fine: the positions found at one level are the starting guess for the next, so the
  // order cannot be reversed.
  for (int32_t level = 3; level >= 0; --level) {
    const RasterMonochrome& p = *a.raster(level);
    const RasterMonochrome& c = *b.raster(level);
    trackFeaturesPyramidalLK(features.data(), status.data(), static_cast<int32_t>(at.size()), parameters, level,
                             LumaLevel{p.data(), p.width(), p.height(), p.stride()},
                             LumaLevel{c.data(), c.width(), c.height(), c.stride()});
  }
}

// Members are initialised in the order declared, so the images must stay above the pyramids built
// from them. The second image is the first moved by (2.3, -1.7). The plain images are kept because
// the OpenCV benchmark builds its own pyramids from them.
struct LkInput {
  Ref<RasterMonochrome> a = texture(768, 480, 0.0f, 0.0f);
  Ref<RasterMonochrome> b = texture(768, 480, 2.3f, -1.7f);
  Ref<RasterPyramidImage> pa = pyramidOf(a);
  Ref<RasterPyramidImage> pb = pyramidOf(b);
};

// Built on first use and then shared by the Lucas-Kanade benchmarks of both libraries, so they
// track the same images. Users must only read it.
LkInput& lkInput() {
  static LkInput input;
  return input;
}

// Resetting the features is part of trackOurs and so of the time. The vectors live outside the
// loop and keep their memory after the first iteration.
void BM_LucasKanade_Stelmar(benchmark::State& state) {
  LkInput& in = lkInput();
  const std::vector<FloatPoint2D> at = points(static_cast<int32_t>(state.range(0)));
  std::vector<Feature> features;
  std::vector<int32_t> status;
  for (auto _ : state) {
    trackOurs(*in.pa, *in.pb, at, features, status);
    benchmark::DoNotOptimize(features.data());
  }
  state.counters["points"] = static_cast<double>(at.size());
}
BENCHMARK(BM_LucasKanade_Stelmar)->Arg(35)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_Pyramid1080_Stelmar(benchmark::State& state) {
  Ref<RasterMonochrome> full = texture(1920, 1080, 0.0f, 0.0f);
  std::vector<Ref<RasterMonochrome>> levels;
  for (const IntVector2D size : pyramidLevelSizes(IntVector2D{768, 480}, 3)) {
    levels.push_back(RasterMonochrome::create(size.x, size.y));
  }
  for (auto _ : state) {
    // Every iteration starts again from the full frame. The first step shrinks it by 2.5 across
    // and 2.25 down to 768 x 480, and the later ones halve.
    const RasterMonochrome* from = full.get();
    for (Ref<RasterMonochrome>& level : levels) {
      resampleLuma(LumaLevel{from->data(), from->width(), from->height(), from->stride()},
                   LumaTarget{level->data(), level->width(), level->height(), level->stride()});
      // Each level is made from the one just written, so the list has to run from the largest size
      // to the smallest.
      from = level.get();
    }
    benchmark::DoNotOptimize(levels.back()->data());
  }
}
BENCHMARK(BM_Pyramid1080_Stelmar)->Unit(benchmark::kMicrosecond);

// The same pyramid on the GPU (llvmpipe here) from an uploaded luma, with the read-back
// of every level: what the tracker of a GPU frame waits for. Wall time, since the GPU
// work runs on the driver's threads.
void BM_Pyramid1080Gpu_Stelmar(benchmark::State& state) {
  std::unique_ptr<OpenGLContext> context;
  try {
    context = OpenGLContext::create(nullptr);
  } catch (const Exception& e) {
    // Without a usable OpenGL context the benchmark is reported as skipped. The return is needed
    // because the code below dereferences the context.
    state.SkipWithError(e.what());
    return;
  }
  Ref<Image> luma = context->createImage(texture(1920, 1080, 0.0f, 0.0f).get());
  CompositePyramidGenerator generator(768, 480, 3);
  for (auto _ : state) {
    Ref<PyramidImage> pyramid = generator.generate(luma.get(), context.get());
    for (int32_t i = 0; i <= 3; ++i) benchmark::DoNotOptimize(pyramid->getLevel(i));
  }
  // The image goes first, while the context that created it still exists.
  luma.reset();
  context.reset();
}
BENCHMARK(BM_Pyramid1080Gpu_Stelmar)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The follower's five cells on 768 x 480, one quadrant each, 4 points.
std::vector<IntBox2D> followerQuadrants() {
  // Values are left, top, width and height. A box is about a tenth of the frame each way, and the
  // columns start 153 pixels apart, at 229, 382 and 535. The farthest edges, 611 and 336, lie
  // inside 768 x 480, which the OpenCV benchmark needs to cut its regions.
  return {IntBox2D::createFromValues(382, 191, 76, 48), IntBox2D::createFromValues(229, 96, 76, 48),
          IntBox2D::createFromValues(535, 96, 76, 48), IntBox2D::createFromValues(229, 288, 76, 48),
          IntBox2D::createFromValues(535, 288, 76, 48)};
}

// One iteration visits the five boxes and asks for 4 points in each, so at most 20 are wanted per
// frame. The generator is kept between iterations.
void BM_Corners_Stelmar(benchmark::State& state) {
  Ref<RasterMonochrome> image = texture(768, 480, 0.0f, 0.0f);
  CornerPointGenerator generator;
  const std::vector<IntBox2D> boxes = followerQuadrants();
  for (auto _ : state) {
    for (const IntBox2D& box : boxes) benchmark::DoNotOptimize(generator.generate(image.get(), 4, box).count());
  }
}
BENCHMARK(BM_Corners_Stelmar)->Unit(benchmark::kMicrosecond);

// The segment test's rows over the whole frame (3 pixels in from every edge), with the
// response of every corner.
void BM_SegmentTest_Stelmar(benchmark::State& state) {
  const auto width = static_cast<int32_t>(state.range(0));
  Ref<RasterMonochrome> image = cornerScene(width, heightFor(width));
  // The test reads kReach pixels to each side, so that many columns are left out at both ends:
  // with a reach of 3, 1920 gives 1914. One entry per tested pixel is enough for the output
  // arrays, even if every pixel were a corner.
  const int32_t inner = width - 2 * segment_test::kReach;
  std::vector<int32_t> columns(static_cast<size_t>(inner));
  std::vector<int32_t> responses(static_cast<size_t>(inner));
  int64_t corners = 0;
  for (auto _ : state) {
    // Reset in each iteration, so the counter shows the corners of one frame and not a sum that
    // grows with the iteration count.
    corners = 0;
    for (int32_t y = segment_test::kReach; y < image->height() - segment_test::kReach; ++y) {
      // The pointer is to the first testable pixel, so the reported columns count from there and
      // not from the image edge; reportAgreement adds kReach back. The stride lets the test reach
      // the rows above and below, hence the loop's bounds.
      corners += segmentTestRow(image->row(y) + segment_test::kReach, image->stride(), inner, columns.data(),
                                responses.data());
    }
    benchmark::DoNotOptimize(responses.data());
  }
  state.counters["corners"] = static_cast<double>(corners);
  state.SetLabel(activeSegmentTest());
}
BENCHMARK(BM_SegmentTest_Stelmar)->Arg(768)->Arg(1920)->Unit(benchmark::kMicrosecond);

// The histogram corner generator over the whole frame: the segment test and the 4 best
// corners at least 3 pixels apart.
void BM_HistogramCorners_Stelmar(benchmark::State& state) {
  const auto width = static_cast<int32_t>(state.range(0));
  Ref<RasterMonochrome> image = cornerScene(width, heightFor(width));
  HistogramCornerPointGenerator generator;
  // The box is the whole image here, where the follower would pass a small cell.
  const IntBox2D box = IntBox2D::createFromValues(0, 0, image->width(), image->height());
  for (auto _ : state) benchmark::DoNotOptimize(generator.generate(image.get(), 4, box).count());
}
BENCHMARK(BM_HistogramCorners_Stelmar)->Arg(768)->Arg(1920)->Unit(benchmark::kMicrosecond);

void BM_Downsample5Tap_Stelmar(benchmark::State& state) {
  const auto width = static_cast<int32_t>(state.range(0));
  Ref<RasterMonochrome> image = cornerScene(width, static_cast<int32_t>(state.range(1)));
  // Odd sizes round up: 641 x 481 gives 321 x 241, so the last source column and row still have a
  // target pixel. pyrDown is given the same size.
  Ref<RasterMonochrome> half = RasterMonochrome::create((image->width() + 1) / 2, (image->height() + 1) / 2);
  const LumaLevel source{image->data(), image->width(), image->height(), image->stride()};
  const LumaTarget target{half->data(), half->width(), half->height(), half->stride()};
  for (auto _ : state) {
    downsampleGaussian5Tap(source, target);
    benchmark::DoNotOptimize(half->data());
  }
  state.SetLabel(activeDownsampleGaussian5Tap());
}
BENCHMARK(BM_Downsample5Tap_Stelmar)->Args({1920, 1080})->Args({641, 481})->Unit(benchmark::kMicrosecond);

// 35 point pairs for the RANSAC benchmarks. Inliers are turned by 0.01 radians, scaled by 1.01,
// moved by (3, -2) and given noise of 0.2 pixels standard deviation. The seed is fixed, so both
// libraries fit the same data.
struct PairInput {
  std::vector<FloatPoint2D> p;
  std::vector<FloatPoint2D> q;
  PairInput() {
    std::mt19937 random(4);
    std::uniform_real_distribution<float> x(-300.0f, 300.0f);
    std::normal_distribution<float> noise(0.0f, 0.2f);
    // Scale and rotation are combined in c and s, so the matrix is (c, -s; s, c).
    const float c = std::cos(0.01f) * 1.01f;
    const float s = std::sin(0.01f) * 1.01f;
    for (int32_t i = 0; i < 35; ++i) {
      const FloatPoint2D a{x(random), x(random) * 0.6f};
      p.push_back(a);
      // Makes the first three of every ten pairs outliers: indices 0 to 2, 10 to 12, 20 to 22 and
      // 30 to 32, which is 12 of the 35. Their targets are random and unrelated to the source
      // point.
      if (i % 10 < 3) {
        q.push_back({x(random), x(random)});
      } else {
        q.push_back({c * a.x - s * a.y + 3.0f + noise(random), s * a.x + c * a.y - 2.0f + noise(random)});
      }
    }
  }
};

void BM_RansacSimilarity35_Stelmar(benchmark::State& state) {
  PairInput in;
  // 110 and 0.99 are also the iteration limit and the confidence passed to estimateAffinePartial2D
  // in the OpenCV benchmark.
  Ransac ransac(std::make_unique<Similarity2D>(), 110, 0.99f, 11);
  for (auto _ : state) benchmark::DoNotOptimize(ransac.run(35, in.p.data(), in.q.data(), 1500.0f).count);
}
BENCHMARK(BM_RansacSimilarity35_Stelmar)->Unit(benchmark::kMicrosecond);

// Pyramid, tracking of a full follower and estimation for one frame of a 1080p stream.
void BM_FrameAnalysis_Stelmar(benchmark::State& state) {
  std::vector<Ref<RasterMonochrome>> frames;
  // Frames are drawn in advance because computing the waves would swamp the timing. Neighbours
  // differ by (1.3, 0.4) pixels; the step from the eighth frame back to the first is a jump of
  // (-9.1, -2.8), so one transition in eight is much larger than the rest.
  for (int32_t i = 0; i < 8; ++i) frames.push_back(texture(1920, 1080, 1.3f * static_cast<float>(i), 0.4f * i));
  Settings settings;
  // The follower takes over its three parts but gets only a pointer to the settings, which must
  // therefore be declared first and outlive it.
  Follower follower(std::make_unique<TrackedFeatureHistory>(false), std::make_unique<Estimation>(false, 1, 3),
                    std::make_unique<CornerPointGenerator>(), &settings);
  RasterPyramidGenerator generator(768, 480, 3);
  CameraWarp warp;
  // Fill the cells first: a steady state of about 35 features.
  for (int32_t i = 0; i < 40; ++i) {
    follower.track(generator.generateFrom(*frames[static_cast<size_t>(i % 8)]), FloatTransform2D::identity(), 1500.0f,
                   2200.0f, warp);
  }
  // The 40 warm-up calls end on frame 39 % 8 = 7, so starting at 0 continues the cycle without a
  // break.
  int32_t i = 0;
  for (auto _ : state) {
    // The pyramid is built inside the loop, because its cost belongs to the analysis of a frame.
    Ref<PyramidImage> pyramid = generator.generateFrom(*frames[static_cast<size_t>(i++ % 8)]);
    benchmark::DoNotOptimize(follower.track(pyramid, FloatTransform2D::identity(), 1500.0f, 2200.0f, warp).valid);
  }
  // The count after the last iteration; it shows whether the follower was still full while it was
  // timed.
  state.counters["features"] = follower.getFeatures().count();
}
BENCHMARK(BM_FrameAnalysis_Stelmar)->Unit(benchmark::kMicrosecond);

#if STELMAR_BENCH_OPENCV
// Wraps the raster's pixels without copying them. The raster must outlive the matrix, and writing
// to the matrix would change the raster.
cv::Mat matOf(const RasterMonochrome& r) {
  return cv::Mat(r.height(), r.width(), CV_8UC1, r.data(), static_cast<size_t>(r.stride()));
}

// A level stops after 4 iterations or once the step falls below 0.03 pixels, whichever comes
// first.
const cv::TermCriteria kCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 4, 0.03);
// Our threshold 2.0 in OpenCV's units: its derivatives are 32 times the gradient and its
// gradient sums are scaled by 2^-20, so its per-pixel minimum eigenvalue is ours / 1024.
constexpr double kMinEigenvalue = 2.0 / 1024.0;

void BM_LucasKanade_OpenCV(benchmark::State& state) {
  // Keeps OpenCV from splitting the work over threads. The setting is global to the process.
  cv::setNumThreads(1);
  LkInput& in = lkInput();
  const std::vector<FloatPoint2D> at = points(static_cast<int32_t>(state.range(0)));
  std::vector<cv::Point2f> from;
  for (const FloatPoint2D& p : at) from.push_back({p.x, p.y});
  // Its pyramids (with their derivative planes) built once, outside the loop, as ours are.
  std::vector<cv::Mat> pa;
  std::vector<cv::Mat> pb;
  // The window size given here sets the padding around the levels and must not be smaller than the
  // one passed to calcOpticalFlowPyrLK. The last argument is the highest level index, so four
  // levels are built.
  cv::buildOpticalFlowPyramid(matOf(*in.a), pa, cv::Size(9, 9), 3);
  cv::buildOpticalFlowPyramid(matOf(*in.b), pb, cv::Size(9, 9), 3);
  std::vector<cv::Point2f> to;
  std::vector<uint8_t> status;
  std::vector<float> error;
  for (auto _ : state) {
    // Flags of 0 make the search start from the original points. The results left in the output
    // vector by the previous iteration are not used as a guess, so iterations do the same work.
    cv::calcOpticalFlowPyrLK(pa, pb, from, to, status, error, cv::Size(9, 9), 3, kCriteria, 0, kMinEigenvalue);
    benchmark::DoNotOptimize(to.data());
  }
}
BENCHMARK(BM_LucasKanade_OpenCV)->Arg(35)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_Pyramid1080_OpenCV(benchmark::State& state) {
  cv::setNumThreads(1);
  Ref<RasterMonochrome> full = texture(1920, 1080, 0.0f, 0.0f);
  const cv::Mat source = matOf(*full);
  // Matrix sizes are rows first: 480 x 768 is the 768 x 480 level. With the right size and type in
  // place, the calls below write into these buffers without allocating.
  cv::Mat levels[4] = {cv::Mat(480, 768, CV_8UC1), cv::Mat(240, 384, CV_8UC1), cv::Mat(120, 192, CV_8UC1),
                       cv::Mat(60, 96, CV_8UC1)};
  for (auto _ : state) {
    cv::resize(source, levels[0], levels[0].size(), 0, 0, cv::INTER_LINEAR);
    // Each level is halved from the one before, so k has to rise.
    for (int32_t k = 1; k < 4; ++k) cv::pyrDown(levels[k - 1], levels[k], levels[k].size());
    benchmark::DoNotOptimize(levels[3].data);
  }
}
BENCHMARK(BM_Pyramid1080_OpenCV)->Unit(benchmark::kMicrosecond);

void BM_Corners_OpenCV(benchmark::State& state) {
  cv::setNumThreads(1);
  Ref<RasterMonochrome> image = texture(768, 480, 0.0f, 0.0f);
  const cv::Mat mat = matOf(*image);
  const std::vector<IntBox2D> boxes = followerQuadrants();
  std::vector<cv::Point2f> corners;
  for (auto _ : state) {
    for (const IntBox2D& box : boxes) {
      // A view into the image, not a copy. Corners found in it are relative to the box's top left.
      const cv::Mat roi = mat(cv::Rect(box.leftTop.x, box.leftTop.y, box.size.x, box.size.y));
      // Up to 4 corners, at least 3 pixels apart and with at least 0.01 of the best score, ranked
      // by the Harris measure with k = 0.07 over 3 x 3 blocks.
      cv::goodFeaturesToTrack(roi, corners, 4, 0.01, 3.0, cv::noArray(), 3, true, 0.07);
      benchmark::DoNotOptimize(corners.data());
    }
  }
}
BENCHMARK(BM_Corners_OpenCV)->Unit(benchmark::kMicrosecond);

// The corner scene of the benchmark's width for FAST, with room for its corners.
struct FastInput {
  // The matrix points into this image's pixels, so the struct has to hold both.
  Ref<RasterMonochrome> image;
  cv::Mat mat;
  std::vector<cv::KeyPoint> corners;
  explicit FastInput(const benchmark::State& state) {
    cv::setNumThreads(1);
    const auto width = static_cast<int32_t>(state.range(0));
    image = cornerScene(width, heightFor(width));
    mat = matOf(*image);
    // Room for a corner on every fourth pixel, 518400 for 1920 x 1080, so that growing the vector
    // does not disturb the timing.
    corners.reserve(static_cast<size_t>(image->width()) * static_cast<size_t>(image->height()) / 4);
  }
};

// Detection only, as ours: no suppression of neighbours (which would score every corner).
void BM_SegmentTest_OpenCV(benchmark::State& state) {
  FastInput in(state);
  for (auto _ : state) {
    // FAST clears the vector before filling it, so its size after the loop is the count for one
    // frame.
    cv::FAST(in.mat, in.corners, 50, false, cv::FastFeatureDetector::TYPE_9_16);
    benchmark::DoNotOptimize(in.corners.data());
  }
  state.counters["corners"] = static_cast<double>(in.corners.size());
}
BENCHMARK(BM_SegmentTest_OpenCV)->Arg(768)->Arg(1920)->Unit(benchmark::kMicrosecond);

// FAST with its suppression of weaker neighbours, then its 4 strongest corners.
void BM_HistogramCorners_OpenCV(benchmark::State& state) {
  FastInput in(state);
  for (auto _ : state) {
    // Suppression has to be on: it is what gives the corners the response by which retainBest
    // ranks them.
    cv::FAST(in.mat, in.corners, 50, true, cv::FastFeatureDetector::TYPE_9_16);
    // Corners that tie with the fourth are kept as well, so slightly more than 4 can remain.
    cv::KeyPointsFilter::retainBest(in.corners, 4);
    benchmark::DoNotOptimize(in.corners.data());
  }
}
BENCHMARK(BM_HistogramCorners_OpenCV)->Arg(768)->Arg(1920)->Unit(benchmark::kMicrosecond);

void BM_Downsample5Tap_OpenCV(benchmark::State& state) {
  cv::setNumThreads(1);
  const auto width = static_cast<int32_t>(state.range(0));
  Ref<RasterMonochrome> image = cornerScene(width, static_cast<int32_t>(state.range(1)));
  const cv::Mat source = matOf(*image);
  // Rows first, both rounded up as in the benchmark of our own halving.
  cv::Mat half((image->height() + 1) / 2, (image->width() + 1) / 2, CV_8UC1);
  for (auto _ : state) {
    cv::pyrDown(source, half, half.size());
    benchmark::DoNotOptimize(half.data);
  }
}
BENCHMARK(BM_Downsample5Tap_OpenCV)->Args({1920, 1080})->Args({641, 481})->Unit(benchmark::kMicrosecond);

// Both segment tests on the same frame: the same corners, and where our halving's bytes
// differ from pyrDown's (its borders are reflected without repeating the edge pixel).
void reportAgreement() {
  for (const int32_t width : {768, 1920}) {
    Ref<RasterMonochrome> image = cornerScene(width, heightFor(width));
    std::vector<cv::KeyPoint> theirs;
    cv::FAST(matOf(*image), theirs, 50, false, cv::FastFeatureDetector::TYPE_9_16);
    std::vector<std::pair<int32_t, int32_t>> theirPoints;
    for (const cv::KeyPoint& k : theirs) {
      // Row before column, so that sorting the pairs gives the order in which the loop below
      // collects ours.
      theirPoints.push_back({static_cast<int32_t>(k.pt.y), static_cast<int32_t>(k.pt.x)});
    }
    std::vector<std::pair<int32_t, int32_t>> ourPoints;
    const int32_t inner = width - 2 * segment_test::kReach;
    std::vector<int32_t> columns(static_cast<size_t>(inner));
    std::vector<int32_t> responses(static_cast<size_t>(inner));
    for (int32_t y = segment_test::kReach; y < image->height() - segment_test::kReach; ++y) {
      const int32_t found = segmentTestRow(image->row(y) + segment_test::kReach, image->stride(), inner,
                                           columns.data(), responses.data());
      for (int32_t i = 0; i < found; ++i) {
        // Columns count from the first tested pixel, so kReach turns them back into image
        // coordinates. Only the first found entries belong to this row; later ones may be left
        // from earlier rows.
        ourPoints.push_back({y, segment_test::kReach + columns[static_cast<size_t>(i)]});
      }
    }
    // Only OpenCV's list is sorted. Ours comes row by row, and the comparison also relies on the
    // columns within a row rising; if they did not, equal sets would be printed as different.
    std::sort(theirPoints.begin(), theirPoints.end());
    std::printf("segment test on %d x %d: ours (%s) %zu corners, OpenCV FAST %zu, the same set: %s\n", width,
                image->height(), activeSegmentTest(), ourPoints.size(), theirPoints.size(),
                ourPoints == theirPoints ? "yes" : "no");
  }
  // Two even sizes and one odd, since the right and bottom borders fall differently: an even width
  // ends one pixel beyond the last target's centre, an odd one exactly on it.
  for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{641, 481}, std::pair{640, 480}}) {
    Ref<RasterMonochrome> image = cornerScene(w, h);
    const int32_t tw = (w + 1) / 2;
    const int32_t th = (h + 1) / 2;
    std::vector<uint8_t> ours(static_cast<size_t>(tw) * th);
    downsampleGaussian5Tap(LumaLevel{image->data(), w, h, image->stride()}, LumaTarget{ours.data(), tw, th, tw});
    cv::Mat theirs;
    cv::pyrDown(matOf(*image), theirs, cv::Size(tw, th));
    // Interior: targets whose 5 x 5 taps all lie inside the source.
    int64_t interior = 0, interiorDiffer = 0, border = 0, borderDiffer = 0, largest = 0;
    for (int32_t j = 0; j < th; ++j) {
      for (int32_t i = 0; i < tw; ++i) {
        // Target i is centred on source pixel 2i and reads 2i - 2 to 2i + 2. For a width of 1920
        // the interior is i = 1 to 958: 958 reads up to 1918, while 959 would need pixel 1920. For
        // 641 it ends at 319, which reads up to 640.
        const bool inside = i >= 1 && 2 * i + 2 <= w - 1 && j >= 1 && 2 * j + 2 <= h - 1;
        // Both bytes are promoted to int before the subtraction, so a negative difference does not
        // wrap.
        const int32_t d = std::abs(ours[static_cast<size_t>(j * tw + i)] - theirs.at<uint8_t>(j, i));
        (inside ? interior : border) += 1;
        if (d != 0) (inside ? interiorDiffer : borderDiffer) += 1;
        // The largest difference is tracked for border pixels alone; interior ones are just
        // counted.
        if (!inside) largest = std::max<int64_t>(largest, d);
      }
    }
    std::printf("5-tap halving of %d x %d beside pyrDown: %lld of %lld interior bytes differ; %lld of %lld border "
                "bytes differ, by up to %lld\n",
                w, h, static_cast<long long>(interiorDiffer), static_cast<long long>(interior),
                static_cast<long long>(borderDiffer), static_cast<long long>(border), static_cast<long long>(largest));
  }
}

// estimateAffinePartial2D fits the same kind of model, rotation, uniform scale and shift, with an
// inlier threshold of 1 pixel. The points are converted before the loop, so the conversion is not
// timed.
void BM_RansacSimilarity35_OpenCV(benchmark::State& state) {
  cv::setNumThreads(1);
  PairInput in;
  std::vector<cv::Point2f> p;
  std::vector<cv::Point2f> q;
  for (size_t i = 0; i < in.p.size(); ++i) {
    p.push_back({in.p[i].x, in.p[i].y});
    q.push_back({in.q[i].x, in.q[i].y});
  }
  cv::Mat inliers;
  for (auto _ : state) {
    benchmark::DoNotOptimize(cv::estimateAffinePartial2D(p, q, inliers, cv::RANSAC, 1.0, 110, 0.99, 10).data);
  }
}
BENCHMARK(BM_RansacSimilarity35_OpenCV)->Unit(benchmark::kMicrosecond);

// Median tracking error of both kernels over shifts from 0.3 to 6 px, printed once.
void reportAccuracy() {
  cv::setNumThreads(1);
  const std::vector<FloatPoint2D> at = points(200);
  std::vector<cv::Point2f> from;
  for (const FloatPoint2D& p : at) from.push_back({p.x, p.y});
  Ref<RasterMonochrome> a = texture(768, 480, 0.0f, 0.0f);
  Ref<RasterPyramidImage> pa = pyramidOf(a);
  std::vector<float> ours;
  std::vector<float> theirs;
  // On the points both kept: OpenCV drops a point whose level-0 eigenvalue fails, ours
  // keeps tracking it and marks the level.
  std::vector<float> oursShared;
  std::vector<float> theirsShared;
  int32_t oursLost = 0;
  int32_t theirsLost = 0;
  for (const float shift : {0.3f, 0.7f, 1.5f, 2.5f, 3.7f, 4.4f, 6.0f}) {
    // 0.8 and 0.6 are the sides of a right triangle with hypotenuse 1, so the shift keeps its
    // length: 2.5 becomes (2.0, -1.5).
    const float dx = shift * 0.8f;
    const float dy = -shift * 0.6f;
    Ref<RasterMonochrome> b = texture(768, 480, dx, dy);
    Ref<RasterPyramidImage> pb = pyramidOf(b);
    std::vector<Feature> features;
    std::vector<int32_t> status;
    trackOurs(*pa, *pb, at, features, status);
    std::vector<cv::Point2f> to;
    std::vector<uint8_t> cvStatus;
    std::vector<float> error;
    // Gets plain images and builds its pyramids itself; nothing is timed here, so that does not
    // matter.
    cv::calcOpticalFlowPyrLK(matOf(*a), matOf(*b), from, to, cvStatus, error, cv::Size(9, 9), 3, kCriteria, 0,
                             kMinEigenvalue);
    for (size_t i = 0; i < at.size(); ++i) {
      // The true position is the starting point plus the shift, because the texture moves by
      // exactly that.
      const float ex = features[i].position.x - (at[i].x + dx);
      const float ey = features[i].position.y - (at[i].y + dy);
      if (status[i] == 1) ours.push_back(std::sqrt(ex * ex + ey * ey)); else ++oursLost;
      const float cx = to[i].x - (at[i].x + dx);
      const float cy = to[i].y - (at[i].y + dy);
      if (cvStatus[i] != 0) theirs.push_back(std::sqrt(cx * cx + cy * cy)); else ++theirsLost;
      // If both kept the point, both errors were pushed just above, so the last elements belong to
      // this same point.
      if (status[i] == 1 && cvStatus[i] != 0) {
        oursShared.push_back(ours.back());
        theirsShared.push_back(theirs.back());
      }
    }
  }
  // Takes the vector by value because nth_element reorders it. An empty list gives NaN instead of
  // reading out of range, and an even count gives the upper of the two middle values: index 700 of
  // 1400.
  const auto median = [](std::vector<float> v) {
    if (v.empty()) return NAN;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  std::printf("Lucas-Kanade median error over shifts 0.3 to 6 px: ours (%s) %.5f px (%d lost), "
              "OpenCV %.5f px (%d lost)\n",
              activeLucasKanade(), static_cast<double>(median(ours)), oursLost, static_cast<double>(median(theirs)),
              theirsLost);
  std::printf("Lucas-Kanade median error on the %zu points both kept: ours %.5f px, OpenCV %.5f px\n",
              oursShared.size(), static_cast<double>(median(oursShared)), static_cast<double>(median(theirsShared)));
}
#else
void reportAccuracy() { std::printf("OpenCV not found: no accuracy comparison\n"); }
void reportAgreement() {}
#endif

}  // namespace
}  // namespace stelmar

// The reports come before the benchmark flags are parsed, so they run even when a filter selects
// few benchmarks, and their lines are printed ahead of the results.
int main(int argc, char** argv) {
  stelmar::reportAccuracy();
  stelmar::reportAgreement();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
