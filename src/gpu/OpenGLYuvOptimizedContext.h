#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/RecycleQueue.h"
#include "draw/GraphicBuffer.h"
#include "gpu/OpenGLContext.h"
#include "gpu/egl/HostBufferImage.h"
#include "gpu/egl/YuvPlatform.h"

namespace stelmar {

class YuvBufferContext;

// A GPU image over a host YUV graphic buffer, sampled and drawn as raw Y, U and V.
// While in use it holds the raster it was handed out for; parked in its context's bin
// it holds only the GPU view of the buffer.
class EGLYuv final : public OpenGLImage {
 public:
  static constexpr const char* kName = "EGLYuv";
  // What a parked image must match to be handed out for a buffer again: the buffer's
  // identity, its size and format, and the image's size.
  struct Key {
    intptr_t identity = 0;
    IntVector2D bufferSize;
    int32_t bufferFormat = 0;
    IntVector2D imageSize;
    bool operator==(const Key& other) const {
      return identity == other.identity && bufferSize.x == other.bufferSize.x && bufferSize.y == other.bufferSize.y &&
             bufferFormat == other.bufferFormat && imageSize.x == other.imageSize.x &&
             imageSize.y == other.imageSize.y;
    }
  };
  static Key keyOf(const GraphicBufferYuv420Semiplanar& raster);

  static Ref<EGLYuv> create(GraphicBufferYuv420Semiplanar& raster, YuvBufferContext* context);

  const Key& key() const { return key_; }
  // The context's buffer generation when the image was made: images of an older one
  // are never handed out again.
  uint64_t generation() const { return generation_; }
  void* nativeBuffer() const { return nativeBuffer_; }
  HostBufferImage& hostImage() const { return static_cast<HostBufferImage&>(texture()); }
  GraphicBufferYuv420Semiplanar* raster() const { return raster_.get(); }

  // Blending is off whatever the state asks.
  void draw(const DrawState& state) override;
  // The pen colour as raw (Y, U, V, 255).
  void drawLines(const VectorList<FloatPoint2D>& points, const Pen& pen) override;
  // The colour as raw (Y, U, V) values, unconverted.
  void fill(ColorRgba color) override;
  void drawPoints(const VectorList<FloatPoint2D>& points, const Pen& pen) override;
  // The host's buffer is refreshed from its own memory only (refresh).
  void upload(RasterImage*) override {}
  Ref<RasterImage> toRasterDefault() override;
  void toRasterDefault(RasterImage* raster) override;
  void bindAsSampler(ShaderProgramBase& program, const std::string& name, int32_t* unit) override;
  // The GPU's pixels into the raster's host buffer.
  void publishWrite() override;

  // Called when the image is handed out for the raster: the GPU view gets the host's
  // current pixels.
  void attach(Ref<GraphicBufferYuv420Semiplanar> raster);
  // Called when it goes back to the bin.
  void detach() { raster_.reset(); }

 private:
  EGLYuv(YuvBufferContext* context, std::unique_ptr<HostBufferImage> image, const Key& key, uint64_t generation,
         void* nativeBuffer);
  YuvBufferContext* yuvContext() const;
  // Runs the drawing once per target plane with the plane's framebuffer and viewport.
  template <typename Draw>
  void forEachPlane(IntBox2D viewport, Draw&& draw);

  Key key_;
  uint64_t generation_;
  void* nativeBuffer_;
  Ref<GraphicBufferYuv420Semiplanar> raster_;
};

// What the contexts that render into host YUV graphic buffers share: the GPU views of
// the buffers, made once per buffer and kept in a bin of 100, found again by the
// buffer's identity, size and format; the YUV copy, planes-to-YUV, YUV-to-luma and
// YUV-to-chroma passes. How the buffers are reached and how YUV is rendered is
// YuvPlatform's choice, made when the context is created.
class YuvBufferContext : public OpenGLContext {
 public:
  static constexpr int32_t kBinCapacity = 100;

