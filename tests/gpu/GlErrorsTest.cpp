/*
 * Pins down the error-name table, the extension lookup and the guard on extension entry points.
 * The name cases are pure calls and need no context, while the fixture's tests run with the
 * context_ that GlTest prepares. The last test swaps the shared EGL function table, so it must put
 * the saved copy back before it ends.
 */
#include <gtest/gtest.h>

#include "GpuTestSupport.h"
#include "Raises.h"
#include "gpu/egl/EGLExtensions.h"
#include "gpu/opengl/GlErrors.h"

namespace stelmar {
namespace {

using gputest::GlTest;

TEST(GlErrorNameTest, KnownAndUnknownCodes) {
  struct Case {
    uint32_t code;
    const char* name;
  };
  // Codes without a name fall back to unsigned decimal: 0x0505 gives 1285, and 0xFFFFFFFF gives
  // 4294967295 rather than -1.
  const Case cases[] = {
      {0x0500, "GL_INVALID_ENUM"},
      {0x0501, "GL_INVALID_VALUE"},
      {0x0502, "GL_INVALID_OPERATION"},
      {0x0506, "GL_INVALID_FRAMEBUFFER_OPERATION"},
      {0x8CD6, "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT"},
      {0x8CD7, "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT"},
      {0x8CD9, "GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS"},
      {0x8CDD, "ERROR CODE: 36061"},  // framebuffer unsupported
      {0x0505, "ERROR CODE: 1285"},   // out of memory
      {0, "ERROR CODE: 0"},
      {0xFFFFFFFFu, "ERROR CODE: 4294967295"},
  };
  for (const Case& c : cases) EXPECT_EQ(glErrorName(c.code), c.name);
}

class GlExtensionTest : public GlTest {};

TEST_F(GlExtensionTest, ExtensionsMatchAsSubstrings) {
  const std::string all = glExtensions();
  ASSERT_FALSE(all.empty());
  // With a single extension, find returns npos and substr keeps the whole string.
  const std::string first = all.substr(0, all.find(' '));
  EXPECT_TRUE(hasGlExtension(first));
  // A shorter name inside a listed one counts (GL_EXT_YUV in GL_EXT_YUV_target).
  EXPECT_TRUE(hasGlExtension(first.substr(0, first.size() - 1)));
  EXPECT_FALSE(hasGlExtension("GL_STELMAR_no_such_extension"));
}

TEST_F(GlExtensionTest, MissingEntryPointsRaiseInsteadOfBeingCalled) {
  EGLExtensionTable& table = EGLExtensions::mutableTableForTesting();
  const EGLExtensionTable saved = table;
  // Clears the entry points, so each wrapper below has to raise before it reaches the driver.
  // EXPECT checks carry on after a mismatch, which lets the restore below still run.
  table = EGLExtensionTable{};
  EXPECT_EQ(raisedMessage([&] { EGLExtensions::dupNativeFenceFd(context_->eglDisplay(), EGL_NO_SYNC_KHR); }),
            "OpenGL extension function not available: eglDupNativeFenceFDANDROID");
  EXPECT_EQ(raisedMessage([&] { EGLExtensions::createSync(context_->eglDisplay(), EGL_SYNC_FENCE_KHR, nullptr); }),
            "OpenGL extension function not available: eglCreateSyncKHR");
  EXPECT_EQ(raisedMessage([&] { EGLExtensions::imageTargetTexture2D(GL_TEXTURE_2D, nullptr); }),
            "OpenGL extension function not available: glEGLImageTargetTexture2DOES");
  table = saved;
}

}  // namespace
}  // namespace stelmar
