// Render modes 0, 3 and 4 side by side at 1920 x 1080 through the C interface, on NV12
// graphic buffers of a host: frames per second, and the latency from process to the
// frame being in the host's output buffer (the fence descriptor polling readable in
// mode 3, process returning in the modes without a fence).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "stelmar.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPool = 3;
constexpr size_t kBytes = static_cast<size_t>(kWidth) * kHeight * 3 / 2;

void allocate(int32_t, int32_t, int32_t, int32_t, void**, void**, int32_t*, void*) {}
void allocateFrom(int32_t, int32_t, int32_t, int32_t, int32_t, intptr_t, intptr_t, void**, void**, void*) {}
void release(void*, intptr_t, void*) {}
void lock(void* handle, int32_t, void** out, void*) { *out = handle; }
void unlock(void*, void*) {}

stelmar_image* wrap(std::vector<uint8_t>& block, intptr_t identity) {
  stelmar_graphic_buffer* buffer =
      stelmar_graphic_buffer_new_v2(block.data(), block.data(), identity, kWidth, kHeight, kWidth, 17, 0, identity);
  return stelmar_graphic_buffer_yuv_420_semiplanar_new(buffer, kWidth, kHeight, kWidth, kWidth * kHeight);
}

void BM_RenderMode(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  stelmar_debug_set_level(5);
  stelmar_graphic_buffer_register_callbacks(&allocate, &allocateFrom, &release, &lock, &unlock);
  stelmar_settings* settings = stelmar_settings_new();
  stelmar_settings_set_render_mode(settings, mode);
  stelmar_settings_set_synchronize_result(settings, 0);
  stelmar_context* context = stelmar_context_new(settings);
  std::vector<std::vector<uint8_t>> inputs(kPool, std::vector<uint8_t>(kBytes));
  std::vector<std::vector<uint8_t>> outputs(kPool, std::vector<uint8_t>(kBytes));
  for (int i = 0; i < kPool; ++i) {
    for (size_t b = 0; b < kBytes; ++b) inputs[static_cast<size_t>(i)][b] = static_cast<uint8_t>((b * 7 + i) & 0xFF);
  }
  stelmar_context_start(context);
  int64_t frame = 0;
  double latencySum = 0.0;
  for (auto _ : state) {
    const auto slot = static_cast<size_t>(frame % kPool);
    stelmar_image* image = wrap(inputs[slot], 10 + static_cast<intptr_t>(slot));
    stelmar_image* output = wrap(outputs[slot], 20 + static_cast<intptr_t>(slot));
    stelmar_input* input = stelmar_input_from_image(image);
    stelmar_input_set_timestamp(input, stelmar_date_time_from_nanoseconds(static_cast<uint64_t>(1000000000 + frame * 33333333)));
    stelmar_input_set_render_target(input, output);
    const auto start = std::chrono::steady_clock::now();
    stelmar_result* result = stelmar_context_process(context, input);
    const int fd = stelmar_fence_duplicate_fd(stelmar_result_get_fence(result));
    if (fd >= 0) {
      pollfd request{fd, POLLIN, 0};
      poll(&request, 1, 5000);
      close(fd);
    }
    latencySum += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    stelmar_result_free(result);
    stelmar_image_free(image);
    stelmar_image_free(output);
    ++frame;
  }
  stelmar_context_invalidate_buffers(context);
  stelmar_context_free(context);
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frame), benchmark::Counter::kIsRate);
  state.counters["latency_ms"] = frame > 0 ? latencySum / static_cast<double>(frame) : 0.0;
  state.SetLabel(mode == 3 ? "mode 3 (portable layers on Mesa)" : mode == 0 ? "mode 0 (GPU, read back)" : "mode 4 (CPU)");
}

BENCHMARK(BM_RenderMode)->Arg(0)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
