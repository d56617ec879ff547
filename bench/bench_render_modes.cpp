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

#include "../tests/c_api/SyntheticClip.h"

namespace {

using namespace synthetic;

// One context per mode is fed one frame at a time from three input and three output buffers taken
// in turn. An iteration wraps the slot's two buffers, processes, waits on the fence if there is
// one, and frees the result and both images. Latency is clocked by hand because the iteration time
// also includes the wrapping and freeing.
const ClipFormat kFormat{1920, 1080};
constexpr int kPool = 3;

void BM_RenderMode(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  stelmar_debug_set_level(5);
  HostGraphicBuffers::install();
  stelmar_settings* settings = stelmar_settings_new();
  stelmar_settings_set_render_mode(settings, mode);
  stelmar_settings_set_synchronize_result(settings, 0);
  stelmar_context* context = stelmar_context_new(settings);
  std::vector<std::vector<uint8_t>> inputs(kPool, std::vector<uint8_t>(kFormat.frameBytes()));
  std::vector<std::vector<uint8_t>> outputs(kPool, std::vector<uint8_t>(kFormat.frameBytes()));
  for (int i = 0; i < kPool; ++i) {
    // The slots differ by one in each byte, modulo 256: byte 37 is 259 & 0xFF = 3 in slot 0 and 4
    // in slot 1.
    for (size_t b = 0; b < kFormat.frameBytes(); ++b) inputs[static_cast<size_t>(i)][b] = static_cast<uint8_t>((b * 7 + i) & 0xFF);
  }
  stelmar_context_start(context);
  int64_t frame = 0;
  double latencySum = 0.0;
  for (auto _ : state) {
    const auto slot = static_cast<size_t>(frame % kPool);
    // Inputs carry 10 to 12 and outputs 20 to 22, so a number stays with the same memory each time
    // its slot comes round.
    stelmar_image* image = HostGraphicBuffers::wrap(inputs[slot], 10 + static_cast<intptr_t>(slot), kFormat);
    stelmar_image* output = HostGraphicBuffers::wrap(outputs[slot], 20 + static_cast<intptr_t>(slot), kFormat);
    stelmar_input* input = stelmar_input_from_image(image);
    // Timestamps start at 1 s and step by a 30 Hz frame time, however fast the loop really runs.
    stelmar_input_set_timestamp(input, stelmar_date_time_from_nanoseconds(static_cast<uint64_t>(1000000000 + frame * 33333333)));
    stelmar_input_set_render_target(input, output);
    const auto start = std::chrono::steady_clock::now();
    stelmar_result* result = stelmar_context_process(context, input);
    const int fd = stelmar_fence_duplicate_fd(stelmar_result_get_fence(result));
    // The descriptor is a duplicate, so it is closed here. When it is negative there is nothing to
    // wait for and the latency ends with process returning.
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

// Wall-clock time matters here: a thread blocked in poll uses almost no CPU time, so a rate over
// CPU time would come out too high.
BENCHMARK(BM_RenderMode)->Arg(0)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
