#include "base/Allocator.h"

#include <cstdlib>

namespace stelmar {

void* MallocAllocator::allocate(size_t size) {
  // malloc(0) may answer null; a zero-byte block is still a successful allocation.
  return std::malloc(size == 0 ? 1 : size);
}

void MallocAllocator::free(void* pointer) { std::free(pointer); }

void Allocator::freeIfOwner(Allocator* allocator, Owner owner) {
  if (allocator != nullptr && allocator->owner() == owner) {
    delete allocator;
  }
}

Allocator* Allocator::defaultAllocator() {
  // A static object rather than a heap one freed at unload: buffers released by the
  // host after unload (or by late cleanups) may still give their blocks back to it.
  static MallocAllocator allocator(Owner::Sender);
  return &allocator;
}

}  // namespace stelmar
