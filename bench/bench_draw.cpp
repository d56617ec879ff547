// Costs of the CPU raster hot paths on camera-sized frames: YUV 4:2:0 to RGB and back
// through convertFrom, and bilinear resizing of the luma and chroma planes. Each figure
// is microseconds per frame (the time column); the peers (libyuv, OpenCV) run the same
// operation on the same input in the same run. The coefficients differ between the
// libraries, so compare time, not bytes. OpenCV runs on one thread, like the rasters.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/CleanupRegistry.h"
#include "ModuleList.h"
#include "draw/ColorRows.h"
#include "draw/DrawState.h"
#include "draw/FloatImage.h"
#include "draw/RasterMonochrome.h"
#include "draw/RasterRgb.h"
#include "draw/RasterRgba.h"
#include "draw/RasterUv.h"
#include "draw/RasterYuv420Semiplanar.h"

#ifdef STELMAR_BENCH_LIBYUV
#include <libyuv.h>
#endif
#ifdef STELMAR_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace stelmar {
namespace {

// Times conversions, resizes, copies, warps, flips, crops and gradients of the rasters, with the
// library peers built in only when their macro is defined. A benchmark prepares its input before
// the timing loop, mostly through testFrame, so the loop holds the operation and, for calls that
// return a new image, the making and release of that image. Names differ only in the last part,
// which tells whose code ran, so rows with the same stem are the ones to compare. DoNotOptimize on
// the output keeps the compiler from dropping work whose result is otherwise unread. main loads
// the library modules before the first raster is made.
constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

// A linear congruential generator, wrapping modulo 2^32, with a fixed seed so that each run and
// each peer sees the same bytes. The top byte is taken because the low bits of such a generator
// repeat after very short periods. The first state is 87628868, and shifted right by 24 it gives
// the byte 5.
void fillPattern(uint8_t* data, size_t size) {
  uint32_t state = 12345;
  for (size_t i = 0; i < size; ++i) {
    state = state * 1664525u + 1013904223u;
    data[i] = static_cast<uint8_t>(state >> 24);
  }
}

// Each plane is filled by its own call and so starts from the same seed: the chroma begins with
// the same bytes as the luma. The benchmark library may call a benchmark function several times
// while it settles on an iteration count, and the fixed seed gives each call the same frame.
Ref<RasterYuv420Semiplanar> testFrame() {
  Ref<RasterYuv420Semiplanar> frame = RasterYuv420Semiplanar::create(kWidth, kHeight);
  fillPattern(frame->luma()->data(), static_cast<size_t>(frame->luma()->buffer()->size()));
  fillPattern(frame->chroma()->data(), static_cast<size_t>(frame->chroma()->buffer()->size()));
  return frame;
}

void BM_YuvToRgb_Stelmar(benchmark::State& state) {
  Ref<RasterYuv420Semiplanar> frame = testFrame();
  for (auto _ : state) {
    // The result is made and released inside the loop, so that cost is part of the figure, unlike
    // the peers, which write into one buffer.
    Ref<RasterRgb> rgb = RasterRgb::convertFrom(frame.get());
    benchmark::DoNotOptimize(rgb->data());
  }
}
BENCHMARK(BM_YuvToRgb_Stelmar)->Unit(benchmark::kMicrosecond);

void BM_RgbToYuv_Stelmar(benchmark::State& state) {
  // The temporary frame lives until the end of this full expression, so the raw pointer from get()
  // stays valid throughout the conversion.
  Ref<RasterRgb> rgb = RasterRgb::convertFrom(testFrame().get());
  for (auto _ : state) {
    Ref<RasterYuv420Semiplanar> yuv = RasterYuv420Semiplanar::convertFrom(rgb.get());
    benchmark::DoNotOptimize(yuv->luma()->data());
  }
}
BENCHMARK(BM_RgbToYuv_Stelmar)->Unit(benchmark::kMicrosecond);

// The resizes draw into targets made once, as cv::resize writes into its sized Mat;
// resize() is the same draw into a target it makes per call.
void BM_ResizeLuma_Stelmar(benchmark::State& state) {
  Ref<RasterYuv420Semiplanar> frame = testFrame();
  // Both axes shrink by 1.5 (1920 / 1280 and 1080 / 720), which is not a whole number, so the
  // resize cannot simply pick or average fixed blocks of pixels.
  Ref<RasterMonochrome> small = RasterMonochrome::create(1280, 720);
  for (auto _ : state) {
    DrawState::create(small.get()).setInputImage(frame->luma().get()).setInterpolate(true).draw();
    benchmark::DoNotOptimize(small->data());
  }
}
BENCHMARK(BM_ResizeLuma_Stelmar)->Unit(benchmark::kMicrosecond);

void BM_ResizeChroma_Stelmar(benchmark::State& state) {
  Ref<RasterYuv420Semiplanar> frame = testFrame();
  // A full-size UV plane, as the monochrome one: 1920 x 1080 pairs to 1280 x 720.
  Ref<RasterUv> uv = RasterUv::create(kWidth, kHeight);
  fillPattern(uv->data(), static_cast<size_t>(uv->buffer()->size()));
  // Two bytes per pixel at the same dimensions as the luma resize, so this moves twice its bytes;
  // the OpenCV peer uses a CV_8UC2 image of the same size.
  Ref<RasterUv> small = RasterUv::create(1280, 720);
  for (auto _ : state) {
    DrawState::create(small.get()).setInputImage(uv.get()).setInterpolate(true).draw();
    benchmark::DoNotOptimize(small->data());
  }
}
BENCHMARK(BM_ResizeChroma_Stelmar)->Unit(benchmark::kMicrosecond);

// Resizes a whole NV12 frame, both planes in one call, with a new result each pass. The two
// callers cover a ratio of 1.5 (1920 to 1280) and an exact halving (3840 to 1920), which a scaler
// may handle by different paths. Widths and heights are even, as 4:2:0 chroma needs.
void yuvResize(benchmark::State& state, int32_t w, int32_t h, int32_t tw, int32_t th) {
  Ref<RasterYuv420Semiplanar> frame = RasterYuv420Semiplanar::create(w, h);
  fillPattern(frame->luma()->data(), static_cast<size_t>(frame->luma()->buffer()->size()));
  fillPattern(frame->chroma()->data(), static_cast<size_t>(frame->chroma()->buffer()->size()));
  for (auto _ : state) {
    Ref<Image> small = frame->resizeTo({tw, th});
    benchmark::DoNotOptimize(small.get());
  }
}
void BM_YuvResize1080To720_Stelmar(benchmark::State& state) { yuvResize(state, 1920, 1080, 1280, 720); }
void BM_YuvResize2160To1080_Stelmar(benchmark::State& state) { yuvResize(state, 3840, 2160, 1920, 1080); }
BENCHMARK(BM_YuvResize1080To720_Stelmar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_YuvResize2160To1080_Stelmar)->Unit(benchmark::kMicrosecond);

// Copies a frame into a target made once with the given stride. When the strides agree, the rows
// of both images are spaced alike; with kWidth + 64 the target's rows start 1984 bytes apart, so
// one block copy cannot serve and the rows have to be placed one by one.
void yuvCopy(benchmark::State& state, int32_t targetStride) {
  Ref<RasterYuv420Semiplanar> frame = testFrame();
  Ref<RasterYuv420Semiplanar> target = RasterYuv420Semiplanar::createWithStride(kWidth, kHeight, targetStride);
  for (auto _ : state) {
    target->copyFrom(*frame);
    benchmark::DoNotOptimize(target->luma()->data());
  }
}
void BM_YuvCopyEqualStrides_Stelmar(benchmark::State& state) { yuvCopy(state, kWidth); }
void BM_YuvCopyOtherStride_Stelmar(benchmark::State& state) { yuvCopy(state, kWidth + 64); }
BENCHMARK(BM_YuvCopyEqualStrides_Stelmar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_YuvCopyOtherStride_Stelmar)->Unit(benchmark::kMicrosecond);

void BM_YuvCopy_Memcpy(benchmark::State& state) {
  Ref<RasterYuv420Semiplanar> frame = testFrame();
  std::vector<uint8_t> target(static_cast<size_t>(kWidth) * kHeight * 3 / 2);
  for (auto _ : state) {
    // Deliberately reads beyond the luma plane into the chroma: 2073600 + 1036800 = 3110400 bytes
    // from one pointer. This holds only while the frame's stride equals its width and the chroma
    // follows the luma without a gap.
    std::memcpy(target.data(), frame->luma()->data(), target.size());
    benchmark::DoNotOptimize(target.data());
  }
}
BENCHMARK(BM_YuvCopy_Memcpy)->Unit(benchmark::kMicrosecond);


// Conversions to grey and RGBA, a transformed draw, flips and crops, the peers into
// buffers allocated once before the loop. Ours write into a target made once where the
// library has a call for it (a draw, convertInto), else through the rasters' own calls,
// which allocate their result, as a caller sees them.
void BM_Nv12ToGrey_Stelmar(benchmark::State& state) {
  Ref<RasterYuv420Semiplanar> frame = testFrame();
  Ref<RasterMonochrome> grey = RasterMonochrome::create(kWidth, kHeight);
  for (auto _ : state) {
    // Source and target have the same size, so pixels map one to one and no interpolation is
    // requested.
    DrawState::create(grey.get()).setInputImage(frame.get()).draw();
    benchmark::DoNotOptimize(grey->data());
  }
}
BENCHMARK(BM_Nv12ToGrey_Stelmar)->Unit(benchmark::kMicrosecond);

// Goes through convertFrom, which returns a new raster each pass. The rows benchmark after it does
// the same conversion without that, so the gap between the two is the cost around the row loop.
void BM_RgbToGrey_Stelmar(benchmark::State& state) {
  Ref<RasterRgb> rgb = RasterRgb::convertFrom(testFrame().get());
  for (auto _ : state) {
    Ref<RasterMonochrome> grey = RasterMonochrome::convertFrom(rgb.get());
    benchmark::DoNotOptimize(grey->data());
  }
}
BENCHMARK(BM_RgbToGrey_Stelmar)->Unit(benchmark::kMicrosecond);

// The rows alone into a raster allocated once, as the peers write theirs.
void BM_RgbToGreyRows_Stelmar(benchmark::State& state) {
  Ref<RasterRgb> rgb = RasterRgb::convertFrom(testFrame().get());
  Ref<RasterMonochrome> grey = RasterMonochrome::create(kWidth, kHeight);
  for (auto _ : state) {
    // Rows are addressed through row(y) on both sides, so the loop does not depend on either
    // raster being tightly packed.
    for (int32_t y = 0; y < kHeight; ++y) rgbRowToLuma(rgb->row(y), grey->row(y), kWidth);
    benchmark::DoNotOptimize(grey->data());
  }
  // Puts what activeColorRow reports for this conversion beside the timing, so that results from
  // different machines can be told apart.
  state.SetLabel(activeColorRow(ColorRowKind::RgbToLuma));
}
BENCHMARK(BM_RgbToGreyRows_Stelmar)->Unit(benchmark::kMicrosecond);

void BM_RgbaToGrey_Stelmar(benchmark::State& state) {
  Ref<RasterRgba> rgba = RasterRgba::convertFrom(testFrame().get());
  for (auto _ : state) {
    Ref<RasterMonochrome> grey = RasterMonochrome::convertFrom(rgba.get());
    benchmark::DoNotOptimize(grey->data());
  }
}
BENCHMARK(BM_RgbaToGrey_Stelmar)->Unit(benchmark::kMicrosecond);

void BM_Nv12ToRgba_Stelmar(benchmark::State& state) {
  Ref<RasterYuv420Semiplanar> frame = testFrame();
  Ref<RasterRgba> rgba = RasterRgba::create(kWidth, kHeight);
  for (auto _ : state) {
    // The target is made once at the frame's size, so this figure leaves out allocation, as the
    // peer's does.
    RasterRgba::convertInto(frame.get(), *rgba);
    benchmark::DoNotOptimize(rgba->data());
  }
}
BENCHMARK(BM_Nv12ToRgba_Stelmar)->Unit(benchmark::kMicrosecond);

void BM_RgbToRgba_Stelmar(benchmark::State& state) {
  Ref<RasterRgb> rgb = RasterRgb::convertFrom(testFrame().get());
  Ref<RasterRgba> rgba = RasterRgba::create(kWidth, kHeight);
  for (auto _ : state) {
    RasterRgba::convertInto(rgb.get(), *rgba);
    benchmark::DoNotOptimize(rgba->data());
  }
}
BENCHMARK(BM_RgbToRgba_Stelmar)->Unit(benchmark::kMicrosecond);

// Rotation by 1 degree and scaling by 1.05 about the frame centre, in pixels.
constexpr float kAngle = 0.017453292f;
constexpr float kScale = 1.05f;

// Builds the map x' = a*x + e*y + m, y' = b*x + f*y + n. The scale is already folded into c and s,
// and the translation is chosen so that (cx, cy) maps to itself: x' = c*(x - cx) - s*(y - cy) +
// cx. Changing one sign in the matrix means changing the matching sign in m or n, or the centre
// drifts.
FloatTransform3D rotationAboutCentre(float cx, float cy) {
  FloatTransform3D t = FloatTransform3D::identity();
  const float c = kScale * std::cos(kAngle);
  const float s = kScale * std::sin(kAngle);
  t.a = c;
  t.b = s;
  t.e = -s;
  t.f = c;
  // For the centre (960, 540), c is about 1.04984 and s about 0.01833, so m is about -37.95 and n
  // about -44.51. Check: 1007.85 - 9.90 - 37.95 = 960.
  t.m = cx - c * cx + s * cy;
  t.n = cy - s * cx - c * cy;
  return t;
}

void BM_DrawTransformedNv12_Stelmar(benchmark::State& state) {
  Ref<RasterYuv420Semiplanar> frame = testFrame();
  Ref<RasterYuv420Semiplanar> target = RasterYuv420Semiplanar::create(kWidth, kHeight);
  const FloatTransform3D transform = rotationAboutCentre(kWidth / 2.0f, kHeight / 2.0f);
  for (auto _ : state) {
    // The transform is in pixels, so the frame's size goes along with it; the translation part
    // would be wrong for a frame of another size.
    DrawState::create(target.get()).setInputImage(frame.get()).setInterpolate(true).setPixelTransform(transform, frame->size()).draw();
    benchmark::DoNotOptimize(target->luma()->data());
  }
}
BENCHMARK(BM_DrawTransformedNv12_Stelmar)->Unit(benchmark::kMicrosecond);

void BM_FlipNv12_Stelmar(benchmark::State& state) {
  Ref<RasterYuv420Semiplanar> frame = testFrame();
  Ref<RasterYuv420Semiplanar> target = RasterYuv420Semiplanar::create(kWidth, kHeight);
  for (auto _ : state) {
    DrawState::create(target.get()).setInputImage(frame.get()).setFlipX(true).draw();
    benchmark::DoNotOptimize(target->luma()->data());
  }
}
BENCHMARK(BM_FlipNv12_Stelmar)->Unit(benchmark::kMicrosecond);

void BM_CropNv12_Stelmar(benchmark::State& state) {
  Ref<RasterYuv420Semiplanar> frame = testFrame();
  // The centre 1280 x 720.
  const FloatBox2D box{FloatPoint2D{320.0f, 180.0f}, FloatVector2D{1280.0f, 720.0f}};
  for (auto _ : state) {
    Ref<RasterYuv420Semiplanar> cropped = frame->crop(box);
    benchmark::DoNotOptimize(cropped->luma()->data());
  }
}
BENCHMARK(BM_CropNv12_Stelmar)->Unit(benchmark::kMicrosecond);

constexpr int32_t kGradientWidth = 640;
constexpr int32_t kGradientHeight = 360;

void BM_Gradients_Stelmar(benchmark::State& state) {
  Ref<RasterMonochrome> image = RasterMonochrome::create(kGradientWidth, kGradientHeight);
  fillPattern(image->data(), static_cast<size_t>(image->buffer()->size()));
  // Leaves a margin of 4 pixels on each side, 632 x 352 in all. The derivative's outermost taps
  // lie 4 pixels from the centre, so none of them reaches outside the image. The outputs are sized
  // to this box, not to the image.
  const IntBox2D box = IntBox2D::createFromValues(4, 4, kGradientWidth - 8, kGradientHeight - 8);
  auto dx = FloatImage::create(box.size.x, box.size.y);
  auto dy = FloatImage::create(box.size.x, box.size.y);
  for (auto _ : state) {
    image->computeGradients(box, *dx, *dy);
    benchmark::DoNotOptimize(dx->data());
  }
}
BENCHMARK(BM_Gradients_Stelmar)->Unit(benchmark::kMicrosecond);

#ifdef STELMAR_BENCH_LIBYUV
// Both buffers are packed without padding: chroma starts w * h bytes in, and its stride equals the
// luma's, since half as many pairs take two bytes each. For 1920 x 1080 to 1280 x 720 the chroma
// offsets are 2073600 and 921600.
void nv12Scale(benchmark::State& state, int32_t w, int32_t h, int32_t tw, int32_t th) {
  std::vector<uint8_t> source(static_cast<size_t>(w) * h * 3 / 2);
  fillPattern(source.data(), source.size());
  std::vector<uint8_t> target(static_cast<size_t>(tw) * th * 3 / 2);
  for (auto _ : state) {
    libyuv::NV12Scale(source.data(), w, source.data() + w * h, w, w, h, target.data(), tw, target.data() + tw * th,
                      tw, tw, th, libyuv::kFilterBilinear);
    benchmark::DoNotOptimize(target.data());
  }
}
void BM_YuvResize1080To720_Libyuv(benchmark::State& state) { nv12Scale(state, 1920, 1080, 1280, 720); }
void BM_YuvResize2160To1080_Libyuv(benchmark::State& state) { nv12Scale(state, 3840, 2160, 1920, 1080); }
BENCHMARK(BM_YuvResize1080To720_Libyuv)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_YuvResize2160To1080_Libyuv)->Unit(benchmark::kMicrosecond);

