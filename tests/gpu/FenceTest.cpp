#include <GLES3/gl3.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <dirent.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "GpuTestSupport.h"
#include "LogCapture.h"
#include "Raises.h"
#include "gpu/egl/EGLExtensions.h"
#include "gpu/egl/FenceWaiter.h"
#include "gpu/egl/NativeFence.h"
#include "gpu/opengl/Fence.h"
#include "gpu/opengl/FenceFuture.h"

namespace stelmar {
namespace {

using gputest::GlTest;

bool readable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, timeoutMs) == 1 && (p.revents & (POLLIN | POLLHUP)) != 0;
}

// GPU work that takes llvmpipe a while: a long loop per fragment of a large target.
class FenceTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    if (IsSkipped()) return;
    target_ = context_->createTexture(1, kSize, kSize, kSize * 4, nullptr, 1);
    framebuffer_ = context_->createFramebufferObject(*target_, kSize, kSize);
    renderer_ = context_->createRenderer();
    program_ = context_->createShaderProgram(R"(#version 300 es
layout(location = 0) in vec3 vertexPosition;
void main() { gl_Position = vec4(vertexPosition, 1.0); }
)",
                                             R"(#version 300 es
precision highp float;
uniform int iterations;
out vec4 outColor;
void main() {
  float v = gl_FragCoord.x;
  for (int i = 0; i < iterations; ++i) v = fract(sin(v) * 43758.5453);
  outColor = vec4(v);
}
)");
  }
  void TearDown() override {
    program_.reset();
    renderer_.reset();
    framebuffer_.reset();
    target_.reset();
    GlTest::TearDown();
  }
  void draw(int iterations) {
    framebuffer_->bind();
    context_->setViewport(IntBox2D::createFromValues(0, 0, kSize, kSize));
    program_->useProgram();
    program_->setUniform("iterations", iterations);
    renderer_->drawQuad();
    framebuffer_->unbind();
  }
  static constexpr int kSize = 1024;
  static constexpr int kSlow = 1000;
  std::unique_ptr<TextureBase> target_;
  std::unique_ptr<FramebufferObjectBase> framebuffer_;
  std::unique_ptr<RendererBase> renderer_;
  std::unique_ptr<ShaderProgramBase> program_;
};

TEST(FenceTimeoutTest, MapsTimeSpansToNanoseconds) {
  constexpr uint64_t kForever = std::numeric_limits<uint64_t>::max();
  struct Case {
    TimeSpan timeout;
    uint64_t nanoseconds;
  };
  const Case cases[] = {
      {TimeSpan::maximum(), kForever},  // no limit, not a wrapped product
      {TimeSpan::zero(), 0},
      {TimeSpan::fromTicks(-1), 0},
      {TimeSpan::minimum(), 0},
      {TimeSpan::fromTicks(1), 100},
      {TimeSpan::oneSecond(), 1000000000ull},
      {TimeSpan::fromTicks(std::numeric_limits<int64_t>::max() - 1), kForever},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fenceTimeoutNanoseconds(c.timeout), c.nanoseconds) << c.timeout.ticks();
  }
  static_assert(GL_TIMEOUT_IGNORED == kForever && EGL_FOREVER_KHR == kForever);
}

TEST_F(FenceTest, GlFenceReportsFinishedAndPendingWork) {
  auto fence = context_->createFence();
  EXPECT_FALSE(fence->clientWait(0));  // never synced
  draw(kSlow);
  fence->sync();
  EXPECT_FALSE(fence->clientWait(0));
  EXPECT_TRUE(fence->clientWait(fenceTimeoutNanoseconds(TimeSpan::maximum())));
  EXPECT_TRUE(fence->clientWait(0));
  // A second sync replaces the first and marks the later point.
  draw(kSlow);
  fence->sync();
  const GLsync second = static_cast<Fence*>(fence.get())->handle();
  EXPECT_FALSE(fence->clientWait(0));
  fence->wait();
  EXPECT_TRUE(fence->clientWait(fenceTimeoutNanoseconds(TimeSpan::fromSeconds(60))));
  EXPECT_EQ(static_cast<Fence*>(fence.get())->handle(), second);
}

