#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "gpu/opengl/Context.h"

namespace stelmar::gputest {

// Whether an EGL display can be initialised at all on this machine (probed once,
// before any backend exists). GL tests skip only when it cannot.
bool eglAvailable();

#define STELMAR_REQUIRE_EGL()                                                            \
  do {                                                                                   \
    if (!::stelmar::gputest::eglAvailable()) {                                           \
      GTEST_SKIP() << "No EGL display can be initialised on this machine";               \
    }                                                                                    \
  } while (0)

// Runs the function on a new thread, waits for it and raises its exception here.
void runOnThread(const std::function<void()>& function);

// A test with a GL device context current on the test's thread.
class GlTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::unique_ptr<Context> context_;
};

// Renders nothing; draws the texture into an RGBA framebuffer of its size and returns
// the bytes read back, rows tightly packed, row 0 first.
std::vector<uint8_t> readTexture(Context& context, const TextureBase& texture);

}  // namespace stelmar::gputest
