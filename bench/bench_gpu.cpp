// GPU transfers as the OpenGL images use them: a plane uploaded into its texture and
// read back through a framebuffer, per frame, on llvmpipe (or the device's driver).
// Their peer is plain GL doing the same transfer of the same texture (glTexSubImage2D,
// glReadPixels RGBA into a buffer made once); memcpy of the same bytes is the floor,
// which no GL transfer reaches. Also a fence issued and waited for per frame: the
// portable native fence against plain EGL doing the same (a fence sync, an eventfd that
// a waiter thread signals once the sync is), and against a bare GL fence wait, which
// hands out no descriptor and so is its floor.
#include <benchmark/benchmark.h>

#include <EGL/egl.h>
#include <GLES3/gl3.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/Exception.h"
#include "gpu/opengl/Context.h"
#include "gpu/GpuImage.h"
#include "gpu/OpenGLContext.h"
#include "gpu/opengl/FenceFuture.h"
#include "draw/RasterMonochrome.h"
#include "draw/RasterUv.h"
#include "draw/RasterYuv420Semiplanar.h"

namespace stelmar {
namespace {

Context* gContext = nullptr;
OpenGLContext* gImages = nullptr;

struct Plane {
  int32_t format;
  int32_t width;
  int32_t height;
  int32_t bytesPerPixel;
};

const Plane kLuma{0, 1920, 1080, 1};
const Plane kChroma{3, 960, 540, 2};

void uploadAndReadBack(benchmark::State& state, const Plane& plane) {
  const int32_t stride = plane.width * plane.bytesPerPixel;
  std::vector<uint8_t> pixels(static_cast<size_t>(stride) * plane.height);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> readBack(static_cast<size_t>(plane.width) * plane.height * 4);
  auto texture = gContext->createTexture(plane.format, plane.width, plane.height, stride, nullptr, 1);
  auto framebuffer = gContext->createFramebufferObject(*texture, plane.width, plane.height);
  for (auto _ : state) {
    texture->upload(pixels.data(), stride);
    framebuffer->readPixels(readBack.data(), plane.width, plane.height, plane.width * 4);
    benchmark::DoNotOptimize(readBack.data());
  }
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(pixels.size() + readBack.size()) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

// The same bytes moved by memcpy: the plane in, the RGBA read-back out.
void memcpyPeer(benchmark::State& state, const Plane& plane) {
  const size_t in = static_cast<size_t>(plane.width) * plane.bytesPerPixel * plane.height;
  const size_t out = static_cast<size_t>(plane.width) * plane.height * 4;
  std::vector<uint8_t> source(out, 1), target(out);
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), in);
    std::memcpy(target.data(), source.data(), out);
    benchmark::DoNotOptimize(target.data());
  }
  state.counters["MB/s"] =
      benchmark::Counter(static_cast<double>(in + out) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// A plain GL texture of the plane's format with a framebuffer over it, made with the
// calls an application would write, and deleted with the object.
struct PlainTexture {
  GLuint texture = 0;
  GLuint framebuffer = 0;
  GLenum format;
  int32_t width;
  int32_t height;

  PlainTexture(int32_t bytesPerPixel, int32_t w, int32_t h)
      : format(bytesPerPixel == 1 ? GL_RED : GL_RG), width(w), height(h) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, 1, bytesPerPixel == 1 ? GL_R8 : GL_RG8, w, h);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
  }
  ~PlainTexture() {
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
  }
  void upload(const uint8_t* pixels) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, GL_UNSIGNED_BYTE, pixels);
  }
  // RGBA, the one read format every GL ES driver takes.
  void readBack(uint8_t* rgba) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
  // The texture's own format, where the driver names it as its other read format (Mesa
  // does); false when it does not.
  bool readOwnFormat(uint8_t* pixels) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLint readFormat = 0;
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &readFormat);
    const bool own = readFormat == static_cast<GLint>(format);
    if (own) glReadPixels(0, 0, width, height, format, GL_UNSIGNED_BYTE, pixels);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return own;
  }
};

