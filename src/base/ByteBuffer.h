#pragma once

#include <cstdint>
#include <functional>

#include "base/Allocator.h"
#include "base/RefCounted.h"

namespace stelmar {

// A block of raw bytes with its own holder count: the pixel storage of every CPU raster
// and of GPU read-backs. Hold it through Ref<ByteBuffer>; the release that ends the last
// hold gives an owned block back to its allocator.
//
// Bytes are not locked: writers coordinate through the processing pipeline.
class ByteBuffer : public RefCounted {
 public:
  // Wraps a block. With ownsMemory false the buffer never frees it; the caller keeps it
  // valid for the buffer's life. A null allocator means the default allocator. A
  // negative size raises an error.
  static Ref<ByteBuffer> create(uint8_t* pointer, int32_t size, bool ownsMemory, Allocator* allocator);

  // A block of size bytes from the allocator (contents undefined). Answers null when
  // the allocator has no memory; a negative size raises an error.
  static Ref<ByteBuffer> allocate(int32_t size, Allocator* allocator = nullptr);

  // An owning copy from the default allocator, or null when no memory can be had.
  static Ref<ByteBuffer> copy(const ByteBuffer& buffer);

  uint8_t* pointer() const { return pointer_; }
  int32_t size() const { return size_; }
  bool ownsMemory() const { return ownsMemory_; }
  Allocator* allocator() const { return allocator_; }

  void zero();
  void fill(uint8_t value);

  // Copies min(size - sourceOffset, target size - targetOffset) bytes, nothing when that
  // is not positive or an offset is negative.
  void copyTo(ByteBuffer& target, int32_t sourceOffset, int32_t targetOffset) const;

  // Copies length bytes; a range outside either buffer raises an error.
  void copyRange(ByteBuffer& target, int32_t sourceOffset, int32_t targetOffset, int32_t length) const;

 protected:
  ByteBuffer(uint8_t* pointer, int32_t size, bool ownsMemory, Allocator* allocator);
  ~ByteBuffer() override;

 private:
  uint8_t* pointer_;
  int32_t size_;
  bool ownsMemory_;
  Allocator* allocator_;
};

// A view of part of another buffer that keeps the parent alive while it lives.
class ByteBufferSlice : public ByteBuffer {
 public:
  // [offset, offset + size) must lie within the parent, else an error is raised.
  static Ref<ByteBufferSlice> create(Ref<ByteBuffer> parent, int32_t offset, int32_t size);

  const Ref<ByteBuffer>& parent() const { return parent_; }
  int32_t offset() const { return offset_; }

 private:
  ByteBufferSlice(Ref<ByteBuffer> parent, int32_t offset, int32_t size);

  Ref<ByteBuffer> parent_;
  int32_t offset_;
};

// A buffer over memory that somebody else owns, which asks its recycler, on its last
// release, whether it is taken back into a pool. A recycler that answers true owns the
// buffer again and calls resetReferences() before handing it out; false frees it.
class RecyclableByteBuffer : public ByteBuffer {
 public:
  using Recycle = std::function<bool(RecyclableByteBuffer* buffer)>;

  static Ref<RecyclableByteBuffer> create(uint8_t* pointer, int32_t size, Recycle recycle);

 protected:
  void onLastRelease() override;

 private:
  RecyclableByteBuffer(uint8_t* pointer, int32_t size, Recycle recycle);

  Recycle recycle_;
};

}  // namespace stelmar
