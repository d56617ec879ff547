#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "base/ByteBuffer.h"
#include "base/RefCounted.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "geometry/Point2D.h"

namespace stelmar {

// Usage codes handed to the host's allocate and lock callbacks.
enum class GraphicBufferUsage : int32_t {
  Flag1 = 1,
  Flag2 = 2,
  CpuRead = 4,
  Flag8 = 8,
  Flag16 = 16,
  Flag32 = 32,
  CpuWrite = 64,
  Flag128 = 128,
  GpuTexture = 256,
  GpuRenderTarget = 512,
};

inline constexpr int32_t kGraphicBufferUsageRead = 4;
inline constexpr int32_t kGraphicBufferUsageWrite = 64;
inline constexpr int32_t kGraphicBufferUsageRender = 256 | 512;

// What the messages of a refused graphic-buffer call start with when the library itself
// made the call; a host's call passes the name of the export it called instead.
inline constexpr std::string_view kGraphicBufferName = "GraphicBuffer";
inline constexpr std::string_view kGraphicBufferYuvName = "GraphicBufferYuv420Semiplanar";

// The format the library allocates itself: a stride counted in 4-byte pixels.
enum class GraphicBufferFormat : int32_t {
  Rgba = 0,
};

// One host graphic buffer: pixel memory the host allocated and owns, reached only
// through the five callbacks the host registers. The library passes the handle, the
// native buffer and the three host values back unchanged.
class GraphicBuffer {
 public:
  // The last argument of every callback is the closure context, always null.
  using AllocateFunction = void (*)(int32_t width, int32_t height, int32_t format, int32_t usage, void** outHandle,
                                    void** outNativeBuffer, int32_t* outStride, void* context);
  using AllocateFromFunction = void (*)(int32_t width, int32_t height, int32_t format, int32_t usage, int32_t stride,
                                        intptr_t parentAllocationValue, intptr_t reserved, void** outHandle,
                                        void** outNativeBuffer, void* context);
  using FreeFunction = void (*)(void* handle, intptr_t releaseValue, void* context);
  using LockFunction = void (*)(void* handle, int32_t usage, void** outAddress, void* context);
  using UnlockFunction = void (*)(void* handle, void* context);

  // Replaces all five callbacks at once.
  static void registerCallbacks(AllocateFunction allocate, AllocateFromFunction allocateFrom, FreeFunction free,
                                LockFunction lock, UnlockFunction unlock);

  // A buffer the host made; its identity is the allocation value.
  static GraphicBuffer* create(void* handle, void* nativeBuffer, intptr_t allocationValue, int32_t width,
                               int32_t height, int32_t stride, int32_t format, intptr_t releaseValue);
  static GraphicBuffer* createV2(void* handle, void* nativeBuffer, intptr_t allocationValue, int32_t width,
                                 int32_t height, int32_t stride, int32_t format, intptr_t releaseValue,
                                 intptr_t identity);
  // A new buffer from the host's allocate callback; the three host values are 0.
  static GraphicBuffer* allocate(int32_t width, int32_t height, int32_t format, int32_t usage);
  // A new buffer from the allocate-from callback, inheriting the parent's allocation
  // value (also as identity) and release value.
  static GraphicBuffer* allocateFrom(const GraphicBuffer& parent, int32_t width, int32_t height, int32_t stride,
                                     int32_t format, int32_t usage);

  // Releases a buffer: the host's free callback, then the object. Raises, with a
  // message that starts with the caller's name, when no free callback is registered or
  // an image has taken the buffer over (the buffer is then kept).
  static void free(GraphicBuffer* buffer, std::string_view caller = kGraphicBufferName);

  GraphicBuffer(const GraphicBuffer&) = delete;
  GraphicBuffer& operator=(const GraphicBuffer&) = delete;
  // The host's free callback with the handle and release value.
  virtual ~GraphicBuffer();

  virtual int32_t format() const { return format_; }
  virtual IntVector2D size() const { return IntVector2D{width_, height_}; }
  virtual int32_t stride() const { return stride_; }
  // 4 x stride for format 0, else the stride itself.
  virtual int64_t strideInBytes() const;
  virtual void* nativeBuffer() const { return nativeBuffer_; }
  virtual intptr_t allocationValue() const { return allocationValue_; }
  virtual intptr_t identity() const { return identity_; }
  virtual int64_t byteSize() const { return strideInBytes() * height_; }

