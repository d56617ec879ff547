#pragma once

#include <EGL/egl.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace stelmar {

class Context;
class GraphicBuffer;
class GraphicBufferYuv420Semiplanar;
class HostBufferImage;

// How the programs of the YUV-optimised context read and write YUV buffers. The device
// compiles them as written, with GL_EXT_YUV_target's external YUV samplers and YUV
// outputs, and draws a YUV target once. The portable rendering runs the same programs
// over plane textures: each external YUV sampler becomes a luma and a chroma sampler,
// and a YUV output is drawn twice, once into the luma plane and once, at half the
// viewport, into the chroma plane.
class YuvRendering {
 public:
  virtual ~YuvRendering() = default;
  // The fragment program as this platform compiles it.
  virtual std::string fragmentSource(const std::string& deviceSource) const = 0;
  // Draws into one YUV target: 1 on the device, 2 (luma, chroma) in the portable one.
  virtual int32_t targetPlanes() const = 0;

  // The portable program's int uniform that names the plane being drawn (0 luma,
  // 1 chroma), and the suffix of the chroma sampler beside each YUV sampler.
  static constexpr const char* kPlaneUniform = "stelmarYuvPlane";
  static constexpr const char* kChromaSuffix = "Chroma";
};

class YuvTargetRendering final : public YuvRendering {
 public:
  std::string fragmentSource(const std::string& deviceSource) const override { return deviceSource; }
  int32_t targetPlanes() const override { return 1; }
};

class PlanarYuvRendering final : public YuvRendering {
 public:
  std::string fragmentSource(const std::string& deviceSource) const override { return rewrite(deviceSource); }
  int32_t targetPlanes() const override { return 2; }
  // The text rewrite (of programs written as this library writes them): drops the
  // extension line, turns every
  // "uniform __samplerExternal2DY2YEXT NAME;" into two sampler2D uniforms NAME and
  // NAMEChroma with the calls texture(NAME, ...) reading (Y, U, V, 1) from both, and a
  // "layout (yuv) out vec4" output into a plain output whose chroma pass keeps (U, V).
  static std::string rewrite(const std::string& source);
};

// The one place that decides how the YUV-optimised context reaches host graphic
// buffers and renders into YUV: the device layers when the display can make EGL images
// of native buffers and GL has GL_EXT_YUV_target; a refusal when it has native buffers
// but not the YUV target; the portable layers when it has no native buffers at all.
class YuvPlatform {
 public:
  // EGL_NATIVE_BUFFER_ANDROID, the eglCreateImageKHR target of a native window buffer.
  static constexpr EGLenum kNativeBufferAndroid = 0x3140;
  static constexpr const char* kNativeBufferExtension = "EGL_ANDROID_image_native_buffer";
  static constexpr const char* kYuvTargetExtension = "GL_EXT_YUV_target";

  enum class Kind { device, portable };
  struct Offer {
    bool nativeBuffers = false;
    bool yuvTarget = false;
  };

  // What the current display and GL context offer (or the forced offer of a test).
  static Offer query(const Context& context);
  // Raises "RENDER_MODE_OPENGL_YUV_OPTIMIZED is not supported on this device" for
  // native buffers without the YUV target.
  static Kind choose(Offer offer);
  // How host buffers are reached, whatever the YUV target: the device's EGL images
  // wherever the display makes them of native buffers.
  static Kind hostBufferKind(Offer offer) { return offer.nativeBuffers ? Kind::device : Kind::portable; }

  static std::unique_ptr<YuvRendering> rendering(Kind kind);
  // The GPU view of the raster's buffer.
  static std::unique_ptr<HostBufferImage> createImage(Kind kind, GraphicBufferYuv420Semiplanar& raster,
                                                      Context& context);
  // The GPU view of an RGBA buffer (format 0) of the buffer's size.
  static std::unique_ptr<HostBufferImage> createRgbaImage(Kind kind, GraphicBuffer& buffer, Context& context);

  // Test seam: query answers this offer until it is reset with none.
  static void forceOfferForTesting(std::optional<Offer> offer);
};

}  // namespace stelmar
