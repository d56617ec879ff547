#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include <type_traits>
#include <typeinfo>

#include "base/Debug.h"
#include "base/Format.h"
#include "base/RecycleQueue.h"
#include "draw/RasterMonochrome.h"
#include "draw/RasterRgb.h"
#include "draw/RasterRgba.h"
#include "draw/RasterUv.h"
#include "draw/DrawState.h"
#include "draw/Mesh.h"
#include "gpu/GpuImage.h"
#include "gpu/OpenGLMap.h"
#include "gpu/opengl/Context.h"
#include "gpu/opengl/FenceFuture.h"

namespace stelmar {

class OpenGLContext;

// A GPU image over one texture of its context. Releasing the last reference of a
// recyclable image parks it in the context's recycle queue, with its texture and
// framebuffer, instead of deleting it.
class OpenGLImage : public GpuImage {
 public:
  TextureBase& texture() const { return *texture_; }
  // Bytes per pixel: monochrome 1, UV 2, RGB 3, RGBA 4.
  int32_t format() const { return format_; }
  OpenGLContext* openGLContext() const;
  bool recyclable() const { return recyclable_; }
  void setRecyclable(bool value) { recyclable_ = value; }
  // Made over the texture on first use and kept.
  FramebufferObjectBase& framebuffer();

  // Clears the whole image to the colour (channels beyond the kind's are dropped).
  void fill(ColorRgba color) override;
  // A packed raster with the kind's bytes per pixel and at least the image's size;
  // other kinds change nothing, a smaller raster raises.
  void upload(RasterImage* raster) override;
  // Nearest or bilinear sampling for later draws that read this image.
  void setInterpolation(bool value) override;
  bool interpolation() const override { return false; }

  // The state's input (or its map's own parameters) drawn into this image through the
  // state's map or the context's choice, as a quad on the destination box or as the
  // state's mesh.
  void draw(const DrawState& state) override;
  // Binds the image's texture for the sampler uniform `name` at texture unit *unit,
  // which advances past every unit taken.
  virtual void bindAsSampler(ShaderProgramBase& program, const std::string& name, int32_t* unit);
  // Moves what was drawn into the image to memory outside GL (a host buffer) once the
  // context publishes its writes, before its fence; nothing for images that live on the
  // GPU only.
  virtual void publishWrite() {}
  // Points are pixels from the image's centre, y toward the last row.
  void drawLines(const VectorList<FloatPoint2D>& points, const Pen& pen) override;
  void drawPoints(const VectorList<FloatPoint2D>& points, const Pen& pen) override;

  // The two transforms a draw of the state into an image of width x height hands to its
  // map: clip positions of the quad's (-1..1) corners or of the mesh's vertices, and the
  // texture coordinate transform.
  struct DrawTransforms {
    FloatTransform3D vertex;
    FloatTransform3D textureCoordinate;
  };
  static DrawTransforms drawTransforms(const DrawState& state, float width, float height);

  // The scaling (1, -1, -1) from the image's centred pixel coordinates (y down) to GL's.
  FloatTransform3D transform() const { return FloatTransform3D::createScaling(1.0f, -1.0f, -1.0f); }

 protected:
  // An empty texture of the size.
  OpenGLImage(OpenGLContext* context, TextureFormat textureFormat, int32_t format, int32_t width, int32_t height);
  // A texture holding the raster's pixels.
  OpenGLImage(OpenGLContext* context, TextureFormat textureFormat, int32_t format, const RasterPacked& raster);
  // Over a texture made elsewhere.
  OpenGLImage(OpenGLContext* context, std::unique_ptr<TextureBase> texture, int32_t format, int32_t width,
              int32_t height);
  ~OpenGLImage() override;

  // One pass of a draw: the state's input through the map into the framebuffer, on the
  // viewport.
  void drawPass(const DrawState& state, Map* map, FramebufferObjectBase& target, IntBox2D viewport);

  void onLastRelease() override;

  // The one- and two-channel read-back: the rows packed four bytes to an RGBA pixel of a
  // quarter-stride image first.
  void readPacked(RasterPacked& raster);
  static int32_t roundUpToFour(int32_t bytes) { return static_cast<int32_t>((int64_t{bytes} + 3) / 4 * 4); }

 private:
  std::unique_ptr<TextureBase> texture_;
  std::unique_ptr<FramebufferObjectBase> framebuffer_;
  int32_t format_;
  bool recyclable_ = true;
};

// What every packed GPU kind shares: the texture format and bytes per pixel of the
// raster kind it holds, its constructors, and the context creator that makes another of
// its kind. Self names the kind (kName, used in messages).
template <typename Self, typename Raster, TextureFormat kTextureFormat,
          Ref<Image> (ImageContext::*kCreate)(IntVector2D)>
class OpenGLImageKind : public OpenGLImage {
 public:
  using RasterKind = Raster;
  static constexpr int32_t kBytesPerPixel = Raster::kChannels;