void plainUploadAndReadBack(benchmark::State& state, const Plane& plane) {
  std::vector<uint8_t> pixels(static_cast<size_t>(plane.width) * plane.bytesPerPixel * plane.height);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> readBack(static_cast<size_t>(plane.width) * plane.height * 4);
  PlainTexture texture(plane.bytesPerPixel, plane.width, plane.height);
  for (auto _ : state) {
    texture.upload(pixels.data());
    texture.readBack(readBack.data());
    benchmark::DoNotOptimize(readBack.data());
  }
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(pixels.size() + readBack.size()) / 1e6,
                                              benchmark::Counter::kIsIterationInvariantRate);
}

void BM_UploadReadBack_R8_1920x1080(benchmark::State& state) { uploadAndReadBack(state, kLuma); }
void BM_PlainUploadReadBack_R8_1920x1080(benchmark::State& state) { plainUploadAndReadBack(state, kLuma); }
void BM_PlainUploadReadBack_RG8_960x540(benchmark::State& state) { plainUploadAndReadBack(state, kChroma); }
void BM_Memcpy_R8_1920x1080(benchmark::State& state) { memcpyPeer(state, kLuma); }
void BM_UploadReadBack_RG8_960x540(benchmark::State& state) { uploadAndReadBack(state, kChroma); }
void BM_Memcpy_RG8_960x540(benchmark::State& state) { memcpyPeer(state, kChroma); }

// A clear of a small target, then a fence issued and waited for: the per-frame cost of
// knowing the GPU is done.
void BM_FenceCreateAndClientWait(benchmark::State& state) {
  auto texture = gContext->createTexture(1, 64, 64, 256, nullptr, 1);
  auto framebuffer = gContext->createFramebufferObject(*texture, 64, 64);
  for (auto _ : state) {
    framebuffer->bind();
    framebuffer->clear();
    framebuffer->unbind();
    std::unique_ptr<FenceFuture> fence = issueFence(*gContext);
    benchmark::DoNotOptimize(fence->wait());
  }
}

void BM_NativeFenceCreateAndWait(benchmark::State& state) {
  auto texture = gContext->createTexture(1, 64, 64, 256, nullptr, 1);
  auto framebuffer = gContext->createFramebufferObject(*texture, 64, 64);
  for (auto _ : state) {
    framebuffer->bind();
    framebuffer->clear();
    framebuffer->unbind();
    NativeFenceFuture fence(*gContext);
    fence.sync();
    benchmark::DoNotOptimize(fence.wait());
  }
}

// The plain way to a pollable fence: one thread, made once, waits for each EGL fence
// sync handed to it and then signals that fence's eventfd.
class EventFdWaiter {
 public:
  explicit EventFdWaiter(EGLDisplay display) : display_(display), thread_([this] { run(); }) {}
  ~EventFdWaiter() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_one();
    thread_.join();
  }
  EventFdWaiter(const EventFdWaiter&) = delete;
  EventFdWaiter& operator=(const EventFdWaiter&) = delete;

  void signalWhenDone(EGLSync sync, int fd) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      pending_.push_back(Pending{sync, fd});
    }
    changed_.notify_one();
  }

 private:
  struct Pending {
    EGLSync sync;
    int fd;
  };

  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
      if (pending_.empty()) return;
      const Pending next = pending_.front();
      pending_.pop_front();
      lock.unlock();
      eglClientWaitSync(display_, next.sync, 0, EGL_FOREVER);
      const uint64_t one = 1;
      if (write(next.fd, &one, sizeof one) != static_cast<ssize_t>(sizeof one)) std::perror("eventfd write");
      lock.lock();
    }
  }

  EGLDisplay display_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Pending> pending_;  // guarded by mutex_
  bool stopping_ = false;        // guarded by mutex_
  std::thread thread_;           // last: it runs on the members above
};