TEST_F(FenceTest, FenceFutureIsAPromise) {
  draw(kSlow);
  auto future = issueFence(*context_);
  // Mesa has no native fences: the context hands out GL fence futures.
  EXPECT_EQ(dynamic_cast<NativeFenceFuture*>(future.get()), nullptr);
  EXPECT_FALSE(future->waitFor(TimeSpan::fromTicks(-5)));
  EXPECT_TRUE(future->wait());
  EXPECT_TRUE(future->waitFor(TimeSpan::zero()));
  EXPECT_FALSE(future->cancel());
}

int32_t threadCount() {
  int32_t count = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.') ++count;
    }
    closedir(dir);
  }
  return count;
}

// Many portable fences in flight share the display's one waiter thread, which signals
// every descriptor; stopping the waiter (as the display's teardown does) first signals
// what is still pending, and the next fence starts a new one.
TEST_F(FenceTest, PortableFencesShareOneWaiterThread) {
  const EGLDisplay display = eglGetCurrentDisplay();
  FenceWaiter::stopForDisplay(display);
  const int32_t before = threadCount();
  std::vector<std::unique_ptr<PortableNativeFence>> fences;
  std::vector<int> fds;
  int32_t most = before;
  for (int i = 0; i < 20; ++i) {
    draw(i % 5 == 0 ? 200 : 1);
    fences.push_back(std::make_unique<PortableNativeFence>(display));
    fences.back()->sync();
    fds.push_back(fences.back()->dupFd());
    ASSERT_GE(fds.back(), 0);
    most = std::max(most, threadCount());
  }
  EXPECT_TRUE(FenceWaiter::running(display));
  EXPECT_LE(most, before + 1) << "a thread per fence";
  fences.clear();
  for (const int fd : fds) {
    EXPECT_TRUE(readable(fd, 60000));
    EXPECT_EQ(fcntl(fd, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    close(fd);
  }

  draw(kSlow);
  PortableNativeFence pending(display);
  pending.sync();
  const int fd = pending.dupFd();
  FenceWaiter::stopForDisplay(display);
  EXPECT_FALSE(FenceWaiter::running(display));
  EXPECT_TRUE(readable(fd, 0)) << "stopped before signalling a pending fence";
  close(fd);
  PortableNativeFence next(display);
  next.sync();
  EXPECT_TRUE(FenceWaiter::running(display));
  const int nextFd = next.dupFd();
  EXPECT_TRUE(readable(nextFd, 60000));
  close(nextFd);
}

TEST_F(FenceTest, NativeFenceDescriptorsBecomeReadableAfterADraw) {
  NativeFenceFuture future(*context_);
  EXPECT_EQ(future.dupFd(), -1);  // nothing fenced yet
  draw(kSlow);
  future.sync();
  const int first = future.dupFd();
  const int second = future.dupFd();
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  EXPECT_NE(first, second);
  EXPECT_TRUE(fcntl(first, F_GETFD) & FD_CLOEXEC);
  EXPECT_FALSE(readable(first, 0));
  EXPECT_FALSE(future.waitFor(TimeSpan::fromMilliseconds(1)));
  EXPECT_TRUE(readable(first, 60000));
  EXPECT_TRUE(future.waitFor(TimeSpan::zero()));
  // Closing one descriptor leaves the other signalled.
  close(first);
  EXPECT_TRUE(readable(second, 0));
  close(second);
  EXPECT_EQ(raisedMessage([&] { future.fence().wait(); }), "Wait unimplemented for EGLNativeFence");
}

TEST_F(FenceTest, NativeFenceDescriptorOutlivesItsFuture) {
  int fd = -1;
  {
    NativeFenceFuture future(*context_);
    draw(kSlow);
    future.sync();
    fd = future.dupFd();
  }
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(readable(fd, 0));
  char byte = 0;
  // Reading cannot make it unsignalled: after the byte comes the end of the pipe.
  EXPECT_EQ(read(fd, &byte, 1), 1);
  EXPECT_TRUE(readable(fd, 0));
  close(fd);
}

// A driver with the native fence entry point whose native sync creation fails: the
// fence falls back to the portable descriptor instead of handing out -1 for work that
// is still running.
TEST_F(FenceTest, DeviceFenceFallsBackWhenNativeSyncCreationFails) {
  EGLExtensionTable& table = EGLExtensions::mutableTableForTesting();
  const EGLExtensionTable saved = table;
  static PFNEGLCREATESYNCKHRPROC real;
  real = saved.eglCreateSyncKHR;
  table.eglCreateSyncKHR = [](EGLDisplay display, EGLenum type, const EGLint* attributes) -> EGLSyncKHR {
    if (type == EGL_SYNC_NATIVE_FENCE_ANDROID) return EGL_NO_SYNC_KHR;
    return real(display, type, attributes);
  };
  table.eglDupNativeFenceFDANDROID = [](EGLDisplay, EGLSyncKHR) -> EGLint { return -1; };
  {
    LogCapture log(1);
    DeviceNativeFence fence(context_->eglDisplay());
    draw(kSlow);
    fence.sync();
    EXPECT_TRUE(fence.fellBack());
    const int fd = fence.dupFd();
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(readable(fd, 60000));
    EXPECT_TRUE(fence.clientWait(0));
    close(fd);
    EXPECT_GE(log.countOf("Native fence creation failed, using a portable fence instead"), 1);
  }
  table = saved;
}

// Without any sync object the portable fence finishes the work before saying "no
// descriptor", so -1 never stands for pending work.
TEST_F(FenceTest, PortableFenceWithoutSyncObjectsFinishesFirst) {
  EGLExtensionTable& table = EGLExtensions::mutableTableForTesting();
  const EGLExtensionTable saved = table;
  table.eglCreateSyncKHR = [](EGLDisplay, EGLenum, const EGLint*) { return EGL_NO_SYNC_KHR; };
  {
    PortableNativeFence fence(context_->eglDisplay());
    draw(kSlow);
    fence.sync();
    EXPECT_EQ(fence.dupFd(), -1);
    EXPECT_TRUE(fence.clientWait(0));
    // The draw has completed: a GL fence issued now is signalled at once after flush.
    Fence after;
    after.sync();
    EXPECT_TRUE(after.clientWait(fenceTimeoutNanoseconds(TimeSpan::fromMilliseconds(100))));
  }
  table = saved;
}

TEST(ExtensionTableTest, NativeFenceNeedsExtensionAndSymbol) {
  struct Case {
    const char* extensions;
    bool dupFound;
    bool usable;
  };
  const Case cases[] = {
      {"EGL_KHR_fence_sync EGL_ANDROID_native_fence_sync", true, true},
      {"EGL_KHR_fence_sync", true, false},  // symbol without the extension
      {"EGL_ANDROID_native_fence_sync", false, false},
      {"EGL_ANDROID_native_fence_sync_v2", true, false},
      {nullptr, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EGLExtensions::nativeFenceUsable(c.extensions, c.dupFound), c.usable)
        << (c.extensions ? c.extensions : "(none)");
  }
}

TEST_F(FenceTest, MesaTableHasFenceSyncButNoNativeFence) {
  EXPECT_TRUE(EGLExtensions::loaded());
  const EGLExtensionTable& table = EGLExtensions::table();
  EXPECT_NE(table.eglCreateSyncKHR, nullptr);
  EXPECT_NE(table.eglClientWaitSyncKHR, nullptr);
  EXPECT_NE(table.eglDestroySyncKHR, nullptr);
  EXPECT_EQ(table.eglDupNativeFenceFDANDROID, nullptr);
  EXPECT_FALSE(EGLExtensions::nativeFenceFound());
  // A further context looks nothing up again and prints nothing.
  LogCapture log(1);
  gputest::runOnThread([] { Context::createPbuffer(nullptr); });
  EXPECT_TRUE(log.lines().empty());
}

// Two contexts made at once in a fresh process: the table is filled exactly once.
TEST(ExtensionTableDeathTest, FirstLoadOnTwoThreadsAtOnce) {
  STELMAR_REQUIRE_EGL();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        LogCapture log(1);
        std::atomic<int> ready{0};
        auto worker = [&] {
          ++ready;
          while (ready.load() < 2) {
          }
          Context::createPbuffer(nullptr);
        };
        std::thread a(worker);
        std::thread b(worker);
        a.join();
        b.join();
        const bool once =
            log.countContaining("Failed to load OpenGL extension function: eglDupNativeFenceFDANDROID") == 1;
        std::_Exit(once && EGLExtensions::loaded() && EGLExtensions::table().eglCreateSyncKHR != nullptr ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace stelmar

namespace stelmar {
namespace {

// Fences issued on the GPU thread, their descriptors waited on by a host thread while
// the futures are already gone: every descriptor must become readable.
TEST_F(FenceTest, NativeFenceDescriptorStress) {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<int> pending;
  bool done = false;
  std::atomic<int> signalled{0};
  std::thread host([&] {
    for (;;) {
      int fd;
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return done || !pending.empty(); });
        if (pending.empty()) return;
        fd = pending.back();
        pending.pop_back();
      }
      if (readable(fd, 60000)) ++signalled;
      close(fd);
    }
  });
  constexpr int kFences = 40;
  for (int i = 0; i < kFences; ++i) {
    draw(i % 4 == 0 ? 50 : 1);
    NativeFenceFuture future(*context_);
    future.sync();
    const int fd = future.dupFd();
    ASSERT_GE(fd, 0);
    std::lock_guard<std::mutex> lock(mutex);
    pending.push_back(fd);
    changed.notify_one();
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
    changed.notify_one();
  }
  host.join();
  EXPECT_EQ(signalled.load(), kFences);
}

// Whether the descriptor is readable now and stays so for good: the write end is closed,
// so after at most the one byte comes the end of the pipe. Never blocks.
bool signalledForGood(int fd) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, 0) != 1 || (p.revents & POLLHUP) == 0) return false;
  char bytes[2];
  const ssize_t first = read(fd, bytes, sizeof bytes);
  return (first == 0 || first == 1) && read(fd, bytes, sizeof bytes) == 0;
}