  OpenGLImageKind(OpenGLContext* context, IntVector2D size)
      : OpenGLImage(context, kTextureFormat, kBytesPerPixel, size.x, size.y) {}
  OpenGLImageKind(OpenGLContext* context, const Raster& raster)
      : OpenGLImage(context, kTextureFormat, kBytesPerPixel, raster) {}

  Ref<Image> create(IntVector2D size) override { return (context()->*kCreate)(size); }

 protected:
  // Over a texture of the kind's format made elsewhere (a view of a host buffer).
  OpenGLImageKind(OpenGLContext* context, std::unique_ptr<TextureBase> texture, IntVector2D size)
      : OpenGLImage(context, std::move(texture), kBytesPerPixel, size.x, size.y) {}

  // The raster a read-back writes: only the kind's own raster kind holds its bytes.
  static Raster& readBackTarget(RasterImage* raster) {
    auto* target = dynamic_cast<Raster*>(raster);
    if (target == nullptr) {
      Debug::error(stelmar::format("%s reads back into a %s only", Self::kName, Raster::kName));
    }
    return *target;
  }
};

// The one- and two-channel kinds, read back in their own format where the driver reads
// it, else through packToRgba (every GL ES driver reads RGBA).
template <typename Self, typename Raster, TextureFormat kTextureFormat,
          Ref<Image> (ImageContext::*kCreate)(IntVector2D)>
class OpenGLPackedReadKind : public OpenGLImageKind<Self, Raster, kTextureFormat, kCreate> {
  using Kind = OpenGLImageKind<Self, Raster, kTextureFormat, kCreate>;

 public:
  using Kind::Kind;

  // A zero-filled raster of the kind whose stride is the row's bytes rounded up to 4.
  Ref<RasterImage> toRasterDefault() override {
    Ref<Raster> raster = Raster::newWithStride(this->width(), this->height(),
                                               OpenGLImage::roundUpToFour(Kind::kBytesPerPixel * this->width()));
    toRasterDefault(raster.get());
    return raster;
  }
  // Into a raster of the kind whose stride is a multiple of 4.
  void toRasterDefault(RasterImage* raster) override { this->readPacked(Kind::readBackTarget(raster)); }
};

// One 8-bit channel, read back four texels to an RGBA pixel.
class OpenGLMonochrome
    : public OpenGLPackedReadKind<OpenGLMonochrome, RasterMonochrome, TextureFormat::R8, &ImageContext::createMonochrome> {
 public:
  static constexpr const char* kName = "OpenGLMonochrome";
  using OpenGLPackedReadKind::OpenGLPackedReadKind;
};

// Two 8-bit channels, read back two texels to an RGBA pixel.
class OpenGLUv : public OpenGLPackedReadKind<OpenGLUv, RasterUv, TextureFormat::Rg8, &ImageContext::createUv> {
 public:
  static constexpr const char* kName = "OpenGLUv";
  using OpenGLPackedReadKind::OpenGLPackedReadKind;
};

// Three 8-bit channels; GL cannot read them back.
class OpenGLRgb : public OpenGLImageKind<OpenGLRgb, RasterRgb, TextureFormat::Rgb8, &ImageContext::createRgb> {
 public:
  static constexpr const char* kName = "OpenGLRgb";
  using OpenGLImageKind::OpenGLImageKind;

  Ref<RasterImage> toRasterDefault() override;
  void toRasterDefault(RasterImage* raster) override;
};

class OpenGLRgba : public OpenGLImageKind<OpenGLRgba, RasterRgba, TextureFormat::Rgba8, &ImageContext::createRgba> {
 public:
  static constexpr const char* kName = "OpenGLRgba";
  using OpenGLImageKind::OpenGLImageKind;

  Ref<RasterImage> toRasterDefault() override;
  // Into a RasterRgba of at least the image's size.
  void toRasterDefault(RasterImage* raster) override;
};

// A read-back that has finished already: it holds the raster.
class CompletedImageFuture : public Future<Ref<RasterImage>> {
 public:
  explicit CompletedImageFuture(Ref<RasterImage> image) : image_(std::move(image)) {}
  bool waitFor(TimeSpan) override { return true; }
  void result(Ref<RasterImage>* out, const Ref<RasterImage>&) override {
    if (out != nullptr) *out = image_;
  }

 private:
  Ref<RasterImage> image_;
};

// A raster whose pixels are valid once the GPU work behind the fence has finished.
class FencedImageFuture final : public CompletedImageFuture {
 public:
  FencedImageFuture(Ref<RasterImage> image, std::unique_ptr<Promise> fence)
      : CompletedImageFuture(std::move(image)), fence_(std::move(fence)) {}
  bool waitFor(TimeSpan timeout) override { return fence_ == nullptr || fence_->waitFor(timeout); }

