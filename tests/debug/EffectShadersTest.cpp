/*
 * Checks the fragment sources that EffectShaders hands out, first as plain text and then in a real
 * driver. The text test searches for the version line, the output and the listed uniforms, so it
 * needs no display. The driver test links each source with one shared vertex shader in a pbuffer
 * context, and is skipped where no EGL display initialises.
 */
#include "debug/EffectShaders.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstring>

#include "base/Exception.h"
#include "gpu/egl/EGLBackend.h"
#include "gpu/egl/EglCalls.h"
#include "gpu/opengl/Context.h"

namespace stelmar {
namespace {

// RTLD_NOLOAD opens a library only if it is already mapped, and RTLD_NODELETE then keeps it mapped
// until the process ends, so the returned handle need not be kept.
int pinObject(dl_phdr_info* info, size_t, void*) {
  const char* name = info->dlpi_name;
  if (name != nullptr && (std::strstr(name, "_dri.so") != nullptr || std::strstr(name, "libgallium") != nullptr)) {
    dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  }
  // Zero lets dl_iterate_phdr go on to the next object; any other value would stop it at the first
  // one.
  return 0;
}

// Probes the display once; keeps the GL driver mapped after eglTerminate so the leak
// check can still name the driver's own one-time allocations.
bool eglAvailable() {
  // The initialiser of the static runs once; later calls return the stored answer.
  static const bool available = [] {
    const EGLDisplay display = openDefaultDisplay();
    if (display == EGL_NO_DISPLAY || eglInitialize(display, nullptr, nullptr) != EGL_TRUE) return false;
    dl_iterate_phdr(&pinObject, nullptr);
    eglTerminate(display);
    return true;
  }();
  return available;
}

// The output name must equal the input name in the fragment sources, or the two stages do not
// link.
const char* const kVertexSource =
    "#version 300 es\n"
    "layout(location = 0) in vec4 vertexPosition;\n"
    "layout(location = 1) in vec2 textureCoordinate;\n"
    "out vec2 fragmentTextureCoordinate;\n"
    "void main() {\n"
    "  fragmentTextureCoordinate = textureCoordinate;\n"
    "  gl_Position = vertexPosition;\n"
    "}\n";

// Turns the disabled diagnostic switches ("#define SHOW_... 0") on.
std::string enableSwitches(std::string source) {
  for (size_t at = source.find("#define SHOW_"); at != std::string::npos; at = source.find("#define SHOW_", at + 1)) {
    // In "#define SHOW_X 0" the two characters before the line end are " 0", and the last one
    // becomes '1'. The length stays the same, so the search can go on from its old position.
    const size_t end = source.find('\n', at);
    if (end != std::string::npos && source.compare(end - 2, 2, " 0") == 0) source[end - 1] = '1';
  }
  return source;
}

// Compares the last word before the semicolon as a whole: "uniform vec2 size;" declares "size" but
// not "siz". An array's brackets count as part of the name.
bool declaresUniform(const std::string& source, const std::string& name) {
  for (size_t at = source.find("uniform "); at != std::string::npos; at = source.find("uniform ", at + 1)) {
    const size_t end = source.find(';', at);
    const size_t space = source.rfind(' ', end);
    if (end != std::string::npos && source.compare(space + 1, end - space - 1, name) == 0) return true;
  }
  return false;
}

TEST(EffectShadersTest, EverySourceDeclaresItsUniformsAndOutput) {
  ASSERT_EQ(EffectShaders::count(), 19);
  for (int32_t i = 0; i < EffectShaders::count(); ++i) {
    const EffectShaderSource& shader = EffectShaders::get(i);
    EXPECT_EQ(shader.source.rfind("#version 300 es\nprecision ", 0), 0u) << i;
    EXPECT_NE(shader.source.find(" outColor;\n"), std::string::npos) << i;
    EXPECT_NE(shader.source.find("outColor = "), std::string::npos) << i;
    // Compared as two booleans, so the constant tints must lack the input just as the other
    // sources must have it.
    EXPECT_EQ(shader.source.find("in vec2 fragmentTextureCoordinate;") != std::string::npos,
              i != kConstantTintYellow && i != kConstantTintShade)
        << i;
    ASSERT_FALSE(shader.uniforms.empty()) << i;
    for (const std::string& name : shader.uniforms) {
      EXPECT_TRUE(declaresUniform(shader.source, name)) << i << " " << name;
    }
  }
  EXPECT_NE(EffectShaders::get(kLumaLookup3D).source.find("uniform sampler3D textureMap;"), std::string::npos);
  EXPECT_NE(EffectShaders::get(kBlur9).source.find("0.002767731962523918"), std::string::npos);
  EXPECT_NE(EffectShaders::get(kBlur15).source.find("for (int k = -7; k <= 7; ++k)"), std::string::npos);
  EXPECT_NE(EffectShaders::get(kConstantTintYellow).source.find("vec4(0.5, 0.5, 0.0, 0.15)"), std::string::npos);
  EXPECT_THROW(EffectShaders::get(19), Exception);
  EXPECT_THROW(EffectShaders::get(-1), Exception);
}

TEST(EffectShadersTest, EverySourceCompilesAndLinks) {
  if (!eglAvailable()) GTEST_SKIP() << "No EGL display can be initialised on this machine";
  std::unique_ptr<Context> context = Context::createPbuffer(nullptr);
  for (int32_t i = 0; i < EffectShaders::count(); ++i) {
    const std::string& source = EffectShaders::get(i).source;
    EXPECT_NO_THROW(context->createShaderProgram(kVertexSource, source)) << i << "\n" << source;
    const std::string switched = enableSwitches(source);
    // Only these two sources hold switches, so the text must change for them and stay equal for
    // the others.
    EXPECT_EQ(switched != source, i == kLumaLookup3D || i == kColourRestore) << i;
    if (switched != source) {
      EXPECT_NO_THROW(context->createShaderProgram(kVertexSource, switched)) << i << "\n" << switched;
    }
  }
  // The check has teeth: a source the driver rejects raises.
  EXPECT_THROW(context->createShaderProgram(kVertexSource, EffectShaders::get(kBlend).source + "}"), Exception);
  context.reset();
  resetEglCalls();
}

}  // namespace
}  // namespace stelmar