void BM_YuvToRgb_Libyuv(benchmark::State& state) {
  Ref<RasterYuv420Semiplanar> frame = testFrame();
  std::vector<uint8_t> rgb(static_cast<size_t>(kWidth) * kHeight * 3);
  for (auto _ : state) {
    // In libyuv, RAW means the bytes r, g, b in memory, while its RGB24 means b, g, r.
    libyuv::NV12ToRAW(frame->luma()->data(), frame->stride(), frame->chroma()->data(), frame->stride(), rgb.data(),
                      kWidth * 3, kWidth, kHeight);
    benchmark::DoNotOptimize(rgb.data());
  }
}
BENCHMARK(BM_YuvToRgb_Libyuv)->Unit(benchmark::kMicrosecond);

void BM_RgbToYuv_Libyuv(benchmark::State& state) {
  Ref<RasterRgb> rgb = RasterRgb::convertFrom(testFrame().get());
  std::vector<uint8_t> yuv(static_cast<size_t>(kWidth) * kHeight * 3 / 2);
  uint8_t* y = yuv.data();
  // I420 output has separate U and V planes, a quarter of the luma size each: U starts at byte
  // 2073600 and V at 2592000. It comes to the same number of bytes as NV12, without interleaving
  // the pairs.
  uint8_t* u = y + kWidth * kHeight;
  uint8_t* v = u + kWidth * kHeight / 4;
  for (auto _ : state) {
    libyuv::RAWToI420(rgb->data(), rgb->stride(), y, kWidth, u, kWidth / 2, v, kWidth / 2, kWidth, kHeight);
    benchmark::DoNotOptimize(yuv.data());
  }
}
BENCHMARK(BM_RgbToYuv_Libyuv)->Unit(benchmark::kMicrosecond);
void BM_RgbToGrey_Libyuv(benchmark::State& state) {
  Ref<RasterRgb> rgb = RasterRgb::convertFrom(testFrame().get());
  std::vector<uint8_t> grey(static_cast<size_t>(kWidth) * kHeight);
  for (auto _ : state) {
    libyuv::RAWToJ400(rgb->data(), rgb->stride(), grey.data(), kWidth, kWidth, kHeight);
    benchmark::DoNotOptimize(grey.data());
  }
}
BENCHMARK(BM_RgbToGrey_Libyuv)->Unit(benchmark::kMicrosecond);
// The same work under a second name, so that the rows benchmark has a peer with a matching stem.
void BM_RgbToGreyRows_Libyuv(benchmark::State& state) { BM_RgbToGrey_Libyuv(state); }
BENCHMARK(BM_RgbToGreyRows_Libyuv)->Unit(benchmark::kMicrosecond);