 private:
  std::unique_ptr<Promise> fence_;
};

// Holds a GL object until the thread of its context deletes it.
class PendingGlObject {
 public:
  virtual ~PendingGlObject() = default;
};

template <typename T>
class PendingGlObjectOf final : public PendingGlObject {
 public:
  explicit PendingGlObjectOf(std::unique_ptr<T> object) : object_(std::move(object)) {}

 private:
  std::unique_ptr<T> object_;
};

// The image context of the GPU render mode: OpenGL ES images on the EGL context that
// is current on the creating thread. Used only on that thread; it must outlive every
// image it made. Released images wait in a recycle queue (up to 60) and are handed out
// again by exact kind and size, with whatever pixels they last held.
class OpenGLContext : public GpuContext {
 public:
  static constexpr int32_t kRecycleCapacity = 60;

  // Over a new 1 x 1 pbuffer; with a share context, GL objects are shared with it.
  static std::unique_ptr<OpenGLContext> create(const OpenGLContext* share);
  // Over an existing GL device context; none raises "Failed to create OpenGLContext
  // backend!".
  static std::unique_ptr<OpenGLContext> createFromContext(std::unique_ptr<Context> glContext);
  // The image context of a processing worker: made on the calling thread, sharing GL
  // objects with share when that is an OpenGLContext. Owned by the caller.
  static ImageContext* createForWorker(ImageContext* share);
  ~OpenGLContext() override;

  Ref<Image> createMonochrome(IntVector2D size) override;
  Ref<Image> createRgb(IntVector2D size) override;
  Ref<Image> createRgba(IntVector2D size) override;
  Ref<Image> createUv(IntVector2D size) override;
  // A GPU image with the raster's pixels: a recycled one of the kind and size refilled,
  // or a new one.
  Ref<Image> createImage(Image* image) override;
  // The writes are published first; then a fence future synced at once, a native fence
  // future when the device has them.
  std::unique_ptr<Promise> fence() override;

  // The image was drawn into: it publishes its write (publishWrite) at the next
  // publishWrites, and is held until then.
  void markWritten(OpenGLImage* image);
  // Publishes every write marked since the last call.
  void publishWrites();

  std::unique_ptr<Mesh> createMesh(int32_t vertexCount, FloatPoint3D* positions, int32_t textureCoordinateCount,
                                   const FloatPoint2D* textureCoordinates) override;
  std::unique_ptr<Mesh> createGridMesh(int32_t columns, int32_t rows, int32_t vertexCount, FloatPoint3D* positions,
                                       int32_t textureCoordinateCount, const FloatPoint2D* textureCoordinates) override;
  // The triangles of a grid of columns x rows cells over (columns + 1) vertices a row:
  // cell i + j columns gives (a, a + 1, a + w) and (a + 1, a + w + 1, a + w) with
  // a = j w + i, w = columns + 1.
  static std::vector<IntPoint3D> gridTriangles(int32_t columns, int32_t rows);
  Map* yuvToRgbaMap() override { return yuvToRgbaMap_.get(); }
  Map* rgbaToYuvaMap() override { return rgbaToYuvaMap_.get(); }
  Map* rgbaToUvMap() override { return rgbaToUvMap_.get(); }
  Map* defaultMap() override { return copyMap_.get(); }

  // The pass that draws source into target when a draw names none: the copy for every
  // pair of kinds.
  virtual Map* mapFor(Image* source, Image* target);
  // The uniform-colour line pass.
  virtual Map* colorMap();
  // A polyline (or points) in clip space through transform, in the pen's colour and
  // width, into the framebuffer that is bound.
  void drawLines(const VectorList<FloatPoint2D>& points, const FloatTransform3D& transform, const Pen& pen);
  void drawPoints(const VectorList<FloatPoint2D>& points, const FloatTransform3D& transform, const Pen& pen);
  RendererBase& renderer() const { return *renderer_; }

  OpenGLQuadMap& copyMap() const { return *copyMap_; }
  OpenGLQuadMap& monochromeToGreyMap() const { return *monochromeToGreyMap_; }
  OpenGLMap& packFourMap() const { return *packFourMap_; }
  OpenGLMap& packTwoMap() const { return *packTwoMap_; }
  OpenGLMap& paddedPackTwoMap() const { return *paddedPackTwoMap_; }
  OpenGLMap& pointMap() const { return *pointMap_; }

