#include "gpu/egl/YuvPlatform.h"

#include <mutex>
#include <regex>
#include <vector>

#include "base/Debug.h"
#include "draw/GraphicBuffer.h"
#include "gpu/egl/EGLExtensions.h"
#include "gpu/egl/EglCalls.h"
#include "gpu/egl/HostBufferImage.h"
#include "gpu/opengl/Context.h"
#include "gpu/opengl/GlErrors.h"

namespace stelmar {
namespace {

std::mutex gForcedMutex;
std::optional<YuvPlatform::Offer> gForced;

}  // namespace

std::string PlanarYuvRendering::rewrite(const std::string& source) {
  static const std::regex extension(R"(#extension\s+GL_EXT_YUV_target\s*:\s*\w+\s*\n)");
  static const std::regex sampler(R"(uniform\s+(?:\w+\s+)?__samplerExternal2DY2YEXT\s+(\w+)\s*;)");
  static const std::regex yuvOutput(R"(layout\s*\(\s*yuv\s*\)\s*out\s+(?:\w+\s+)?vec4\s+(\w+)\s*;)");
  static const std::regex mainFunction(R"(void\s+main\s*\(\s*\))");

  std::string text = std::regex_replace(source, extension, "");
  std::vector<std::string> samplers;
  for (std::sregex_iterator it(text.begin(), text.end(), sampler), end; it != end; ++it) {
    samplers.push_back((*it)[1].str());
  }
  for (const std::string& name : samplers) {
    const std::string sampleFunction = "stelmarYuvSample_" + name;
    text = std::regex_replace(text, std::regex("texture\\s*\\(\\s*" + name + "\\s*,\\s*"), sampleFunction + "(");
    const std::string chroma = name + YuvRendering::kChromaSuffix;
    text = std::regex_replace(
        text, std::regex(R"(uniform\s+(?:\w+\s+)?__samplerExternal2DY2YEXT\s+)" + name + R"(\s*;)"),
        "uniform highp sampler2D " + name + ";\nuniform highp sampler2D " + chroma + ";\nvec4 " + sampleFunction +
            "(highp vec2 c) {\n  return vec4(texture(" + name + ", c).r, texture(" + chroma + ", c).rg, 1.0);\n}");
  }
  std::smatch output;
  if (std::regex_search(text, output, yuvOutput)) {
    const std::string name = output[1].str();
    text = std::regex_replace(text, yuvOutput,
                              "out vec4 " + name + ";\nuniform int " + std::string(YuvRendering::kPlaneUniform) + ";");
    text = std::regex_replace(text, mainFunction, "void stelmarYuvMain()");
    text += "void main() {\n  stelmarYuvMain();\n  if (" + std::string(YuvRendering::kPlaneUniform) + " == 1) " +
            name + " = vec4(" + name + ".gb, 0.0, 1.0);\n}\n";
  }
  return text;
}

YuvPlatform::Offer YuvPlatform::query(const Context& context) {
  {
    std::lock_guard<std::mutex> lock(gForcedMutex);
    if (gForced) return *gForced;
  }
  Offer offer;
  const char* displayExtensions = eglCalls().queryString(context.eglDisplay(), EGL_EXTENSIONS);
  offer.nativeBuffers = extensionListHas(displayExtensions, kNativeBufferExtension) &&
                        EGLExtensions::table().eglCreateImageKHR != nullptr &&
                        EGLExtensions::table().glEGLImageTargetTexture2DOES != nullptr;
  offer.yuvTarget = hasGlExtension(kYuvTargetExtension);
  return offer;
}

YuvPlatform::Kind YuvPlatform::choose(Offer offer) {
  if (!offer.nativeBuffers) return Kind::portable;
  if (!offer.yuvTarget) Debug::error("RENDER_MODE_OPENGL_YUV_OPTIMIZED is not supported on this device");
  return Kind::device;
}

std::unique_ptr<YuvRendering> YuvPlatform::rendering(Kind kind) {
  if (kind == Kind::device) return std::make_unique<YuvTargetRendering>();
  return std::make_unique<PlanarYuvRendering>();
}

std::unique_ptr<HostBufferImage> YuvPlatform::createImage(Kind kind, GraphicBufferYuv420Semiplanar& raster,
                                                          Context& context) {
  GraphicBuffer* buffer = raster.graphicBuffer();
  if (kind == Kind::device) {
    return EGLImage::createChecked(static_cast<int32_t>(TextureFormat::External), buffer->size().x, buffer->size().y,
                                   buffer->nativeBuffer(), context);
  }
  return std::make_unique<UploadedBufferImage>(context, raster.width(), raster.height());
}

void YuvPlatform::forceOfferForTesting(std::optional<Offer> offer) {
  std::lock_guard<std::mutex> lock(gForcedMutex);
  gForced = offer;
}

}  // namespace stelmar