  ~YuvBufferContext() override;

  // A YUV graphic-buffer raster gives its EGLYuv (from the bin when it holds one for the
  // buffer); anything else as in the OpenGL context.
  Ref<Image> createImage(Image* image) override;
  void preregister(Image* image) override;
  void invalidateBuffers() override;
  // Every image drawn into reaches its host buffer first; then a native fence (the
  // device's or the portable one) the host can poll.
  std::unique_ptr<Promise> fence() override;
  Map* defaultMap() override { return yuvCopyMap_.get(); }
  Map* mapFor(Image* source, Image* target) override;
  void recycle(OpenGLImage* image) override;

  // The luma plane of the source into the monochrome target.
  void drawLuma(EGLYuv* source, OpenGLImage* target);

  YuvPlatform::Kind platform() const { return platform_; }
  const YuvRendering& rendering() const { return *rendering_; }
  uint64_t generation() const { return generation_; }
  int32_t binCount() const { return bin_.count(); }

  OpenGLQuadMap& yuvCopyMap() const { return *yuvCopyMap_; }
  OpenGLQuadMap& planesToYuvMap() const { return *planesToYuvMap_; }
  OpenGLMap& yuvToLumaMap() const { return *yuvToLumaMap_; }
  OpenGLMap& yuvToChromaMap() const { return *yuvToChromaMap_; }

 protected:
  YuvBufferContext(std::unique_ptr<Context> glContext, YuvPlatform::Kind platform);
  // A fragment program as the platform compiles it.
  std::string fragment(const char* deviceSource) const { return rendering_->fragmentSource(deviceSource); }

 private:
  // Gives up an image for good, on this thread or on the next GL use of it.
  void dispose(EGLYuv* image);

  YuvPlatform::Kind platform_;
  std::unique_ptr<YuvRendering> rendering_;
  std::unique_ptr<OpenGLQuadMap> yuvCopyMap_;
  std::unique_ptr<OpenGLMap> yuvToLumaMap_;
  std::unique_ptr<OpenGLMap> yuvToChromaMap_;
  std::unique_ptr<OpenGLQuadMap> planesToYuvMap_;
  std::atomic<uint64_t> generation_{1};
  RecycleQueue<EGLYuv*> bin_;
};

// The image context of render mode 3: renders straight into the host's YUV graphic
// buffers, monochrome images and lines included. A device whose display makes EGL
// images of native buffers but whose GL lacks GL_EXT_YUV_target is refused.
class OpenGLYuvOptimizedContext final : public YuvBufferContext {
 public:
  static std::unique_ptr<OpenGLYuvOptimizedContext> create(const OpenGLContext* share);
  static ImageContext* createForWorker(ImageContext* share);
  ~OpenGLYuvOptimizedContext() override;

  Map* mapFor(Image* source, Image* target) override;
  Map* colorMap() override { return yuvColorMap_.get(); }

  OpenGLQuadMap& monochromeToYuvMap() const { return *monochromeToYuvMap_; }
  OpenGLMap& yuvColorMap() const { return *yuvColorMap_; }

 private:
  OpenGLYuvOptimizedContext(std::unique_ptr<Context> glContext, YuvPlatform::Kind platform);

  std::unique_ptr<OpenGLQuadMap> monochromeToYuvMap_;
  std::unique_ptr<OpenGLMap> yuvColorMap_;
};

// The YUV buffer context with only the shared passes and no test of the YUV target:
// the device layers wherever the display makes EGL images of native buffers. Lines and
// monochrome sources into a YUV buffer go through the plain OpenGL passes.
class OpenGLYuvTargetContext final : public YuvBufferContext {
 public:
  static std::unique_ptr<OpenGLYuvTargetContext> create(const OpenGLContext* share);

 private:
  using YuvBufferContext::YuvBufferContext;
};

}  // namespace stelmar