void BM_RgbaToGrey_Libyuv(benchmark::State& state) {
  Ref<RasterRgba> rgba = RasterRgba::convertFrom(testFrame().get());
  std::vector<uint8_t> grey(static_cast<size_t>(kWidth) * kHeight);
  for (auto _ : state) {
    // libyuv names formats by their 32-bit word: bytes r, g, b, a are its ABGR.
    libyuv::ABGRToJ400(rgba->data(), rgba->stride(), grey.data(), kWidth, kWidth, kHeight);
    benchmark::DoNotOptimize(grey.data());
  }
}
BENCHMARK(BM_RgbaToGrey_Libyuv)->Unit(benchmark::kMicrosecond);

void BM_Nv12ToRgba_Libyuv(benchmark::State& state) {
  Ref<RasterYuv420Semiplanar> frame = testFrame();
  std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
  for (auto _ : state) {
    // Four output bytes per pixel make a row 7680 bytes. ABGR is again libyuv's name for the byte
    // order r, g, b, a.
    libyuv::NV12ToABGR(frame->luma()->data(), frame->stride(), frame->chroma()->data(), frame->stride(), rgba.data(),
                       kWidth * 4, kWidth, kHeight);
    benchmark::DoNotOptimize(rgba.data());
  }
}
BENCHMARK(BM_Nv12ToRgba_Libyuv)->Unit(benchmark::kMicrosecond);

