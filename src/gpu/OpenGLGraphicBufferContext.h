#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "base/RecycleQueue.h"
#include "draw/GraphicBuffer.h"
#include "gpu/EGLRgba.h"
#include "gpu/OpenGLContext.h"

namespace stelmar {

// An OpenGL context that reaches host YUV 4:2:0 semi-planar graphic buffers through an
// RGBA view of their memory: a buffer of (stride / 4) x (rows up to the end of the chroma
// plane) 4-byte pixels that the host allocates from the YUV buffer, so four luma bytes
// or two chroma pairs make one RGBA pixel. A YUV buffer is read by unpacking the view
// into a two-plane image and written by packing a two-plane image into the view; the
// views are made once per buffer and kept in a bin of 100, found again by the buffer's
// identity, size, layout and format. Asynchronous read-backs pack into RGBA buffers of
// the context's own (a queue of 32) and are read where they lie once their fence is
// done. Used on the thread that created it, like its base.
class OpenGLGraphicBufferContext final : public OpenGLContext {
 public:
  static constexpr int32_t kBinCapacity = 100;
  static constexpr int32_t kReadBackCapacity = 32;

  // Where the planes of a YUV buffer lie in its RGBA view.
  struct ViewLayout {
    int32_t width = 0;       // view pixels a row: stride / 4
    int32_t chromaRow = 0;   // the view row of the first chroma row: chroma offset / stride
    int32_t chromaRows = 0;  // (height + 1) / 2
    int32_t rows() const { return chromaRow + chromaRows; }
  };
  // Raises for a stride that is no multiple of 4 and a chroma offset that is no whole
  // number of rows: their bytes do not fall on whole view pixels and rows.
  static ViewLayout layoutOf(const GraphicBufferYuv420Semiplanar& raster);

  static std::unique_ptr<OpenGLGraphicBufferContext> create(const OpenGLContext* share);
  ~OpenGLGraphicBufferContext() override;

  // A YUV graphic-buffer raster gives a two-plane image of its pixels, unpacked on the
  // GPU from the buffer's view; anything else as in the OpenGL context.
  Ref<Image> createImage(Image* image) override;
  // Makes the view of a YUV graphic-buffer raster's buffer and parks it in the bin.
  void preregister(Image* image) override;
  // Drops the parked views; views in use are dropped when they come back.
  void invalidateBuffers() override;
  // A two-plane image into a YUV graphic-buffer raster is packed into the buffer's view
  // on the GPU: the host's buffer holds it once the returned fence has completed.
  // Anything else as in the OpenGL context.
  std::unique_ptr<Promise> toRasterInto(GpuImage* image, RasterImage* raster) override;
  // Monochrome, UV, RGBA and two-plane images are packed into an RGBA buffer of the
  // context's and come back as a raster over its memory, valid once the future's fence
  // has completed; the buffer returns to the queue when the raster is released.
  std::unique_ptr<Future<Ref<RasterImage>>> toRasterAsync(GpuImage* image) override;
  // From the graphic buffers' supported-value list.
  int32_t nearestSupported(int32_t value, NearestMode mode) override;
  bool isSupported(int32_t value) override;
  // Views park in the bin, read-back buffers in their queue.
  void recycle(OpenGLImage* image) override;

  // The view of the raster's buffer, with the host's current pixels.
  Ref<EGLRgba> viewOf(GraphicBufferYuv420Semiplanar& raster);
  int32_t binCount() const { return bin_.count(); }
  int32_t readBackCount() const { return readBacks_.count(); }

 private:
  struct ViewKey {
    intptr_t identity = 0;
    void* nativeBuffer = nullptr;
    IntVector2D size;
    int32_t stride = 0;
    int32_t chromaOffset = 0;
    int32_t format = 0;
    uint64_t generation = 0;
    bool sameBuffer(const ViewKey& other) const {
      return identity == other.identity && size.x == other.size.x && size.y == other.size.y &&
             stride == other.stride && chromaOffset == other.chromaOffset && format == other.format &&
             generation == other.generation;
    }
  };

  explicit OpenGLGraphicBufferContext(std::unique_ptr<Context> glContext);
  ViewKey keyOf(const GraphicBufferYuv420Semiplanar& raster) const;
  // A view given up for good, on this thread or on the next GL use of the context.
  void disposeView(EGLRgba* view);
  // One plane of the view (from its first row) into a monochrome or UV image.
  void unpack(EGLRgba& view, OpenGLImage& plane, int32_t firstRow);
  // A read-back buffer of the size: a queued one or a new one.
  Ref<EGLRgba> readBackBuffer(IntVector2D size);

  std::unique_ptr<OpenGLMap> unpackOneMap_;
  std::unique_ptr<OpenGLMap> unpackTwoMap_;
  std::atomic<uint64_t> generation_{1};
  // Lock order: a queue's mutex, then viewsMutex_.
  std::mutex viewsMutex_;
  std::unordered_map<const EGLRgba*, ViewKey> views_;
  RecycleQueue<EGLRgba*> bin_;
  RecycleQueue<EGLRgba*> readBacks_;
};

}  // namespace stelmar
