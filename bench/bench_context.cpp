// The round trip of one frame through the processing context, next to a plain two-hop
// hand-off between two threads (the floor of what two workers cost), and the input
// copy the context makes, next to memcpy.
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

#include "settings/Settings.h"
#include "context/ProcessingContext.h"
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

// The copy process makes of a host frame when it has no render target or a latency.
void BM_InputCopy1080pNv12(benchmark::State& state) {
  Ref<RasterYuv420Semiplanar> image = RasterYuv420Semiplanar::create(kWidth, kHeight);
  for (auto _ : state) {
    Ref<Image> copy = image->copy();
    benchmark::DoNotOptimize(copy.get());
  }
  state.SetBytesProcessed(state.iterations() * kNv12Bytes);
}
BENCHMARK(BM_InputCopy1080pNv12)->Unit(benchmark::kMicrosecond);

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
