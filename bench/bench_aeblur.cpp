// Motion blur reduction next to the frame work it accompanies: one
// stelmar_aeblur_context_process call (Tarvik 2Q, without a gyroscope and with a 200 Hz
// host gyroscope whose samples the call fetches), one blur analyzer frame on 1920 x 1080
// NV12 (luma sampled every 19th pixel and row, tone table, schedule), and, as the
// yardsticks in the same run, the CPU warp of that frame (9 x 33 patch grid, 1 and 7
// threads, as bench_warp) and a plain copy of its bytes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "ModuleList.h"
#include "camera/CameraWarp.h"
#include "camera/DeviceCalibrations.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "graph/Frame.h"
#include "graph/FrameHeader.h"
#include "graph/Meta.h"
#include "pipeline/CpuPatchProcessor.h"
#include "pipeline/Warper.h"
#include "settings/MetaSlots.h"
#include "settings/Settings.h"
#include "stabilizer/BlurAnalyzerNode.h"
#include "stabilizer/MotionClassScores.h"
#include "stelmar.h"

namespace stelmar {
namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
// Ticks are 100 ns, so a second has 10000000: 10000000 / 30 = 333333 with the fraction dropped,
// and 50000 ticks are 5 ms.
constexpr uint64_t kFrameTicks = 333333;  // 30 frames per second
constexpr uint64_t kGyroTicks = 50000;    // 200 Hz

// Fills both planes from one generator with a fixed seed, so the benchmarks that call this work on
// identical bytes. The loop covers the whole plane buffer, including row padding if there is some.
Ref<RasterYuv420Semiplanar> testFrame() {
  Ref<RasterYuv420Semiplanar> frame = RasterYuv420Semiplanar::create(kWidth, kHeight);
  uint32_t state = 12345;
  for (ByteBuffer* plane : {frame->luma()->buffer().get(), frame->chroma()->buffer().get()}) {
    uint8_t* data = plane->pointer();
    for (int64_t i = 0; i < plane->size(); ++i) {
      // Unsigned arithmetic wraps modulo 2^32. The top byte is taken because the low bits of such
      // a generator repeat quickly; the lowest one merely alternates, as multiplier and increment
      // are both odd.
      state = state * 1664525u + 1013904223u;
      data[i] = static_cast<uint8_t>(state >> 24);
    }
  }
  return frame;
}

// Gyroscope callback: answers a request for a time range with a new set of samples on a fixed 5 ms
// grid. Values depend on the sample time alone, so overlapping requests agree. The set is handed
// to the caller and no pointer to it is kept here.
stelmar_angular_velocity_measurements* handShake(stelmar_date_time start, stelmar_time_span length, void*) {
  stelmar_angular_velocity_measurements* set = stelmar_angular_velocity_measurements_new_v2();
  const uint64_t end = start.ticks + static_cast<uint64_t>(length.ticks);
  // Rounds the start up to the next grid time: 100333333 gives 2007 * 50000 = 100350000, while
  // 100000000 is on the grid and stays. A sample exactly at the end is included.
  for (uint64_t t = (start.ticks + kGyroTicks - 1) / kGyroTicks * kGyroTicks; t <= end; t += kGyroTicks) {
    // One turn per second times 8 gives an 8 Hz swing. The modulo comes before the conversion to
    // float because values below 10000000 fit its 24-bit mantissa exactly; the phase wraps after 8
    // whole turns, so there is no jump.
    const float phase = static_cast<float>(t % 10000000) * 6.2831853e-7f * 8.0f;
    stelmar_angular_velocity_measurements_add(
        set, stelmar_angular_velocity_measurement_new(0.05f * std::sin(phase), 0.03f * std::cos(phase), 0.01f,
                                                      stelmar_date_time{t}));
  }
  return set;
}

// Building the input and freeing the result are inside the timed loop, so the figure covers the
// whole sequence of C calls for a frame. Argument 0 runs without a sensor, 1 with handShake.
void BM_AeblurProcess(benchmark::State& state) {
  const bool withGyro = state.range(0) != 0;
  stelmar_settings* settings = stelmar_settings_new();
  stelmar_settings_set_device_name(settings, "Tarvik2Q");
  if (withGyro) {
    // The sensor is registered before the context is created from these settings. The last
    // argument is null because handShake ignores its third parameter.
    stelmar_settings_register_motion_sensor(settings,
                                            stelmar_gyro_sensor_new(&handShake, stelmar_time_span{kGyroTicks}, nullptr));
  }
  stelmar_aeblur_context* context = stelmar_aeblur_context_new(settings);
  uint64_t now = 100000000;
  for (auto _ : state) {
    stelmar_aeblur_input* input = stelmar_aeblur_input_new();
    stelmar_aeblur_input_set_timestamp(input, stelmar_date_time{now});
    stelmar_aeblur_input_set_sensor_gain(input, 50.0f);
    stelmar_aeblur_input_set_gain(input, 25.0f);
    // 10 ms, against 5 ms for the HDR short exposure below.
    stelmar_aeblur_input_set_exposure_time(input, stelmar_time_span{100000});
    stelmar_aeblur_input_set_hdr_short_gain(input, 4.0f);
    stelmar_aeblur_input_set_hdr_short_exposure_time(input, stelmar_time_span{50000});
    stelmar_aeblur_result* result = stelmar_aeblur_context_process(context, input);
    // The gain is read before the result is freed on the next line; the order must stay.
    benchmark::DoNotOptimize(stelmar_aeblur_result_get_gain(result));
    stelmar_aeblur_result_free(result);
    // Timestamps advance by one frame period, as in a stream: 100000000, 100333333, 100666666.
    now += kFrameTicks;
  }
  stelmar_aeblur_context_free(context);
}
BENCHMARK(BM_AeblurProcess)->Arg(0)->Arg(1)->ArgName("gyro")->Unit(benchmark::kMicrosecond);

// Settings, header, table and frame are built once. The loop applies the same node to the same
// frame, so only the analysis is timed and the node's state carries over between iterations.
void BM_BlurAnalyzerFrame(benchmark::State& state) {
  Settings settings;
  settings.getStabilizerSettings().setMotionBlurReduction(1);
  settings.setDeviceCalibration(std::make_unique<Tarvik2QCalibration>());
  std::unique_ptr<BlurAnalyzerNode> node = BlurAnalyzerNode::create(&settings);
  Ref<RasterYuv420Semiplanar> image = testFrame();
  Ref<FrameHeader> header = Ref<FrameHeader>::share(FrameHeader::create(
      DateTime::fromTicks(100000000), TimeSpan::fromTicks(280000), 1500.0f, TimeSpan::fromTicks(100000), 1.0f,
      INFINITY, INFINITY));
  header->setInputImage(image.get());
  header->setSensitivity(1500);
  Meta* table = MetaSlots::createMeta(MetaSlots::count(), &newIdentityCameraWarp);
  for (int32_t slot : MetaSlots::all()) {
    // Slots without a default value are null and are left out of the header.
    if (table->get(slot) != nullptr) header->addMetaValue(table->get(slot));
  }
  auto* scores = new MotionClassScores();
  scores->drift = 0.02f;
  header->addMetaValue(scores);
  table->setWritable();
  // The same scores object goes into the header's values and the table's slot, so both give the
  // same drift.
  table->set(MetaSlots::motionClassScores, scores);
  // Not read again: it gives the table an owner for as long as the frame is in use.
  Ref<Meta> held = Ref<Meta>::share(table);
  const Frame frame = Frame::create(header.get(), nullptr, kWidth, kHeight, FrameTransform{}, table);
  for (auto _ : state) {
    benchmark::DoNotOptimize(node->apply(frame).getHeader());
  }
  benchmark::DoNotOptimize(header->getOutputSensitivity());
}
BENCHMARK(BM_BlurAnalyzerFrame)->Unit(benchmark::kMicrosecond);

void BM_WarpFrame(benchmark::State& state) {
  const int32_t threads = static_cast<int32_t>(state.range(0));
  Ref<RasterYuv420Semiplanar> source = testFrame();
  Ref<RasterYuv420Semiplanar> target = RasterYuv420Semiplanar::create(kWidth, kHeight);
  const float degree = 3.14159265358979f / 180.0f;
  const std::unique_ptr<CameraWarp> warp = CameraWarp::fromSimilarity(
      FloatVector3D::zero(), Quaternion::createRotationZ(2.0f * degree) * Quaternion::createRotationY(degree), 1.0f);
  GridWarper warper(std::make_unique<CpuPatchProcessor>(threads), 9, 33);
  const FloatVector2D size{static_cast<float>(kWidth), static_cast<float>(kHeight)};
  // The render task is made once, outside the loop, so the timing covers running it and not its
  // preparation.
  const std::unique_ptr<RenderTask> task = warper.createRenderTask(size, size, 1500.0f, 1.0f, *warp);
  for (auto _ : state) {
    task->run(source.get(), target.get());
    benchmark::DoNotOptimize(target->luma()->data());
  }
}
// Wall time is needed because the default, CPU time of the calling thread, would miss work done on
// other threads.
BENCHMARK(BM_WarpFrame)->Arg(1)->Arg(7)->ArgName("threads")->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CopyFrame(benchmark::State& state) {
  Ref<RasterYuv420Semiplanar> source = testFrame();
  Ref<RasterYuv420Semiplanar> target = RasterYuv420Semiplanar::create(kWidth, kHeight);
  for (auto _ : state) {
    // The source's size serves for both buffers, which holds because the target was created with
    // the same dimensions.
    std::memcpy(target->luma()->data(), source->luma()->data(), static_cast<size_t>(source->luma()->buffer()->size()));
    std::memcpy(target->chroma()->data(), source->chroma()->data(),
                static_cast<size_t>(source->chroma()->buffer()->size()));
    benchmark::DoNotOptimize(target->luma()->data());
  }
}
BENCHMARK(BM_CopyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace stelmar

// Replaces the stock benchmark main because the library's modules must be loaded before a
// benchmark runs and unloaded after the last one.
int main(int argc, char** argv) {
  stelmar::loadLibraryModules();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  stelmar::unloadLibraryModules();
  return 0;
}