void BM_RgbToRgba_Libyuv(benchmark::State& state) {
  Ref<RasterRgb> rgb = RasterRgb::convertFrom(testFrame().get());
  std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
  for (auto _ : state) {
    libyuv::RAWToRGBA(rgb->data(), rgb->stride(), rgba.data(), kWidth * 4, kWidth, kHeight);
    benchmark::DoNotOptimize(rgba.data());
  }
}
BENCHMARK(BM_RgbToRgba_Libyuv)->Unit(benchmark::kMicrosecond);

void BM_FlipNv12_Libyuv(benchmark::State& state) {
  Ref<RasterYuv420Semiplanar> frame = testFrame();
  std::vector<uint8_t> target(static_cast<size_t>(kWidth) * kHeight * 3 / 2);
  for (auto _ : state) {
    // The chroma is mirrored by pairs, not by bytes: reversing single bytes would swap U and V.
    libyuv::NV12Mirror(frame->luma()->data(), frame->stride(), frame->chroma()->data(), frame->stride(), target.data(),
                       kWidth, target.data() + kWidth * kHeight, kWidth, kWidth, kHeight);
    benchmark::DoNotOptimize(target.data());
  }
}
BENCHMARK(BM_FlipNv12_Libyuv)->Unit(benchmark::kMicrosecond);