  // Deletes a GL object now on the context's own thread, or parks it until that thread
  // next creates, draws, reads back or fences: GL objects must not be deleted on a
  // thread where another context (or none) is current.
  template <typename T>
  void releaseOnOwnerThread(std::unique_ptr<T> object) {
    if (!object) return;
    if (std::this_thread::get_id() == owner_) {
      object.reset();
      return;
    }
    std::lock_guard<std::mutex> lock(pendingMutex_);
    pendingObjects_.push_back(std::make_unique<PendingGlObjectOf<T>>(std::move(object)));
    hasPending_.store(true);
  }
  // GL objects and images released on other threads and not deleted yet.
  int32_t pendingReleaseCount();
  // Deletes them; only on the context's thread.
  void deletePending();
  void swapBuffers() override;
  // The raster font atlas on the GPU, uploaded on first use.
  Image* fontAtlas() override { return fontAtlasImage(); }

  std::unique_ptr<Promise> toRasterInto(GpuImage* image, RasterImage* raster) override;
  // The read-back has finished when the future is returned.
  std::unique_ptr<Future<Ref<RasterImage>>> toRasterAsync(GpuImage* image) override;

  // The first queued image (oldest first) that is a T of exactly the size, taken out
  // of the queue; none when no image matches.
  template <typename T>
  Ref<T> takeRecycled(IntVector2D size) {
    static_assert(std::is_base_of_v<OpenGLImage, T>);
    // Exactly the kind: a subclass (the view of a host buffer) is no plain image of it.
    OpenGLImage* taken = recycleQueue_.takeWhere([size](OpenGLImage* const& image) {
      return typeid(*image) == typeid(T) && image->width() == size.x && image->height() == size.y;
    });
    return Ref<T>::share(static_cast<T*>(taken));
  }
  // Parks an image whose last reference went; a full queue releases its oldest for good.
  // Safe on any thread: an image evicted on another thread keeps its GL objects until
  // the context's next creation, read-back or fence on its own thread deletes them.
  virtual void recycle(OpenGLImage* image);
  int32_t recycledCount() const { return recycleQueue_.count(); }

  // Draws a one- or two-channel image into an RGBA target so that each target pixel of
  // a row holds the next four bytes of the image's row (four monochrome texels or two
  // UV texels); bytes past the image's width repeat its last texel. A UV image with
  // padding (bytes at the start of each target row) shifts its texels right by it,
  // through the padded pass. Any other kind raises "invalid type of GpuImage in
  // packToRgba".
  void packToRgba(OpenGLImage* image, OpenGLImage* target, IntBox2D viewport, int32_t padding = 0);

  Context& glContext() const { return *glContext_; }
  Image* fontAtlasImage();

 protected:
  explicit OpenGLContext(std::unique_ptr<Context> glContext);
  // A new 1 x 1 pbuffer GL device context sharing with share's when there is one; raises
  // "Failed to create OpenGLContext backend!" when none can be made.
  static std::unique_ptr<Context> createGlContext(const OpenGLContext* share);
  // Releases an image for good. GL objects may be deleted only on the thread whose EGL
  // context made them, so elsewhere the image waits for the context's thread.
  void disposeOf(OpenGLImage* image);
  // Forgets the marked writes unpublished, releasing the images they hold; a context's
  // release does it before it releases the images' queues.
  void dropWrites();

 private:

  // A recycled Kind of the size, or a new one.
  template <typename Kind>
  Ref<Image> createKind(IntVector2D size);
  // None when the image is not a raster of the Kind's raster kind.
  template <typename Kind>
  Ref<Image> imageFromRaster(Image* image);


  // Released last: the images, maps and renderer below delete GL objects.
  std::unique_ptr<Context> glContext_;
  std::unique_ptr<OpenGLMap> packFourMap_;
  std::unique_ptr<OpenGLMap> packTwoMap_;
  std::unique_ptr<OpenGLMap> paddedPackTwoMap_;
  std::unique_ptr<OpenGLMap> lineMap_;
  std::unique_ptr<OpenGLMap> pointMap_;
  std::unique_ptr<OpenGLQuadMap> copyMap_;
  std::unique_ptr<OpenGLQuadMap> monochromeToGreyMap_;
  std::unique_ptr<OpenGLQuadMap> yuvToRgbaMap_;
  std::unique_ptr<OpenGLQuadMap> rgbaToYuvaMap_;
  std::unique_ptr<OpenGLQuadMap> rgbaToUvMap_;
  std::unique_ptr<RendererBase> renderer_;
  RecycleQueue<OpenGLImage*> recycleQueue_;
  Ref<Image> fontAtlasImage_;
  std::thread::id owner_;
  std::mutex pendingMutex_;
  std::vector<OpenGLImage*> pending_;
  std::vector<std::unique_ptr<PendingGlObject>> pendingObjects_;
  std::atomic<bool> hasPending_{false};
  std::mutex writtenMutex_;
  std::vector<Ref<OpenGLImage>> written_;
};

}  // namespace stelmar
