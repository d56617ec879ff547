// Gyro stabilization end to end the way a host runs it: 1920 x 1080 NV12 frames of a
// synthetic rolling-shutter clip (a slow pan with hand shake, f = 1500 px) and its 200 Hz
// gyroscope through one CPU-mode context (render mode 4), at latency 0 and 30. The clip,
// the host's input and render-target buffers and their images are made before the timed
// loop; what it times is what a host pays per frame: the input record, process, the
// result's free and the gyro callback's samples.
//
// Beside it, in the same run: the CPU warp alone on the same frame with the context's
// warper (its patch grid and thread count), so that the ratio reads how much of a frame
// the rest of the pipeline costs; and, where ffmpeg is installed, vid.stab's two passes
// (vidstabdetect, then vidstabtransform) on the same clip, each pass timed as a whole
// process run over the raw NV12 clip, which includes ffmpeg's start and its raw reading,
// at one thread and at the warp's thread count (OpenMP's own choice follows the load).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "../tests/c_api/SyntheticClip.h"
#include "ModuleList.h"
#include "camera/CameraWarp.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "pipeline/CpuPatchProcessor.h"
#include "pipeline/Warper.h"

namespace {

using namespace synthetic;

const ClipFormat kFormat{1920, 1080, 1500.0, 30.0, 0.004, 0.030, 1.0};
constexpr double kGyroHz = 200.0;
// Distinct frames of the clip; the timed loop goes round them with timestamps that keep
// advancing, so the gyro path and the pictures differ after the first round, which
// changes no cost.
constexpr int kClipFrames = 60;
constexpr double kPi = 3.14159265358979323846;

double degrees(double d) { return d * kPi / 180.0; }

Motion panWithShake() {
  return eulerPathMotion(
      [](double t) { return 0.1 * t + degrees(0.8) * std::sin(2 * kPi * 3.0 * t) + degrees(0.3) * std::sin(2 * kPi * 7.0 * t); },
      [](double t) { return degrees(0.6) * std::sin(2 * kPi * 5.0 * t + 1.0); },
      [](double t) { return degrees(0.5) * std::sin(2 * kPi * 2.5 * t + 2.0); });
}

// Rendered once per program. The gyroscope answers at k / 200 s from the analytic motion
// plus 1e-3 rad/s of noise hashed from k, so the run may go on as long as it likes.
const Clip& clip() {
  static const Clip made =
      renderClip(kFormat, panWithShake(), kClipFrames, HostGyro::endless(panWithShake(), kGyroHz, 1e-3));
  return made;
}

double gFps[2] = {0.0, 0.0};  // latency 0, latency 30
double gWarpFps = 0.0;
// detect, transform, both; at one thread and at the warp's thread count
double gVidStabFps[2][3] = {};

void gyroStabilizeCApi(benchmark::State& state, const ClipFormat& format, const Clip& c) {
  const int latency = static_cast<int>(state.range(0));
  stelmar_debug_set_level(5);
  stelmar_settings* settings = stelmar_settings_new();
  stelmar_settings_set_render_mode(settings, 4);
  enableGyroStabilization(settings, latency, c.gyro);
  stelmar_context* context = stelmar_context_new(settings);
  stelmar_context_start(context);

  // The host's buffers: the clip's frames as inputs, and more render targets than the
  // latency holds back at a time.
  std::vector<stelmar_image*> inputs;
  for (const std::vector<uint8_t>& frame : c.frames) {
    inputs.push_back(nv12Raster(const_cast<std::vector<uint8_t>&>(frame), format));
  }
  const size_t targetCount = static_cast<size_t>(latency) + 4;
  std::vector<std::vector<uint8_t>> targetBuffers(targetCount, std::vector<uint8_t>(format.frameBytes(), 0));
  std::vector<stelmar_image*> targets;
  for (std::vector<uint8_t>& t : targetBuffers) {
    targets.push_back(nv12Raster(t, format));
  }

  int64_t k = 0;
  int64_t rendered = 0;
  auto processOne = [&] {
    stelmar_input* input = clipInput(format, k, inputs[static_cast<size_t>(k % static_cast<int64_t>(c.frames.size()))],
                                     targets[static_cast<size_t>(k) % targetCount]);
    stelmar_result* result = stelmar_context_process(context, input);
    rendered += stelmar_result_get_status(result) == STELMAR_RESULT_STATUS_OK;
    stelmar_result_free(result);
    ++k;
  };
  // Past the latency and the path filters' start before the clock runs.
  for (int i = 0; i < latency + 30; ++i) processOne();
  rendered = 0;
  for (auto _ : state) processOne();
  if (rendered != static_cast<int64_t>(state.iterations())) state.SkipWithError("a frame was not rendered");

  stelmar_context_free(context);
  for (stelmar_image* image : inputs) stelmar_image_free(image);
  for (stelmar_image* image : targets) stelmar_image_free(image);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
void BM_GyroStabilize_CApi(benchmark::State& state) { gyroStabilizeCApi(state, kFormat, clip()); }
BENCHMARK(BM_GyroStabilize_CApi)->Arg(0)->Arg(30)->ArgName("latency")->Unit(benchmark::kMillisecond)->UseRealTime();

// The same at 640 x 360 (f = 500 px), where the per-frame cost that does not scale with
// the pixels weighs most: run once on all cores and once under `taskset -c <one core>`
// to read the warp pool's speed-up.
const ClipFormat k360pFormat{640, 360, 500.0, 30.0, 0.004, 0.030, 1.0};
const Clip& clip360p() {
  static const Clip made =
      renderClip(k360pFormat, panWithShake(), kClipFrames, HostGyro::endless(panWithShake(), kGyroHz, 1e-3));
  return made;
}
void BM_GyroStabilize360p_CApi(benchmark::State& state) { gyroStabilizeCApi(state, k360pFormat, clip360p()); }
BENCHMARK(BM_GyroStabilize360p_CApi)->Arg(0)->Arg(30)->ArgName("latency")->Unit(benchmark::kMillisecond)->UseRealTime();

// The warp alone: the context's CPU warper (9 x 33 patches, its default thread count) on
// one frame of the clip through a model that rolls 2 degrees and pans 1.
void BM_CpuWarpAlone(benchmark::State& state) {
  using namespace stelmar;
  const std::vector<uint8_t>& frame = clip().frames[0];
  const auto luma = static_cast<std::ptrdiff_t>(kFormat.lumaBytes());
  Ref<RasterYuv420Semiplanar> source = RasterYuv420Semiplanar::create(kFormat.width, kFormat.height);
  std::copy(frame.begin(), frame.begin() + luma, source->luma()->data());
  std::copy(frame.begin() + luma, frame.end(), source->chroma()->data());
  Ref<RasterYuv420Semiplanar> target = RasterYuv420Semiplanar::create(kFormat.width, kFormat.height);
  const float degree = 3.14159265358979f / 180.0f;
  const std::unique_ptr<CameraWarp> warp = CameraWarp::fromSimilarity(
      FloatVector3D::zero(), Quaternion::createRotationZ(2.0f * degree) * Quaternion::createRotationY(degree), 1.0f);
  GridWarper warper(std::make_unique<CpuPatchProcessor>(), 9, 33);
  const FloatVector2D size{static_cast<float>(kFormat.width), static_cast<float>(kFormat.height)};
  const std::unique_ptr<RenderTask> task = warper.createRenderTask(size, size, static_cast<float>(kFormat.focal), 1.0f, *warp);
  for (auto _ : state) {
    task->run(source.get(), target.get());
    benchmark::DoNotOptimize(target->luma()->data());
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CpuWarpAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// vid.stab through ffmpeg: the clip as raw NV12 in a temporary file, gone round four
// times (240 frames) so that ffmpeg's start is a small part of each pass.
std::string ffmpegPath() {
  FILE* pipe = popen("command -v ffmpeg 2>/dev/null", "r");
  if (pipe == nullptr) return {};
  char line[512] = {};
  const bool found = std::fgets(line, sizeof line, pipe) != nullptr;
  pclose(pipe);
  std::string path = found ? line : "";
  while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
  return path;
}

constexpr int kVidStabRounds = 4;

void BM_VidStab_Ffmpeg(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  const std::string ffmpeg = ffmpegPath();
  if (ffmpeg.empty()) {
    state.SkipWithError("ffmpeg is not installed (scripts/install-deps --bench)");
    return;
  }
  const std::string dir = "/tmp/bench_stabilize." + std::to_string(static_cast<long>(getpid()));
  const std::string clipFile = dir + "/clip.nv12";
  const std::string transforms = dir + "/clip.trf";
  if (std::system(("mkdir -p " + dir).c_str()) != 0) {
    state.SkipWithError("no temporary directory");
    return;
  }
  {
    FILE* out = std::fopen(clipFile.c_str(), "wb");
    for (int round = 0; round < kVidStabRounds; ++round) {
      for (const std::vector<uint8_t>& frame : clip().frames) std::fwrite(frame.data(), 1, frame.size(), out);
    }
    std::fclose(out);
  }
  const int frames = kClipFrames * kVidStabRounds;
  // vid.stab's loops take OpenMP's thread count, ffmpeg's filter graph its own.
  const std::string count = std::to_string(threads);
  const std::string input = "OMP_NUM_THREADS=" + count + " " + ffmpeg + " -hide_banner -filter_threads " + count + " -loglevel error -nostdin -y -f rawvideo -pix_fmt nv12 -s " +
                            std::to_string(kFormat.width) + "x" + std::to_string(kFormat.height) + " -r 30 -i " + clipFile;
  const std::string detect = input + " -vf vidstabdetect=result=" + transforms + " -f null -";
  const std::string transform = input + " -vf vidstabtransform=input=" + transforms + " -pix_fmt nv12 -f rawvideo -y /dev/null";
  double detectSeconds = 0.0, transformSeconds = 0.0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const int a = std::system(detect.c_str());
    const auto t1 = std::chrono::steady_clock::now();
    const int b = std::system(transform.c_str());
    const auto t2 = std::chrono::steady_clock::now();
    if (a != 0 || b != 0) {
      state.SkipWithError("ffmpeg failed (is it built with vid.stab?)");
      break;
    }
    detectSeconds += std::chrono::duration<double>(t1 - t0).count();
    transformSeconds += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count() / frames);
  }
  if (std::system(("rm -rf " + dir).c_str()) != 0) std::fprintf(stderr, "bench_stabilize: %s stays\n", dir.c_str());
  const double n = static_cast<double>(state.iterations()) * frames;
  if (detectSeconds > 0.0 && transformSeconds > 0.0) {
    state.counters["detect_fps"] = n / detectSeconds;
    state.counters["transform_fps"] = n / transformSeconds;
    state.counters["fps"] = n / (detectSeconds + transformSeconds);
  }
}
// One iteration is a clip of 240 frames through both passes; the time is per frame.
BENCHMARK(BM_VidStab_Ffmpeg)
    ->Arg(1)
    ->Arg(stelmar::CpuPatchProcessor::kThreadCount)
    ->ArgName("threads")
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Keeps the fps of each run so that the summary can put them side by side: of a run
// with repetitions the median (the only run reported under
// --benchmark_report_aggregates_only, as scripts/bench runs it), else the run itself.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      auto fps = run.counters.find("fps");
      if (fps == run.counters.end()) continue;
      const std::string name = run.benchmark_name();
      if (name.find("BM_GyroStabilize_CApi/latency:0") == 0) gFps[0] = fps->second;
      if (name.find("BM_GyroStabilize_CApi/latency:30") == 0) gFps[1] = fps->second;
      if (name.find("BM_CpuWarpAlone") == 0) gWarpFps = fps->second;
      if (name.find("BM_VidStab_Ffmpeg/threads:") == 0) {
        double* vidStab = gVidStabFps[name.find("BM_VidStab_Ffmpeg/threads:1/") == 0 ? 0 : 1];
        vidStab[0] = run.counters.at("detect_fps");
        vidStab[1] = run.counters.at("transform_fps");
        vidStab[2] = fps->second;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  stelmar::loadLibraryModules();
  benchmark::Initialize(&argc, argv);
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\n1920 x 1080 NV12, gyro stabilization, CPU render mode, one context:\n");
  for (int i = 0; i < 2; ++i) {
    if (gFps[i] <= 0.0) continue;
    std::printf("  latency %2d: %7.1f fps", i == 0 ? 0 : 30, gFps[i]);
    if (gWarpFps > 0.0) std::printf("  (%.2f of the warp alone, %.1f fps)", gFps[i] / gWarpFps, gWarpFps);
    std::printf("\n");
  }
  for (int i = 0; i < 2; ++i) {
    const double* fps = gVidStabFps[i];
    if (fps[2] <= 0.0) continue;
    std::printf("  ffmpeg vid.stab, %d thread%s: detect %.1f fps, transform %.1f fps, both passes %.1f fps\n",
                i == 0 ? 1 : stelmar::CpuPatchProcessor::kThreadCount, i == 0 ? "" : "s", fps[0], fps[1], fps[2]);
  }
  stelmar::unloadLibraryModules();
  return 0;
}
