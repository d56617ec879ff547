#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "GpuTestSupport.h"
#include "LogCapture.h"
#include "Raises.h"
#include "base/Exception.h"
#include "gpu/egl/EGLBackend.h"
#include "gpu/egl/EglCalls.h"
#include "gpu/egl/EglChecks.h"

namespace stelmar {
namespace {

using gputest::runOnThread;

std::atomic<int> gInitializeCalls{0};
std::atomic<int> gTerminateCalls{0};

EGLBoolean countingInitialize(EGLDisplay display, EGLint* major, EGLint* minor) {
  ++gInitializeCalls;
  return eglInitialize(display, major, minor);
}
EGLBoolean countingTerminate(EGLDisplay display) {
  ++gTerminateCalls;
  return eglTerminate(display);
}

EGLint badAccess() { return EGL_BAD_ACCESS; }

class EGLBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    STELMAR_REQUIRE_EGL();
    resetEglCalls();
  }
  void TearDown() override {
    resetEglCalls();
    EXPECT_EQ(EGLBackend::displayUsers(), 0);
  }
};

TEST_F(EGLBackendTest, BackendLivesOnItsWorkerThread) {
  runOnThread([] {
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    auto backend = EGLBackend::createPbuffer(nullptr);
    EXPECT_EQ(EGLBackend::displayUsers(), 1);
    EXPECT_EQ(eglGetCurrentContext(), backend->context());
    // An ES 3 context really renders here.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::string(version).rfind("OpenGL ES 3", 0), 0u) << version;
    backend->dispose();
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    EXPECT_EQ(EGLBackend::displayUsers(), 0);
  });
}

TEST_F(EGLBackendTest, ThreadRules) {
  runOnThread([] {
    auto first = EGLBackend::createPbuffer(nullptr);
    // A second backend on a thread that already has one: refused, and nothing of the
    // second one stays behind (the display keeps only the first user).
    EXPECT_EQ(raisedMessage([] { EGLBackend::createPbuffer(nullptr); }),
              "Trying to bind OpenGL context to a context bound thread!");
    EXPECT_EQ(EGLBackend::displayUsers(), 1);
    EXPECT_EQ(eglGetCurrentContext(), first->context());

    // Disposing from a thread without a context, then from one with another context.
    EGLBackend* shared = first.get();
    runOnThread([shared] {
      EXPECT_EQ(raisedMessage([shared] { shared->dispose(); }),
                "Trying to unbind OpenGL context from a thread without a context!");
      auto other = EGLBackend::createPbuffer(nullptr);
      EXPECT_EQ(raisedMessage([shared] { shared->dispose(); }),
                "Trying to unbind OpenGL context from another thread!");
      other->dispose();
    });
    EXPECT_FALSE(first->disposed());
    first->dispose();
  });
}

TEST_F(EGLBackendTest, SharedBackendsOnTwoThreadsShareObjectsAndTheDisplay) {
  gInitializeCalls = 0;
  gTerminateCalls = 0;
  eglCalls().initialize = &countingInitialize;
  eglCalls().terminate = &countingTerminate;
  std::unique_ptr<EGLBackend> first;
  GLuint texture = 0;
  std::thread owner;
  std::mutex mutex;
  std::condition_variable changed;
  int stage = 0;
  auto advanceTo = [&](int s) {
    std::lock_guard<std::mutex> lock(mutex);
    stage = s;
    changed.notify_all();
  };
  auto waitFor = [&](int s) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return stage >= s; });
  };
  owner = std::thread([&] {
    first = EGLBackend::createPbuffer(nullptr);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    const uint8_t texel[4] = {1, 2, 3, 4};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glFinish();
    advanceTo(1);
    waitFor(2);
    glDeleteTextures(1, &texture);
    first->dispose();
  });
  waitFor(1);
  runOnThread([&] {
    auto second = EGLBackend::createPbuffer(first.get());
    EXPECT_EQ(EGLBackend::displayUsers(), 2);
    // The texture made by the first context is visible to the second.
    EXPECT_EQ(glIsTexture(texture), GL_TRUE);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    uint8_t read[4] = {};
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, read);
    EXPECT_EQ(read[0], 1);
    EXPECT_EQ(read[3], 4);
    glDeleteFramebuffers(1, &framebuffer);
    // Disposed first: the display stays up for the other backend.
    second->dispose();
    EXPECT_EQ(gTerminateCalls.load(), 0);
  });
  advanceTo(2);
  owner.join();
  EXPECT_EQ(gInitializeCalls.load(), 2);
  EXPECT_EQ(gTerminateCalls.load(), 1);
}