// The same frame as BM_NativeFenceCreateAndWait through plain EGL: a fence sync and an
// eventfd handed to the waiter, the caller's own wait on the sync, and, as the portable
// fence does before it goes, a wait until the descriptor is readable.
void BM_EventFdFenceCreateAndWait(benchmark::State& state) {
  auto texture = gContext->createTexture(1, 64, 64, 256, nullptr, 1);
  auto framebuffer = gContext->createFramebufferObject(*texture, 64, 64);
  const EGLDisplay display = gContext->eglDisplay();
  EventFdWaiter waiter(display);
  for (auto _ : state) {
    framebuffer->bind();
    framebuffer->clear();
    framebuffer->unbind();
    const EGLSync sync = eglCreateSync(display, EGL_SYNC_FENCE, nullptr);
    glFlush();
    const int fd = eventfd(0, EFD_CLOEXEC);
    if (sync == EGL_NO_SYNC || fd < 0) {
      state.SkipWithError("no EGL fence sync or eventfd");
      break;
    }
    waiter.signalWhenDone(sync, fd);
    benchmark::DoNotOptimize(eglClientWaitSync(display, sync, EGL_SYNC_FLUSH_COMMANDS_BIT, EGL_FOREVER));
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
    close(fd);
    eglDestroySync(display, sync);
  }
}

// From the GPU finishing (the GL wait on the fence's own sync object returns) to the
// portable fence's descriptor becoming readable: the waiter thread's wake-up. Manual
// time: the figure is that latency alone.
void BM_NativeFenceSignalLatency(benchmark::State& state) {
  auto texture = gContext->createTexture(1, 64, 64, 256, nullptr, 1);
  auto framebuffer = gContext->createFramebufferObject(*texture, 64, 64);
  for (auto _ : state) {
    framebuffer->bind();
    framebuffer->clear();
    framebuffer->unbind();
    NativeFenceFuture fence(*gContext);
    fence.sync();
    const int fd = fence.dupFd();
    fence.wait();
    const auto done = std::chrono::steady_clock::now();
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, -1);
    const auto readable = std::chrono::steady_clock::now();
    close(fd);
    state.SetIterationTime(std::chrono::duration<double>(readable - done).count());
  }
}

// The library's own NV12 upload (both planes into their textures) and grey read-back
// (readPacked: four texels to an RGBA pixel, read, unpacked), each finished before the
// clock stops; the memcpy of the same bytes is the floor.
void BM_Nv12Upload_Stelmar(benchmark::State& state) {
  Ref<RasterYuv420Semiplanar> frame = RasterYuv420Semiplanar::create(1920, 1080);
  for (int64_t i = 0; i < frame->luma()->buffer()->size(); ++i) frame->luma()->data()[i] = static_cast<uint8_t>(i * 7);
  Ref<GpuYuv420Semiplanar> gpu = GpuYuv420Semiplanar::create(gImages, frame->size());
  for (auto _ : state) {
    gpu->upload(frame.get());
    glFinish();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{1920} * 1080 * 3 / 2);
}

// Both planes by glTexSubImage2D into plain textures, finished the same way.
void BM_Nv12Upload_GlTexSubImage(benchmark::State& state) {
  std::vector<uint8_t> frame(size_t{1920} * 1080 * 3 / 2);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 7);
  PlainTexture luma(1, 1920, 1080);
  PlainTexture chroma(2, 960, 540);
  for (auto _ : state) {
    luma.upload(frame.data());
    chroma.upload(frame.data() + size_t{1920} * 1080);
    glFinish();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{1920} * 1080 * 3 / 2);
}