  void* handle() const { return handle_; }
  intptr_t releaseValue() const { return releaseValue_; }

  // The address the lock callback wrote (null when it wrote none). Without a registered
  // callback they raise a message that starts with the caller's name.
  void* lock(int32_t usage, std::string_view caller = kGraphicBufferName);
  void unlock(std::string_view caller = kGraphicBufferName);

  // The pixels of a YUV 4:2:0 semi-planar image of the given luma size in this buffer:
  // locks for reading to learn the address, unlocks, and wraps (without owning) the
  // luma rows and the (height + 1) / 2 chroma rows from the chroma offset. The host's
  // values are checked: a size, stride or offset that cannot describe such an image, a
  // wrapped size beyond 32 bits or a lock that wrote no address raise an error whose
  // message starts with the caller's name.
  Ref<ByteBuffer> mapYuv420Semiplanar(int32_t width, int32_t height, int32_t stride, int32_t chromaOffset,
                                      std::string_view caller = kGraphicBufferYuvName);
  // The wrapped byte count for that layout, 64-bit; the values are not checked.
  static int64_t yuv420SemiplanarByteSize(int32_t height, int32_t stride, int32_t chromaOffset) {
    return int64_t{chromaOffset} + int64_t{stride} * ((int64_t{height} + 1) / 2);
  }

  // Over the supported-value list, which stays empty: the value itself, and false.
  static int32_t nearestSupported(int32_t value, int32_t mode);
  static bool isSupported(int32_t value);

 protected:
  GraphicBuffer(void* handle, void* nativeBuffer, intptr_t allocationValue, int32_t width, int32_t height,
                int32_t stride, int32_t format, intptr_t releaseValue, intptr_t identity);

 private:
  int32_t format_;
  int32_t width_;
  int32_t height_;
  int32_t stride_;
  void* handle_;
  void* nativeBuffer_;
  intptr_t allocationValue_;
  intptr_t releaseValue_;
  intptr_t identity_;
  // Set once an image owns the buffer: the image frees it, nobody else may.
  bool takenOver_ = false;

  friend class GraphicBufferYuv420Semiplanar;
};

// An image whose pixels live in a host graphic buffer; the CPU locks the buffer around
// its accesses.
class GraphicBufferImage {
 public:
  virtual ~GraphicBufferImage() = default;
  virtual GraphicBuffer* graphicBuffer() const = 0;
};

// A YUV 4:2:0 semi-planar raster whose pixels live in a host graphic buffer, which it
// takes over (freeing it through the host's free callback). The address is learnt once
// at construction; copies and draws are bracketed by lock and unlock of the buffer.
class GraphicBufferYuv420Semiplanar : public RasterYuv420Semiplanar, public GraphicBufferImage {
 public:
  // Raises for host values that cannot describe the image (see mapYuv420Semiplanar);
  // the buffer is then freed. The messages start with the caller's name.
  static Ref<GraphicBufferYuv420Semiplanar> create(GraphicBuffer* buffer, int32_t width, int32_t height,
                                                   int32_t stride, int32_t chromaOffset,
                                                   std::string_view caller = kGraphicBufferYuvName);

  GraphicBuffer* graphicBuffer() const override { return buffer_.get(); }
  int32_t chromaOffset() const { return chromaOffset_; }
  // The bytes between the end of the luma rows and the chroma plane.
  int64_t chromaGap() const { return int64_t{chromaOffset_} - int64_t{height()} * stride_; }

  Ref<Image> copy() override;
  using RasterYuv420Semiplanar::copyFrom;
  // Virtual in the raster, so a copy through a base pointer or the Image* overload
  // still takes the write lock.
  void copyFrom(const RasterYuv420Semiplanar& other) override;
  void draw(const DrawState& state) override;

 protected:
  ~GraphicBufferYuv420Semiplanar() override;

 private:
  GraphicBufferYuv420Semiplanar(std::unique_ptr<GraphicBuffer> buffer, const RasterYuv420Semiplanar& planes,
                                int32_t stride, int32_t chromaOffset);

  std::unique_ptr<GraphicBuffer> buffer_;
  int32_t stride_;
  int32_t chromaOffset_;
};

}  // namespace stelmar