// The last backend is disposed on one worker while another worker is inside its
// eglInitialize: that dispose must see the new user and leave the display up, so the
// new backend can still be made. The workers meet at numbered stages, so the dispose
// reaches the display's lock while the initialise is running and finishes before the
// new backend goes, however the two threads are scheduled.
std::mutex gRaceMutex;
std::condition_variable gRaceChanged;
int gRaceStage = 0;
bool gRaceStalled = false;

void raceAdvanceTo(int stage) {
  std::lock_guard<std::mutex> lock(gRaceMutex);
  gRaceStage = std::max(gRaceStage, stage);
  gRaceChanged.notify_all();
}

// The bound only keeps a broken build from hanging the suite; no stage depends on it.
void raceWaitFor(int stage) {
  std::unique_lock<std::mutex> lock(gRaceMutex);
  if (!gRaceChanged.wait_for(lock, std::chrono::seconds(60), [stage] { return gRaceStage >= stage; })) {
    gRaceStalled = true;
  }
}

TEST_F(EGLBackendTest, DisposeDuringAnotherWorkersInitialiseKeepsTheDisplay) {
  // 1: the first backend exists; 2: the second worker is inside eglInitialize; 3: the
  // first backend's dispose has destroyed its surface, its last step before the
  // display's lock; 4: that dispose has returned.
  gRaceStage = 0;
  gRaceStalled = false;
  gTerminateCalls = 0;
  eglCalls().terminate = &countingTerminate;
  std::atomic<int> terminatesByDispose{-1};
  std::thread owner([&] {
    auto first = EGLBackend::createPbuffer(nullptr);
    raceAdvanceTo(1);
    raceWaitFor(2);
    first->dispose();
    terminatesByDispose = gTerminateCalls.load();
    raceAdvanceTo(4);
  });
  raceWaitFor(1);
  eglCalls().initialize = [](EGLDisplay display, EGLint* major, EGLint* minor) -> EGLBoolean {
    const EGLBoolean result = eglInitialize(display, major, minor);
    raceAdvanceTo(2);
    raceWaitFor(3);
    return result;
  };
  eglCalls().destroySurface = [](EGLDisplay display, EGLSurface surface) -> EGLBoolean {
    const EGLBoolean result = eglDestroySurface(display, surface);
    raceAdvanceTo(3);
    return result;
  };
  std::string failure = "not run";
  runOnThread([&] {
    failure = raisedMessage([] {
      auto second = EGLBackend::createPbuffer(nullptr);
      glClear(GL_COLOR_BUFFER_BIT);
      raceWaitFor(4);
      second->dispose();
    });
  });
  owner.join();
  EXPECT_FALSE(gRaceStalled);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(terminatesByDispose.load(), 0);
  EXPECT_EQ(gTerminateCalls.load(), 1);
}

// Two workers creating and disposing backends at once: a dispose must never terminate
// the display between the other worker's initialise and its use of the display.
TEST_F(EGLBackendTest, DisplayUseCountStress) {
  std::atomic<int> failures{0};
  auto worker = [&] {
    for (int i = 0; i < 30; ++i) {
      try {
        auto backend = EGLBackend::createPbuffer(nullptr);
        glClear(GL_COLOR_BUFFER_BIT);
        backend->dispose();
      } catch (const Exception&) {
        ++failures;
      }
    }
  };
  std::thread a(worker);
  std::thread b(worker);
  a.join();
  b.join();
  EXPECT_EQ(failures.load(), 0);
}