void BM_CropNv12_Libyuv(benchmark::State& state) {
  Ref<RasterYuv420Semiplanar> frame = testFrame();
  std::vector<uint8_t> target(static_cast<size_t>(1280) * 720 * 3 / 2);
  const int64_t stride = frame->stride();
  for (auto _ : state) {
    // NV12Copy has no crop arguments, so the crop lies in the start pointers. The box begins at
    // (320, 180); in the chroma that is row 90 and pair 160, which is again byte 320. With a
    // stride of 1920 the offsets are 345920 and 173120. Both origins must be even, or the chroma
    // would start between pairs or rows.
    libyuv::NV12Copy(frame->luma()->data() + 180 * stride + 320, frame->stride(),
                     frame->chroma()->data() + 90 * stride + 320, frame->stride(), target.data(), 1280,
                     target.data() + 1280 * 720, 1280, 1280, 720);
    benchmark::DoNotOptimize(target.data());
  }
}
BENCHMARK(BM_CropNv12_Libyuv)->Unit(benchmark::kMicrosecond);
#endif

#ifdef STELMAR_BENCH_OPENCV
void BM_YuvToRgb_OpenCV(benchmark::State& state) {
  // The thread count is a global OpenCV setting, so each OpenCV benchmark sets it itself and gives
  // the same figure when a filter runs it alone.
  cv::setNumThreads(1);
  Ref<RasterYuv420Semiplanar> frame = testFrame();
  // The frame's buffer holds luma then chroma contiguously (NV12).
  const cv::Mat nv12(kHeight * 3 / 2, kWidth, CV_8UC1, frame->luma()->data());
  // The output already has the size and type cvtColor wants, so OpenCV reuses its memory and the
  // loop does not allocate.
  cv::Mat rgb(kHeight, kWidth, CV_8UC3);
  for (auto _ : state) {
    cv::cvtColor(nv12, rgb, cv::COLOR_YUV2RGB_NV12);
    benchmark::DoNotOptimize(rgb.data);
  }
}
BENCHMARK(BM_YuvToRgb_OpenCV)->Unit(benchmark::kMicrosecond);