void BM_Nv12Upload_Memcpy(benchmark::State& state) {
  const size_t bytes = size_t{1920} * 1080 * 3 / 2;
  std::vector<uint8_t> source(bytes, 1), target(bytes);
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), bytes);
    benchmark::DoNotOptimize(target.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

// The read-back at the end of a render mode 0 frame: both planes of a GPU NV12 image
// into the host's raster, allocated once; its memcpy floor is BM_Nv12Upload_Memcpy.
void BM_Nv12ReadBack_Stelmar(benchmark::State& state) {
  Ref<GpuYuv420Semiplanar> gpu = GpuYuv420Semiplanar::create(gImages, IntVector2D{1920, 1080});
  Ref<RasterYuv420Semiplanar> raster = RasterYuv420Semiplanar::create(1920, 1080);
  for (auto _ : state) {
    gpu->toRasterDefault(raster.get());
    benchmark::DoNotOptimize(raster->luma()->data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{1920} * 1080 * 3 / 2);
}

void BM_ReadPackedLuma_Stelmar(benchmark::State& state) {
  Ref<Image> gpu = gImages->createMonochrome(IntVector2D{1920, 1080});
  Ref<RasterMonochrome> raster = RasterMonochrome::newWithStride(1920, 1080, 1920);
  auto* image = dynamic_cast<GpuImage*>(gpu.get());
  for (auto _ : state) {
    image->toRasterDefault(raster.get());
    benchmark::DoNotOptimize(raster->data());
  }
}

// The plain read-back of the same texture: glReadPixels of its framebuffer as RGBA.
void BM_ReadPackedLuma_GlReadPixels(benchmark::State& state) {
  PlainTexture texture(1, 1920, 1080);
  std::vector<uint8_t> rgba(size_t{1920} * 1080 * 4);
  for (auto _ : state) {
    texture.readBack(rgba.data());
    benchmark::DoNotOptimize(rgba.data());
  }
}

// The same texture read in its own one-byte format: the fastest plain read-back there is.
void BM_ReadPackedLuma_GlReadPixelsOwnFormat(benchmark::State& state) {
  PlainTexture texture(1, 1920, 1080);
  std::vector<uint8_t> grey(size_t{1920} * 1080);
  for (auto _ : state) {
    if (!texture.readOwnFormat(grey.data())) {
      state.SkipWithError("the driver reads R8 framebuffers only as RGBA");
      break;
    }
    benchmark::DoNotOptimize(grey.data());
  }
}

// Both NV12 planes read in their own formats, as plain GL would on this driver.
void BM_Nv12ReadBack_GlReadPixelsOwnFormat(benchmark::State& state) {
  PlainTexture luma(1, 1920, 1080);
  PlainTexture chroma(2, 960, 540);
  std::vector<uint8_t> frame(size_t{1920} * 1080 * 3 / 2);
  for (auto _ : state) {
    if (!luma.readOwnFormat(frame.data()) || !chroma.readOwnFormat(frame.data() + size_t{1920} * 1080)) {
      state.SkipWithError("the driver reads R8 and RG8 framebuffers only as RGBA");
      break;
    }
    benchmark::DoNotOptimize(frame.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t{1920} * 1080 * 3 / 2);
}

void BM_ReadPackedLuma_Memcpy(benchmark::State& state) {
  const size_t bytes = size_t{1920} * 1080;
  std::vector<uint8_t> source(bytes, 1), target(bytes);
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), bytes);
    benchmark::DoNotOptimize(target.data());
  }
}

BENCHMARK(BM_UploadReadBack_R8_1920x1080)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy_R8_1920x1080)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UploadReadBack_RG8_960x540)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy_RG8_960x540)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainUploadReadBack_R8_1920x1080)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainUploadReadBack_RG8_960x540)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FenceCreateAndClientWait)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NativeFenceCreateAndWait)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EventFdFenceCreateAndWait)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NativeFenceSignalLatency)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Nv12Upload_Stelmar)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Nv12Upload_Memcpy)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Nv12Upload_GlTexSubImage)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Nv12ReadBack_Stelmar)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadPackedLuma_Stelmar)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadPackedLuma_Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadPackedLuma_GlReadPixels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadPackedLuma_GlReadPixelsOwnFormat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Nv12ReadBack_GlReadPixelsOwnFormat)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace stelmar

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::unique_ptr<stelmar::OpenGLContext> context;
  try {
    context = stelmar::OpenGLContext::createFromContext(stelmar::Context::createPbuffer(nullptr));
  } catch (const stelmar::Exception& e) {
    std::fprintf(stderr, "bench_gpu: no GL context: %s\n", e.what());
    return 1;
  }
  stelmar::gContext = &context->glContext();
  stelmar::gImages = context.get();
  std::printf("GL renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  stelmar::gContext = nullptr;
  stelmar::gImages = nullptr;
  context.reset();
  return 0;
}
