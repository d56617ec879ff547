#pragma once

#include <cstdint>
#include <optional>

#include "base/Owner.h"

namespace stelmar {

// A raw block of bytes with the tag that says who frees it. A plain value: copies
// name the same bytes, and the tag decides which holder releases them. Receiver and
// Sender blocks are released by `free`; Stack, Static and Unknown blocks never are.
class OwnedMemory {
 public:
  OwnedMemory() = default;  // the empty block {null, 0, Unknown}
  OwnedMemory(void* pointer, uint32_t size, Owner owner) : pointer_(pointer), size_(size), owner_(owner) {}

  static OwnedMemory create(void* pointer, uint32_t size, Owner owner) { return {pointer, size, owner}; }
  static OwnedMemory empty() { return {}; }
  // A new zero-filled block; size 0 gives a null pointer.
  static OwnedMemory allocate(uint32_t size, Owner owner);

  void* pointer() const { return pointer_; }
  uint8_t* bytes() const { return static_cast<uint8_t*>(pointer_); }
  uint32_t size() const { return size_; }
  Owner owner() const { return owner_; }

  // True when memory was released. The block is empty afterwards in every case.
  bool free();
  // Frees only when the block's owner is the given one; otherwise changes nothing.
  bool freeIfOwner(Owner owner);
  bool needsFree() const;

  // Hand-over: give re-tags a Receiver block Sender (the holder keeps it), take
  // re-tags a Sender block Receiver (the receiver frees it). Null blocks keep their tag.
  OwnedMemory give() const;
  OwnedMemory take() const;

  // A new Receiver block with a copy of the bytes; a null or zero-size block is
  // returned unchanged.
  OwnedMemory copy() const;
  // A block its holder may free: a copy of blocks nobody frees, the block itself otherwise.
  OwnedMemory ownedCopy() const;
  // Copies min(size, target size) bytes and returns that count; 0 when either is empty.
  uint32_t copyInto(const OwnedMemory& target) const;
  bool equals(const OwnedMemory& other) const;
  bool operator==(const OwnedMemory& other) const { return equals(other); }

  // A view (owner Unknown) of |length| bytes from start; a negative start counts from
  // the end, a negative length selects the bytes before start. The view is cut to the
  // block; nothing of the block selected gives the empty block.
  OwnedMemory slice(int32_t start, int32_t length) const;
  OwnedMemory sliceFrom(int32_t start) const;
  // start to end, both included.
  OwnedMemory sliceBetween(int32_t start, int32_t end) const;
  // Copies the slice from start (to the end, or to end inclusive) into the target.
  uint32_t copySliceInto(int32_t start, std::optional<int32_t> end, const OwnedMemory& target) const;

 private:
  void* pointer_ = nullptr;
  uint32_t size_ = 0;
  Owner owner_ = Owner::Unknown;
};

}  // namespace stelmar