void BM_RgbToYuv_OpenCV(benchmark::State& state) {
  cv::setNumThreads(1);
  Ref<RasterRgb> rgb = RasterRgb::convertFrom(testFrame().get());
  // This Mat borrows the raster's memory and neither copies nor frees it, so rgb has to outlive
  // it. The stride is passed because rows may be padded.
  const cv::Mat source(kHeight, kWidth, CV_8UC3, rgb->data(), static_cast<size_t>(rgb->stride()));
  cv::Mat yuv(kHeight * 3 / 2, kWidth, CV_8UC1);
  for (auto _ : state) {
    cv::cvtColor(source, yuv, cv::COLOR_RGB2YUV_I420);
    benchmark::DoNotOptimize(yuv.data);
  }
}
BENCHMARK(BM_RgbToYuv_OpenCV)->Unit(benchmark::kMicrosecond);

void BM_Nv12ToGrey_OpenCV(benchmark::State& state) {
  cv::setNumThreads(1);
  Ref<RasterYuv420Semiplanar> frame = testFrame();
  // One single-channel image of 1620 rows, 1080 of luma and 540 of chroma. No stride is given, so
  // OpenCV takes the rows to be 1920 bytes apart.
  const cv::Mat nv12(kHeight * 3 / 2, kWidth, CV_8UC1, frame->luma()->data());
  cv::Mat grey(kHeight, kWidth, CV_8UC1);
  for (auto _ : state) {
    // The grey image is the luma plane itself, so this amounts to copying the first 1080 rows.
    cv::cvtColor(nv12, grey, cv::COLOR_YUV2GRAY_NV12);
    benchmark::DoNotOptimize(grey.data);
  }
}
BENCHMARK(BM_Nv12ToGrey_OpenCV)->Unit(benchmark::kMicrosecond);

