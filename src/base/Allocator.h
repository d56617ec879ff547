#pragma once

#include <cstddef>

#include "base/Owner.h"

namespace stelmar {

// Where the memory of a byte buffer comes from. `owner` says who frees the allocator
// object itself: a buffer that releases its block frees an allocator tagged Receiver.
class Allocator {
 public:
  explicit Allocator(Owner owner) : owner_(owner) {}
  virtual ~Allocator() = default;
  Allocator(const Allocator&) = delete;
  Allocator& operator=(const Allocator&) = delete;

  // Null when no memory can be had. The contents are undefined.
  virtual void* allocate(size_t size) = 0;
  virtual void free(void* pointer) = 0;

  Owner owner() const { return owner_; }

  // Deletes the allocator when its owner tag equals the given one.
  static void freeIfOwner(Allocator* allocator, Owner owner);

  // The process-wide malloc allocator (owner Sender, so no buffer ever frees it).
  static Allocator* defaultAllocator();

 private:
  Owner owner_;
};

// malloc and free of the C library; memory is not zeroed.
class MallocAllocator : public Allocator {
 public:
  explicit MallocAllocator(Owner owner) : Allocator(owner) {}
  static MallocAllocator* create(Owner owner) { return new MallocAllocator(owner); }

  void* allocate(size_t size) override;
  void free(void* pointer) override;
};

}  // namespace stelmar
