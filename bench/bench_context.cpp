// The round trip of one frame through the processing context, next to a plain two-hop
// hand-off between two threads (the floor of what two workers cost), and the input
// copy the context makes, next to memcpy. A 1080p NV12 frame through the C interface in
// the GPU render mode 0 (upload, warp, read-back) and the CPU render mode 4, same run.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "stelmar.h"
#include "settings/Settings.h"
#include "context/ProcessingContext.h"
#include "context/InputCopies.h"
#include "context/InputHandle.h"
#include "context/Result.h"
#include "base/Debug.h"
#include "ModuleList.h"
#include "draw/RasterYuv420Semiplanar.h"

namespace {

using namespace stelmar;

void loadLibrary() {
  static bool loaded = [] {
    loadLibraryModules();
    Debug::setLevel(5);  // the gyro-mode warning of every context built
    return true;
  }();
  (void)loaded;
}

// process of an NV12 frame into its own render target, CPU render mode.
void contextProcess(benchmark::State& state, int32_t width, int32_t height) {
  loadLibrary();
  const int32_t latency = static_cast<int32_t>(state.range(0));
  auto settings = std::make_unique<Settings>();
  settings->setRenderMode(static_cast<int32_t>(RenderMode::cpu));
  if (latency > 0) {
    settings->getStabilizerSettings().setMode(StabilizeMode::gyro);
    settings->getStabilizerSettings().setLatency(latency);
  }
  auto context = ProcessingContext::create(std::move(settings));
  context->start();
  Ref<RasterYuv420Semiplanar> image = RasterYuv420Semiplanar::create(width, height);
  Ref<RasterYuv420Semiplanar> target = RasterYuv420Semiplanar::create(width, height);
  std::memset(image->luma()->data(), 90, static_cast<size_t>(image->luma()->buffer()->size()));
  std::memset(image->chroma()->data(), 128, static_cast<size_t>(image->chroma()->buffer()->size()));
  for (auto _ : state) {
    std::unique_ptr<InputHandle> input = InputHandle::fromImage(image.get());
    input->setRenderTarget(target.get());
    Ref<Result> result = context->process(std::move(input));
    benchmark::DoNotOptimize(result.get());
  }
  context->stop();
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(latency == 0 ? "latency 0" : "latency 2 (the input is copied)");
}
void BM_ContextProcess64x64(benchmark::State& state) { contextProcess(state, 64, 64); }
void BM_ContextProcess1920x1080(benchmark::State& state) { contextProcess(state, 1920, 1080); }
BENCHMARK(BM_ContextProcess64x64)->Arg(0)->Arg(2)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ContextProcess1920x1080)->Arg(0)->Arg(2)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A host's frame loop through the C interface at 1920 x 1080 NV12, default settings
// but the render mode: the input and the render target are the host's buffers,
// allocated once; each frame is processed into the target and its result freed. In
// render mode 0 that is the upload, the warp on the GPU and the read-back into the
// target (on llvmpipe the GPU is software); render mode 4 warps on the CPU.
void BM_CApiProcess1080pNv12(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  constexpr int32_t kW = 1920;
  constexpr int32_t kH = 1080;
  constexpr size_t kLuma = size_t{kW} * kH;
  stelmar_debug_set_level(5);
  stelmar_settings* settings = stelmar_settings_new();
  stelmar_settings_set_render_mode(settings, mode);
  stelmar_context* context = stelmar_context_new(settings);
  stelmar_context_start(context);
  std::vector<uint8_t> frame(kLuma * 3 / 2);
  for (size_t i = 0; i < kLuma; ++i) frame[i] = static_cast<uint8_t>((i % kW) * 255 / kW);
  std::memset(frame.data() + kLuma, 128, kLuma / 2);
  std::vector<uint8_t> output(frame.size(), 0);
  stelmar_image* image = stelmar_raster_yuv_420_semiplanar_new(kW, kH, kW, frame.data(), frame.data() + kLuma);
  stelmar_image* target = stelmar_raster_yuv_420_semiplanar_new(kW, kH, kW, output.data(), output.data() + kLuma);
  int64_t k = 0;
  int64_t rendered = 0;
  auto processOne = [&] {
    stelmar_input* input = stelmar_input_from_image(image);
    stelmar_input_set_timestamp(input, stelmar_date_time_from_nanoseconds(static_cast<uint64_t>(1000000000 + k * 33333333)));
    stelmar_input_set_focal_length(input, 1500.0f);
    stelmar_input_set_render_target(input, target);
    stelmar_result* result = stelmar_context_process(context, input);
    rendered += stelmar_result_get_status(result) == STELMAR_RESULT_STATUS_OK;
    stelmar_result_free(result);
    ++k;
  };
  // The first frames make the textures, framebuffers and mesh that later frames reuse.
  for (int i = 0; i < 3; ++i) processOne();
  rendered = 0;
  for (auto _ : state) processOne();
  if (rendered != static_cast<int64_t>(state.iterations())) state.SkipWithError("a frame was not rendered");
  stelmar_context_free(context);
  stelmar_image_free(image);
  stelmar_image_free(target);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetLabel(mode == 0 ? "render mode 0 (GPU)" : "render mode 4 (CPU)");
}
BENCHMARK(BM_CApiProcess1080pNv12)->Arg(0)->Arg(4)->ArgName("mode")->UseRealTime()->Unit(benchmark::kMillisecond);