// Each entry stands in for one failing driver call.
struct InjectedFailure {
  const char* name;
  void (*inject)(EglCalls&);
  const char* message;
  const char* reason = "";  // what a creation failure gives its caller to say
};

const InjectedFailure kCreationFailures[] = {
    {"getDisplay",
     [](EglCalls& c) {
       c.getPlatformDisplay = [](EGLenum, void*, const EGLint*) { return EGL_NO_DISPLAY; };
       c.getDisplay = [](EGLNativeDisplayType) { return EGL_NO_DISPLAY; };
     },
     "eglGetDisplay failed with eglError=12290 (EGL_BAD_ACCESS, 0x3002)",
     "eglGetDisplay failed (EGL_BAD_ACCESS, 0x3002)"},
    {"initialize", [](EglCalls& c) { c.initialize = [](EGLDisplay, EGLint*, EGLint*) -> EGLBoolean { return 0; }; },
     "eglInitialize failed! Expected status 1 but got 0. eglError=12290 (EGL_BAD_ACCESS, 0x3002)",
     "eglInitialize failed (EGL_BAD_ACCESS, 0x3002)"},
    {"bindApi", [](EglCalls& c) { c.bindApi = [](EGLenum) -> EGLBoolean { return 0; }; },
     "eglBindAPI failed! Expected status 1 but got 0. eglError=12290 (EGL_BAD_ACCESS, 0x3002)",
     "eglBindAPI failed (EGL_BAD_ACCESS, 0x3002)"},
    {"createPbufferSurface",
     [](EglCalls& c) {
       c.createPbufferSurface = [](EGLDisplay, EGLConfig, const EGLint*) { return EGL_NO_SURFACE; };
     },
     "eglCreatePbufferSurface failed with eglError=12290 (EGL_BAD_ACCESS, 0x3002)",
     "eglCreatePbufferSurface failed (EGL_BAD_ACCESS, 0x3002)"},
    {"makeCurrent",
     [](EglCalls& c) {
       c.makeCurrent = [](EGLDisplay, EGLSurface, EGLSurface, EGLContext) -> EGLBoolean { return 0; };
     },
     "eglMakeCurrent failed! Expected status 1 but got 0. eglError=12290 (EGL_BAD_ACCESS, 0x3002)",
     "eglMakeCurrent failed (EGL_BAD_ACCESS, 0x3002)"},
};

TEST_F(EGLBackendTest, InjectedCreationFailuresRaiseAndLeaveNothingBehind) {
  for (const InjectedFailure& failure : kCreationFailures) {
    SCOPED_TRACE(failure.name);
    resetEglCalls();
    failure.inject(eglCalls());
    eglCalls().getError = &badAccess;
    LogCapture log(1);
    runOnThread([&] {
      EXPECT_EQ(raisedMessage([] { EGLBackend::createPbuffer(nullptr); }), failure.message);
      try {
        EGLBackend::createPbuffer(nullptr);
        ADD_FAILURE() << "created";
      } catch (const EglFailure& raised) {
        EXPECT_EQ(raised.reason(), failure.reason);
      }
      EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    });
    // Not printed: the code that asked for the context says what needed it.
    EXPECT_EQ(log.countContaining(failure.message), 0);
    EXPECT_EQ(EGLBackend::displayUsers(), 0);
  }
  // The real driver still works afterwards.
  resetEglCalls();
  runOnThread([] { EGLBackend::createPbuffer(nullptr)->dispose(); });
}

