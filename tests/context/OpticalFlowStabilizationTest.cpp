// Stabilization from image motion alone: the optical-flow stabilize mode on a shaking
// camera with no gyroscope, through a processing context in the CPU render mode and in
// the GPU render mode (where the pyramids are made on the GPU and read back), judged by
// the synthetic scene's own phase correlation (the estimator the gyro stabilization
// tests use), not by anything of the library's tracking.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "GpuTestSupport.h"
#include "SyntheticScene.h"
#include "context/InputHandle.h"
#include "context/ProcessingContext.h"
#include "context/Result.h"
#include "draw/RasterMonochrome.h"
#include "draw/RasterUv.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "graph/FrameHeader.h"
#include "settings/Settings.h"
#include "settings/StabilizerSettings.h"

namespace stelmar {
namespace {

using namespace synthetic;

// 1920 x 1080 at f = 1500 scaled by a third, as in the gyro stabilization tests.
constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr double kFocal = 500.0;
constexpr double kFps = 30.0;
constexpr double kExposure = 0.004;
constexpr double kStart = 1.0;
constexpr int kFrames = 54;
// Frames left out at the start while the tracker fills its cells and the path filter
// settles.
constexpr int kSettle = 10;
// Output pixels in input pixels: the output shows the default 0.8 crop.
constexpr double kOutputToInput = 0.8;
constexpr double kPi = 3.14159265358979323846;

double frameStart(int k) { return kStart + k / kFps; }
double degrees(double d) { return d * kPi / 180.0; }

// A slow pan with hand shake that moves the image (yaw and pitch, 2 to 8 Hz, up to 0.8
// degrees) and turns it (roll), global shutter: image motion is all this mode sees, and
// a rolling shutter's shear is not its to undo.
Motion panWithShake() {
  return eulerPathMotion(
      [](double t) { return 0.1 * t + degrees(0.8) * std::sin(2 * kPi * 3.0 * t) + degrees(0.3) * std::sin(2 * kPi * 7.0 * t); },
      [](double t) { return degrees(0.6) * std::sin(2 * kPi * 5.0 * t + 1.0); },
      [](double t) { return degrees(0.5) * std::sin(2 * kPi * 2.5 * t + 2.0); });
}

Ref<RasterYuv420Semiplanar> imageOf(const Nv12Frame& frame) {
  Ref<RasterYuv420Semiplanar> image = RasterYuv420Semiplanar::create(frame.width, frame.height);
  for (int y = 0; y < frame.height; ++y) {
    const uint8_t* luma = frame.luma.data() + static_cast<size_t>(y) * static_cast<size_t>(frame.width);
    std::copy(luma, luma + frame.width, image->luma()->row(y));
  }
  for (int y = 0; y < image->chroma()->height(); ++y) {
    std::fill(image->chroma()->row(y), image->chroma()->row(y) + 2 * image->chroma()->width(), uint8_t{128});
  }
  return image;
}

Plane planeOf(const RasterMonochrome& luma) {
  Plane p{luma.width(), luma.height(), std::vector<float>(static_cast<size_t>(luma.width()) * luma.height())};
  for (int y = 0; y < luma.height(); ++y)
    for (int x = 0; x < luma.width(); ++x) p.pixels[static_cast<size_t>(y) * luma.width() + x] = luma.getPixel(x, y);
  return p;
}

// The inputs' planes and the outputs' planes of the clip through the optical-flow mode.
struct Clip {
  std::vector<Plane> inputs;
  std::vector<Plane> outputs;
};

Clip stabilizeFromImageMotion(const Motion& motion, RenderMode mode) {
  auto settings = std::make_unique<Settings>();
  settings->setRenderMode(static_cast<int32_t>(mode));
  settings->getStabilizerSettings().setMode(StabilizeMode::opticalFlow);
  auto context = ProcessingContext::create(std::move(settings));
  context->start();

  const Scene scene({kWidth, kHeight, kFocal}, motion, 5u);
  Clip run;
  for (int k = 0; k < kFrames; ++k) {
    Nv12Frame frame(kWidth, kHeight);
    scene.renderGlobal(frameStart(k) + kExposure / 2, frame);
    run.inputs.push_back(synthetic::planeOf(frame));
    Ref<RasterYuv420Semiplanar> image = imageOf(frame);
    Ref<RasterYuv420Semiplanar> target = RasterYuv420Semiplanar::create(kWidth, kHeight);
    std::unique_ptr<InputHandle> input = InputHandle::fromImage(image.get());
    input->header().setTimestamp(DateTime::fromTicks(static_cast<uint64_t>(std::llround(frameStart(k) * 1e7))));
    input->header().setExposureTime(TimeSpan::fromTicks(static_cast<int64_t>(std::llround(kExposure * 1e7))));
    input->header().setFocalLength(static_cast<float>(kFocal));
    input->setRenderTarget(target.get());
    const Ref<Result> result = context->process(std::move(input));
    EXPECT_EQ(result->getStatus(), ResultStatus::ok) << k;
    run.outputs.push_back(planeOf(*target->luma()));
  }
  return run;
}

struct Jitter {
  double meanX = 0.0;  // px per frame
  double band = 0.0;   // RMS px per frame within 2 .. 8 Hz, both axes
  double rms = 0.0;   // RMS px per frame, both axes
};

// Of the inter-frame shifts (the mean of 5 x 3 patches over the central 60 %) after the
// settling frames, in input pixels.
Jitter jitterOf(const std::vector<Plane>& planes, double scale) {
  std::vector<double> x, y;
  for (size_t k = kSettle + 1; k < planes.size(); ++k) {
    const Shift s = meanPatchShift(planes[k - 1], planes[k], 5, 3, 64, 0.6);
    x.push_back(s.dx * scale);
    y.push_back(s.dy * scale);
  }
  const ShiftStatistics stats = shiftStatistics(x, y, kFps);
  return {stats.meanX, stats.band, stats.rms};
}

// The quality floor of both render modes.
void expectHandShakeRemoved(const Clip& run, const char* mode) {
  const Jitter in = jitterOf(run.inputs, 1.0);
  const Jitter out = jitterOf(run.outputs, kOutputToInput);
  const double ratio = out.band / in.band;
  std::printf("optical-flow mode, %s: 2-8 Hz jitter %.3f of %.3f px per frame (%.1f %%), RMS %.3f of %.3f, mean x %.3f of %.3f\n",
              mode, out.band, in.band, 100.0 * ratio, out.rms, in.rms, out.meanX, in.meanX);
  // The input shakes by 5.5 px per frame within the band; the estimator reads a few
  // hundredths of a pixel on a clip that is held perfectly, so 30 % of the input is far
  // above its noise.
  EXPECT_LT(ratio, 0.30);
  // The output still pans (a frozen or blank output would pass the jitter bound): the
  // crop-aware path holds the view until the margin's soft limit, so over these 1.8 s it
  // follows the 1.7 px per frame pan at about 0.7 of its speed.
  EXPECT_GT(out.meanX / in.meanX, 0.5);
  EXPECT_LT(out.meanX / in.meanX, 1.2);
}

TEST(OpticalFlowStabilization, ImageMotionAloneRemovesHandShake) {
  expectHandShakeRemoved(stabilizeFromImageMotion(panWithShake(), RenderMode::cpu), "CPU render mode");
}

// Frames are on the GPU from the pyramid node on, so their pyramids are the GPU ones
// (the composite generator has no CPU fallback for a GPU image), and the warp renders
// on the GPU too.
TEST(OpticalFlowStabilization, ImageMotionAloneRemovesHandShakeWithGpuPyramids) {
  STELMAR_REQUIRE_EGL();
  expectHandShakeRemoved(stabilizeFromImageMotion(panWithShake(), RenderMode::openGl), "GPU render mode");
}

}  // namespace
}  // namespace stelmar