// Both planes through the same 2 x 3 matrix (the chroma plane's at half scale), bilinear.
void BM_DrawTransformedNv12_OpenCV(benchmark::State& state) {
  cv::setNumThreads(1);
  Ref<RasterYuv420Semiplanar> frame = testFrame();
  const cv::Mat luma(kHeight, kWidth, CV_8UC1, frame->luma()->data(), static_cast<size_t>(frame->stride()));
  // Two channels per element, so U and V are interpolated separately and the width counts pairs,
  // 960 of them, while the stride stays in bytes.
  const cv::Mat chroma(kHeight / 2, kWidth / 2, CV_8UC2, frame->chroma()->data(), static_cast<size_t>(frame->stride()));
  cv::Mat lumaOut(kHeight, kWidth, CV_8UC1);
  cv::Mat chromaOut(kHeight / 2, kWidth / 2, CV_8UC2);
  const FloatTransform3D t = rotationAboutCentre(kWidth / 2.0f, kHeight / 2.0f);
  // The chroma centre is (480, 270). Rotation and scale are unchanged and only the translation
  // halves, to about -18.98 and -22.25, which keeps colour aligned with the luma.
  const FloatTransform3D h = rotationAboutCentre(kWidth / 4.0f, kHeight / 4.0f);
  // OpenCV reads the matrix by rows, x' first, so the fields are picked as a, e, m and then b, f,
  // n. Listing them as a, b, ... would turn the image the other way.
  const cv::Mat m = (cv::Mat_<float>(2, 3) << t.a, t.e, t.m, t.b, t.f, t.n);
  const cv::Mat mh = (cv::Mat_<float>(2, 3) << h.a, h.e, h.m, h.b, h.f, h.n);
  for (auto _ : state) {
    // Without WARP_INVERSE_MAP the matrix is taken as source to target, and OpenCV inverts it. The
    // scale of 1.05 outweighs the 1 degree turn: the farthest samples lie about 923 and 530 pixels
    // from the centre, inside 960 and 540, so the border fill is not reached.
    cv::warpAffine(luma, lumaOut, m, lumaOut.size(), cv::INTER_LINEAR);
    cv::warpAffine(chroma, chromaOut, mh, chromaOut.size(), cv::INTER_LINEAR);
    benchmark::DoNotOptimize(lumaOut.data);
  }
}
BENCHMARK(BM_DrawTransformedNv12_OpenCV)->Unit(benchmark::kMicrosecond);