// Driver calls that do their work but report failure.
const InjectedFailure kDisposeFailures[] = {
    {"makeCurrent",
     [](EglCalls& c) {
       c.makeCurrent = [](EGLDisplay d, EGLSurface a, EGLSurface b, EGLContext x) -> EGLBoolean {
         eglMakeCurrent(d, a, b, x);
         return 0;
       };
     },
     "eglMakeCurrent failed! Expected status 1 but got 0. eglError=12290 (EGL_BAD_ACCESS, 0x3002)"},
    {"destroyContext",
     [](EglCalls& c) {
       c.destroyContext = [](EGLDisplay d, EGLContext x) -> EGLBoolean {
         eglDestroyContext(d, x);
         return 0;
       };
     },
     "eglDestroyContext failed! Expected status 1 but got 0. eglError=12290 (EGL_BAD_ACCESS, 0x3002)"},
    {"destroySurface",
     [](EglCalls& c) {
       c.destroySurface = [](EGLDisplay d, EGLSurface s) -> EGLBoolean {
         eglDestroySurface(d, s);
         return 0;
       };
     },
     "eglDestroySurface failed! Expected status 1 but got 0. eglError=12290 (EGL_BAD_ACCESS, 0x3002)"},
    {"terminate",
     [](EglCalls& c) {
       c.terminate = [](EGLDisplay d) -> EGLBoolean {
         eglTerminate(d);
         return 0;
       };
     },
     "eglTerminate failed! Expected status 1 but got 0. eglError=12290 (EGL_BAD_ACCESS, 0x3002)"},
};

TEST_F(EGLBackendTest, InjectedDisposeFailuresRaiseAfterTearingEverythingDown) {
  for (const InjectedFailure& failure : kDisposeFailures) {
    SCOPED_TRACE(failure.name);
    LogCapture log(1);
    runOnThread([&] {
      auto backend = EGLBackend::createPbuffer(nullptr);
      failure.inject(eglCalls());
      eglCalls().getError = &badAccess;
      EXPECT_EQ(raisedMessage([&] { backend->dispose(); }), failure.message);
      resetEglCalls();
      EXPECT_TRUE(backend->disposed());
      EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    });
    EXPECT_EQ(log.countContaining(failure.message), 1);
    EXPECT_EQ(EGLBackend::displayUsers(), 0);
  }
}

// The missing config is named where it is missing, not at the surface creation that
// would fail over it with EGL_BAD_CONFIG.
TEST_F(EGLBackendTest, NoEightBitConfigFailsAtConfigChoice) {
  // A driver whose configs are all 5-6-5.
  eglCalls().getConfigAttrib = [](EGLDisplay display, EGLConfig config, EGLint attribute, EGLint* value) {
    const EGLBoolean ok = eglGetConfigAttrib(display, config, attribute, value);
    if (attribute == EGL_RED_SIZE || attribute == EGL_BLUE_SIZE) *value = 5;
    if (attribute == EGL_GREEN_SIZE) *value = 6;
    return ok;
  };
  static std::atomic<int> surfaces{0};
  surfaces = 0;
  eglCalls().createPbufferSurface = [](EGLDisplay display, EGLConfig config, const EGLint* attributes) {
    ++surfaces;
    return eglCreatePbufferSurface(display, config, attributes);
  };
  runOnThread([] {
    EXPECT_EQ(raisedMessage([] { EGLBackend::createPbuffer(nullptr); }),
              "eglChooseConfig offers no config with 8 bits of red, green, blue and alpha");
  });
  EXPECT_EQ(surfaces.load(), 0);
  EXPECT_EQ(EGLBackend::displayUsers(), 0);
  // A driver that refuses the query itself names it with its error.
  resetEglCalls();
  eglCalls().chooseConfig = [](EGLDisplay, const EGLint*, EGLConfig*, EGLint, EGLint*) -> EGLBoolean { return 0; };
  eglCalls().getError = &badAccess;
  runOnThread([] {
    EXPECT_EQ(raisedMessage([] { EGLBackend::createPbuffer(nullptr); }),
              "eglChooseConfig failed with eglError=12290 (EGL_BAD_ACCESS, 0x3002)");
  });
}

TEST_F(EGLBackendTest, FallsBackToOpenGlEs2) {
  // A driver without ES 3.
  eglCalls().createContext = [](EGLDisplay display, EGLConfig config, EGLContext share, const EGLint* attributes) {
    if (attributes[0] == EGL_CONTEXT_CLIENT_VERSION && attributes[1] == 3) return EGL_NO_CONTEXT;
    return eglCreateContext(display, config, share, attributes);
  };
  LogCapture log(1);
  runOnThread([] { EGLBackend::createPbuffer(nullptr)->dispose(); });
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"Failed to create OpenGL ES 3 context, trying with OpenGL ES 2 instead",
                                                   "WARNING: Using OpenGL ES 2"}));

  eglCalls().createContext = [](EGLDisplay, EGLConfig, EGLContext, const EGLint*) { return EGL_NO_CONTEXT; };
  runOnThread([] {
    EXPECT_EQ(raisedMessage([] { EGLBackend::createPbuffer(nullptr); }),
              "Failed to create OpenGL ES 3 or OpenGL ES 2 context");
  });
}

