/*
 * Picks between the device's EGL images with YUV shader extensions and a portable path over plane
 * textures, and rewrites fragment shaders for the latter. query gathers what the display and GL
 * context offer, choose turns that into a kind or raises an error, and the kind selects the
 * rendering and the image type. The rewrite edits text without parsing GLSL, so it relies on the
 * spellings it searches for.
 */
#include "gpu/egl/YuvPlatform.h"

#include <mutex>
#include <cctype>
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

namespace {

// The search resumes after the inserted text, so a replacement that itself contains the searched
// text is not matched again.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

bool isIdentifier(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// The declaration that holds the keyword: from its line's start to its semicolon, and
// the identifier just before the semicolon. False when there is none.
bool findDeclaration(const std::string& text, const std::string& keyword, size_t from, size_t* begin, size_t* end,
                     std::string* name) {
  const size_t at = text.find(keyword, from);
  if (at == std::string::npos) return false;
  const size_t semicolon = text.find(';', at);
  if (semicolon == std::string::npos) return false;
  // The range opens at the line start, so qualifiers ahead of the keyword are replaced too; on the
  // first line it opens at 0.
  const size_t lineStart = text.rfind('\n', at);
  *begin = lineStart == std::string::npos ? 0 : lineStart + 1;
  *end = semicolon + 1;
  // Walks back from the semicolon: "uniform __samplerExternal2DY2YEXT tex ;" skips the space, then
  // collects tex. An array such as tex[2] stops at the bracket, gives an empty name and counts as
  // no declaration.
  size_t last = semicolon;
  while (last > at && std::isspace(static_cast<unsigned char>(text[last - 1])) != 0) --last;
  size_t first = last;
  while (first > at && isIdentifier(text[first - 1])) --first;
  *name = text.substr(first, last - first);
  return !name->empty();
}

}  // namespace

std::string PlanarYuvRendering::rewrite(const std::string& source) {
  std::string text = source;
  const size_t extension = text.find("#extension GL_EXT_YUV_target");
  if (extension != std::string::npos) {
    const size_t lineEnd = text.find('\n', extension);
    text.erase(extension, lineEnd == std::string::npos ? std::string::npos : lineEnd + 1 - extension);
  }
  size_t begin = 0;
  size_t end = 0;
  std::string name;
  // Restarting at 0 works because the replacement drops the keyword, which leaves the next sampler
  // as the first match.
  while (findDeclaration(text, "__samplerExternal2DY2YEXT", 0, &begin, &end, &name)) {
    const std::string sampleFunction = "stelmarYuvSample_" + name;
    const std::string chroma = name + YuvRendering::kChromaSuffix;
    text.replace(begin, end - begin, "uniform highp sampler2D " + name + ";");
    // For a sampler tex, texture(tex, uv) becomes stelmarYuvSample_tex(uv). The comma in the
    // pattern keeps tex from matching tex2. begin stays valid because GLSL declares a sampler
    // before its use, so these edits fall behind it.
    replaceAll(text, "texture(" + name + ", ", sampleFunction + "(");
    replaceAll(text, "texture(" + name + ",", sampleFunction + "(");
    // After the calls were renamed, so the function's own reads stay texture calls.
    text.insert(begin + std::string("uniform highp sampler2D ").size() + name.size() + 1,
                "\nuniform highp sampler2D " + chroma + ";\nvec4 " + sampleFunction + "(highp vec2 c) {\n  return vec4(texture(" +
                    name + ", c).r, texture(" + chroma + ", c).rg, 1.0);\n}");
  }
  for (const char* layout : {"layout (yuv)", "layout(yuv)"}) {
    if (!findDeclaration(text, layout, 0, &begin, &end, &name)) continue;
    text.replace(begin, end - begin,
                 "out vec4 " + name + ";\nuniform int " + std::string(YuvRendering::kPlaneUniform) + ";");
    // The program's main becomes a helper so that the appended main can run after it, even when it
    // returns early. In the chroma pass an output of (0.5, 0.3, 0.7, 1) turns into (0.3, 0.7, 0,
    // 1), with U and V in red and green, where the sample function reads them.
    replaceAll(text, "void main()", "void stelmarYuvMain()");
    text += "void main() {\n  stelmarYuvMain();\n  if (" + std::string(YuvRendering::kPlaneUniform) + " == 1) " + name +
            " = vec4(" + name + ".gb, 0.0, 1.0);\n}\n";
    break;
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
  // The extension name alone is not enough: the entry points come from the table that
  // Context::create loads, and both must be present.
  offer.nativeBuffers = extensionListHas(displayExtensions, kNativeBufferExtension) &&
                        EGLExtensions::table().eglCreateImageKHR != nullptr &&
                        EGLExtensions::table().glEGLImageTargetTexture2DOES != nullptr;
  offer.yuvTarget = hasGlExtension(kYuvTargetExtension);
  return offer;
}

YuvPlatform::Kind YuvPlatform::choose(Offer offer) {
  // Tested first, so a YUV target without native buffers still gives the portable kind.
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

std::unique_ptr<HostBufferImage> YuvPlatform::createRgbaImage(Kind kind, GraphicBuffer& buffer, Context& context) {
  if (kind == Kind::device) {
    return EGLImage::createChecked(static_cast<int32_t>(TextureFormat::Rgba8), buffer.size().x, buffer.size().y,
                                   buffer.nativeBuffer(), context);
  }
  return UploadedBufferImage::createRgba(context, buffer.size().x, buffer.size().y);
}

void YuvPlatform::forceOfferForTesting(std::optional<Offer> offer) {
  std::lock_guard<std::mutex> lock(gForcedMutex);
  gForced = offer;
}

}  // namespace stelmar