void BM_Gradients_OpenCV(benchmark::State& state) {
  cv::setNumThreads(1);
  cv::Mat image(kGradientHeight, kGradientWidth, CV_8UC1);
  fillPattern(image.data, image.total());
  // The same five taps, two pixels apart, and the same 1/24 scale.
  const cv::Mat derivative = (cv::Mat_<float>(1, 9) << 1, 0, -8, 0, 0, 0, 8, 0, -1) / 24.0f;
  // A single tap of 1 leaves its axis unchanged, so each filter call differentiates along one axis
  // only.
  const cv::Mat pass = (cv::Mat_<float>(1, 1) << 1.0f);
  cv::Mat dx(kGradientHeight, kGradientWidth, CV_32F);
  cv::Mat dy(kGradientHeight, kGradientWidth, CV_32F);
  for (auto _ : state) {
    // The horizontal kernel comes first, the vertical second; swapping them turns dx into dy. On a
    // ramp rising by 1 per pixel the taps give -4 + 16 + 16 - 4 = 24, and the 1/24 scale makes
    // that a gradient of 1. The filter covers all 640 x 360 pixels, borders included, about 3.6
    // percent more than the box above.
    cv::sepFilter2D(image, dx, CV_32F, derivative, pass);
    cv::sepFilter2D(image, dy, CV_32F, pass, derivative);
    benchmark::DoNotOptimize(dx.data);
    benchmark::DoNotOptimize(dy.data);
  }
}
BENCHMARK(BM_Gradients_OpenCV)->Unit(benchmark::kMicrosecond);

void resizeOpenCV(benchmark::State& state, int type) {
  cv::setNumThreads(1);
  cv::Mat source(kHeight, kWidth, type);
  // total() counts pixels, so it is multiplied by the bytes per pixel: 2073600 for CV_8UC1 and
  // 4147200 for CV_8UC2.
  fillPattern(source.data, source.total() * source.elemSize());
  cv::Mat small(720, 1280, type);
  for (auto _ : state) {
    // With both scale factors 0, OpenCV derives them from the given size.
    cv::resize(source, small, cv::Size(1280, 720), 0, 0, cv::INTER_LINEAR);
    benchmark::DoNotOptimize(small.data);
  }
}
void BM_ResizeLuma_OpenCV(benchmark::State& state) { resizeOpenCV(state, CV_8UC1); }
void BM_ResizeChroma_OpenCV(benchmark::State& state) { resizeOpenCV(state, CV_8UC2); }
BENCHMARK(BM_ResizeLuma_OpenCV)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ResizeChroma_OpenCV)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
}  // namespace stelmar

int main(int argc, char** argv) {
  stelmar::loadLibraryModules();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The rasters are locals of the benchmark functions, so they have been released by the time the
  // modules are unloaded.
  stelmar::unloadLibraryModules();
  return 0;
}