TEST(EglChecksTest, MessagesNameTheOperationAndTheError) {
  resetEglCalls();
  eglCalls().getError = &badAccess;
  EXPECT_EQ(raisedMessage([] { eglExpectStatus(1, 1, "eglBindAPI"); }), "");
  EXPECT_EQ(raisedMessage([] { eglExpectStatus(0, 1, "eglMakeCurrent"); }),
            "eglMakeCurrent failed! Expected status 1 but got 0. eglError=12290 (EGL_BAD_ACCESS, 0x3002)");
  EXPECT_EQ(raisedMessage([] { eglExpectTrue(true, "eglGetDisplay"); }), "");
  EXPECT_EQ(raisedMessage([] { eglExpectTrue(false, "eglCreatePbufferSurface"); }),
            "eglCreatePbufferSurface failed with eglError=12290 (EGL_BAD_ACCESS, 0x3002)");
  resetEglCalls();

  // Every code EGL defines by its name, and the codes around them as unknown.
  const struct {
    int32_t code;
    const char* text;
  } codes[] = {
      {0x3000, "EGL_SUCCESS, 0x3000"},
      {0x3001, "EGL_NOT_INITIALIZED, 0x3001"},
      {0x3002, "EGL_BAD_ACCESS, 0x3002"},
      {0x3003, "EGL_BAD_ALLOC, 0x3003"},
      {0x3004, "EGL_BAD_ATTRIBUTE, 0x3004"},
      {0x3005, "EGL_BAD_CONFIG, 0x3005"},
      {0x3006, "EGL_BAD_CONTEXT, 0x3006"},
      {0x3007, "EGL_BAD_CURRENT_SURFACE, 0x3007"},
      {0x3008, "EGL_BAD_DISPLAY, 0x3008"},
      {0x3009, "EGL_BAD_MATCH, 0x3009"},
      {0x300A, "EGL_BAD_NATIVE_PIXMAP, 0x300A"},
      {0x300B, "EGL_BAD_NATIVE_WINDOW, 0x300B"},
      {0x300C, "EGL_BAD_PARAMETER, 0x300C"},
      {0x300D, "EGL_BAD_SURFACE, 0x300D"},
      {0x300E, "EGL_CONTEXT_LOST, 0x300E"},
      {0x300F, "Unknown ERROR CODE: 12303, 0x300F"},
      {0x2FFF, "Unknown ERROR CODE: 12287, 0x2FFF"},
      {0, "Unknown ERROR CODE: 0, 0x0000"},
  };
  for (const auto& c : codes) EXPECT_EQ(eglErrorText(c.code), c.text) << c.code;
}

TEST(EglChecksTest, ExtensionListMatchesWholeNames) {
  EXPECT_TRUE(extensionListHas("EGL_A EGL_ANDROID_native_fence_sync EGL_B", "EGL_ANDROID_native_fence_sync"));
  EXPECT_TRUE(extensionListHas("EGL_ANDROID_native_fence_sync", "EGL_ANDROID_native_fence_sync"));
  EXPECT_FALSE(extensionListHas("EGL_ANDROID_native_fence_sync_x", "EGL_ANDROID_native_fence_sync"));
  EXPECT_FALSE(extensionListHas("X_EGL_ANDROID_native_fence_sync", "EGL_ANDROID_native_fence_sync"));
  EXPECT_FALSE(extensionListHas(nullptr, "EGL_KHR_fence_sync"));
  EXPECT_FALSE(extensionListHas("", "EGL_KHR_fence_sync"));
}

}  // namespace
}  // namespace stelmar