// The portable fence's hand-off with its display's waiter, from every side: a fence
// that goes while its work runs (its destructor waits for the waiter), after its own
// wait, after a host thread has read the byte (the waiter may still hold the write
// end), and batches that go newest first (each waits behind the older ones the waiter
// signals first). Whenever a fence is gone its descriptor is readable for good.
TEST_F(FenceTest, PortableFenceHandOffStress) {
  const EGLDisplay display = eglGetCurrentDisplay();
  std::mutex mutex;
  std::condition_variable changed;
  int handed = -1;  // a descriptor for the host thread to read, or -2 to stop
  bool byteRead = false;
  std::thread host([&] {
    for (;;) {
      int fd;
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return handed != -1; });
        if (handed == -2) return;
        fd = handed;
      }
      char byte = 0;
      const bool gotByte = readable(fd, 60000) && read(fd, &byte, 1) == 1;
      EXPECT_TRUE(gotByte);
      std::lock_guard<std::mutex> lock(mutex);
      handed = -1;
      byteRead = true;
      changed.notify_all();
    }
  });
  constexpr int kRounds = 60;
  for (int i = 0; i < kRounds; ++i) {
    const int kind = i % 4;
    if (kind == 3) {
      std::vector<std::unique_ptr<PortableNativeFence>> batch;
      std::vector<int> fds;
      for (int j = 0; j < 4; ++j) {
        draw(j == 0 ? 50 : 1);
        batch.push_back(std::make_unique<PortableNativeFence>(display));
        batch.back()->sync();
        fds.push_back(batch.back()->dupFd());
        ASSERT_GE(fds.back(), 0);
      }
      while (!batch.empty()) {
        batch.pop_back();
        EXPECT_TRUE(signalledForGood(fds[batch.size()])) << "round " << i << ", fence " << batch.size();
      }
      for (const int fd : fds) close(fd);
      continue;
    }
    draw(i % 8 < 4 ? 50 : 0);
    auto fence = std::make_unique<PortableNativeFence>(display);
    fence->sync();
    const int fd = fence->dupFd();
    ASSERT_GE(fd, 0);
    if (kind == 1) {
      EXPECT_TRUE(fence->clientWait(EGL_FOREVER_KHR));
    } else if (kind == 2) {
      std::unique_lock<std::mutex> lock(mutex);
      byteRead = false;
      handed = fd;
      changed.notify_all();
      changed.wait(lock, [&] { return byteRead; });
    }
    fence.reset();
    EXPECT_TRUE(signalledForGood(fd)) << "round " << i;
    close(fd);
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    handed = -2;
    changed.notify_all();
  }
  host.join();
}

}  // namespace
}  // namespace stelmar
