/*
 * Manages blocks of bytes that a buffer owns, borrows, shares with a parent or hands back to a
 * recycler. The base class carries the pointer, the size and the allocator, and frees the block
 * only when it owns it. Slices and recyclable buffers are built as non-owning, so destroying them
 * leaves the bytes alone. The create functions check sizes and ranges before calling the
 * constructors, which check nothing themselves.
 */
#include "base/ByteBuffer.h"

#include <algorithm>
#include <cstring>

#include "base/Debug.h"
#include "base/Format.h"

namespace stelmar {

ByteBuffer::ByteBuffer(uint8_t* pointer, int32_t size, bool ownsMemory, Allocator* allocator)
    : pointer_(pointer),
      size_(size),
      ownsMemory_(ownsMemory),
      allocator_(allocator != nullptr ? allocator : Allocator::defaultAllocator()) {}

// The block goes first because freeing it still needs the allocator. An allocator tagged Receiver
// is deleted even when the buffer does not own its memory, so it must not be shared between
// buffers.
ByteBuffer::~ByteBuffer() {
  if (ownsMemory_ && pointer_ != nullptr) {
    allocator_->free(pointer_);
  }
  pointer_ = nullptr;
  Allocator::freeIfOwner(allocator_, Owner::Receiver);
}

Ref<ByteBuffer> ByteBuffer::create(uint8_t* pointer, int32_t size, bool ownsMemory, Allocator* allocator) {
  if (size < 0) {
    Debug::error(format("ByteBuffer: negative size %d", size));
  }
  return Ref<ByteBuffer>::share(new ByteBuffer(pointer, size, ownsMemory, allocator));
}

Ref<ByteBuffer> ByteBuffer::allocate(int32_t size, Allocator* allocator) {
  if (size < 0) {
    Debug::error(format("ByteBuffer: negative size %d", size));
  }
  if (allocator == nullptr) {
    allocator = Allocator::defaultAllocator();
  }
  auto* block = static_cast<uint8_t*>(allocator->allocate(static_cast<size_t>(size)));
  if (block == nullptr) {
    // The caller reports it; an allocator given with owner Receiver would otherwise
    // have been freed by the buffer.
    Allocator::freeIfOwner(allocator, Owner::Receiver);
    return nullptr;
  }
  return Ref<ByteBuffer>::share(new ByteBuffer(block, size, true, allocator));
}

// The copy takes its block from the default allocator, whatever the source used, and is an empty
// Ref when no memory can be had.
Ref<ByteBuffer> ByteBuffer::copy(const ByteBuffer& buffer) {
  Ref<ByteBuffer> out = allocate(buffer.size_, nullptr);
  if (out && buffer.size_ > 0) {
    std::memcpy(out->pointer_, buffer.pointer_, static_cast<size_t>(buffer.size_));
  }
  return out;
}

void ByteBuffer::zero() { fill(0); }

void ByteBuffer::fill(uint8_t value) {
  if (size_ > 0) {
    std::memset(pointer_, value, static_cast<size_t>(size_));
  }
}

void ByteBuffer::copyTo(ByteBuffer& target, int32_t sourceOffset, int32_t targetOffset) const {
  if (sourceOffset < 0 || targetOffset < 0) {
    return;
  }
  // Copies as much as both sides allow: 10 source bytes from offset 4 into 8 target bytes at
  // offset 5 gives min(6, 3) = 3.
  const int64_t length = std::min<int64_t>(static_cast<int64_t>(size_) - sourceOffset,
                                           static_cast<int64_t>(target.size_) - targetOffset);
  if (length <= 0) {
    return;
  }
  // memmove, because a slice and its parent share memory and the ranges may overlap.
  std::memmove(target.pointer_ + targetOffset, pointer_ + sourceOffset, static_cast<size_t>(length));
}

void ByteBuffer::copyRange(ByteBuffer& target, int32_t sourceOffset, int32_t targetOffset, int32_t length) const {
  // Unlike copyTo, this copies the full length or raises an error. The sum is taken in 64 bits, as
  // offset 2147483647 plus 1 would overflow 32.
  const auto fits = [](int32_t offset, int32_t count, int32_t size) {
    return offset >= 0 && count >= 0 && static_cast<int64_t>(offset) + count <= size;
  };
  if (!fits(sourceOffset, length, size_) || !fits(targetOffset, length, target.size_)) {
    Debug::error(format("ByteBuffer: copy of %d bytes from offset %d of %d into offset %d of %d is out of range",
                        length, sourceOffset, size_, targetOffset, target.size_));
  }
  if (length > 0) {
    std::memmove(target.pointer_ + targetOffset, pointer_ + sourceOffset, static_cast<size_t>(length));
  }
}

// The base is initialised before parent_, so the pointer is read while parent is still set.
// Holding the parent's Ref then keeps the bytes alive as long as the slice.
ByteBufferSlice::ByteBufferSlice(Ref<ByteBuffer> parent, int32_t offset, int32_t size)
    : ByteBuffer(parent->pointer() + offset, size, false, nullptr), parent_(std::move(parent)), offset_(offset) {}

Ref<ByteBufferSlice> ByteBufferSlice::create(Ref<ByteBuffer> parent, int32_t offset, int32_t size) {
  if (!parent) {
    Debug::error("ByteBufferSlice: no parent buffer");
  }
  if (offset < 0 || size < 0 || static_cast<int64_t>(offset) + size > parent->size()) {
    Debug::error(format("ByteBufferSlice: slice of %d bytes at offset %d exceeds the parent's %d bytes", size,
                        offset, parent->size()));
  }
  return Ref<ByteBufferSlice>::share(new ByteBufferSlice(std::move(parent), offset, size));
}

RecyclableByteBuffer::RecyclableByteBuffer(uint8_t* pointer, int32_t size, Recycle recycle)
    : ByteBuffer(pointer, size, false, nullptr), recycle_(std::move(recycle)) {}

Ref<RecyclableByteBuffer> RecyclableByteBuffer::create(uint8_t* pointer, int32_t size, Recycle recycle) {
  if (size < 0) {
    Debug::error(format("ByteBuffer: negative size %d", size));
  }
  return Ref<RecyclableByteBuffer>::share(new RecyclableByteBuffer(pointer, size, std::move(recycle)));
}

void RecyclableByteBuffer::onLastRelease() {
  // A true answer means the recycler has kept the object, so it must not be touched here again.
  // Without a recycler, or on false, the object is deleted but its bytes are not freed.
  if (recycle_ && recycle_(this)) {
    return;  // taken back by the recycler, which resets the count before reuse
  }
  delete this;
}

}  // namespace stelmar