// A worker thread running queued functions, written the plain way.
class PlainWorker {
 public:
  PlainWorker()
      : thread_([this] {
          std::unique_lock<std::mutex> lock(mutex_);
          for (;;) {
            posted_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            lock.lock();
          }
        }) {}
  ~PlainWorker() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    posted_.notify_one();
    thread_.join();
  }
  void post(std::function<void()> job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    posted_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> jobs_;
  bool stop_ = false;
  std::thread thread_;
};

// The caller posts to worker B, B posts to worker A, A fulfils the caller's promise:
// the thread hops of one process call without any frame work.
void BM_PlainTwoHopPromise(benchmark::State& state) {
  PlainWorker workerA;
  PlainWorker workerB;
  for (auto _ : state) {
    std::promise<void> done;
    std::future<void> future = done.get_future();
    workerB.post([&workerA, &done] { workerA.post([&done] { done.set_value(); }); });
    future.wait();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainTwoHopPromise)->UseRealTime()->Unit(benchmark::kMicrosecond);

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int64_t kNv12Bytes = int64_t{kWidth} * kHeight * 3 / 2;

// Host frames from a ring larger than the last-level cache, as a host's camera buffers
// are: each copy reads memory, not cache.
constexpr size_t kHostRing = 24;
std::vector<Ref<RasterYuv420Semiplanar>> hostRing() {
  std::vector<Ref<RasterYuv420Semiplanar>> ring;
  for (size_t i = 0; i < kHostRing; ++i) {
    ring.push_back(RasterYuv420Semiplanar::create(kWidth, kHeight));
    RasterMonochrome& luma = *ring.back()->luma();
    std::memset(luma.data(), static_cast<int>(i), static_cast<size_t>(luma.buffer()->size()));
  }
  return ring;
}

// The copy process makes of a host frame when it has no render target or a latency;
// the copies are held as long as the graph of latency 30 holds them.
void BM_InputCopy1080pNv12(benchmark::State& state) {
  const std::vector<Ref<RasterYuv420Semiplanar>> ring = hostRing();
  std::deque<Ref<Image>> held;
  size_t k = 0;
  for (auto _ : state) {
    held.push_back(ring[k++ % kHostRing]->copy());
    if (held.size() > 32) held.pop_front();
  }
  state.SetBytesProcessed(state.iterations() * kNv12Bytes);
}
BENCHMARK(BM_InputCopy1080pNv12)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same copy as the processing context makes it in render mode 4: into an image it
// keeps and hands out again, by the calling thread and InputCopies' helpers.
void BM_RecycledInputCopy1080pNv12(benchmark::State& state) {
  const std::vector<Ref<RasterYuv420Semiplanar>> ring = hostRing();
  InputCopies copies(true, 34);
  std::deque<Ref<Image>> held;
  size_t k = 0;
  for (auto _ : state) {
    held.push_back(copies.copyOf(ring[k++ % kHostRing].get()));
    if (held.size() > 32) held.pop_front();
  }
  state.SetBytesProcessed(state.iterations() * kNv12Bytes);
}
BENCHMARK(BM_RecycledInputCopy1080pNv12)->UseRealTime()->Unit(benchmark::kMicrosecond);

// memcpy of the same bytes into a buffer allocated once, the floor as bench_draw
// measures it.
void BM_Memcpy1080pNv12(benchmark::State& state) {
  std::vector<uint8_t> source(static_cast<size_t>(kNv12Bytes), 16);
  std::vector<uint8_t> copy(source.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), source.data(), source.size());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(state.iterations() * kNv12Bytes);
}
BENCHMARK(BM_Memcpy1080pNv12)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
