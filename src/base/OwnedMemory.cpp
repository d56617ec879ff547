#include "base/OwnedMemory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace stelmar {

OwnedMemory OwnedMemory::allocate(uint32_t size, Owner owner) {
  if (size == 0) return {nullptr, 0, owner};
  void* block = std::calloc(size, 1);
  if (block == nullptr) throw std::bad_alloc();
  return {block, size, owner};
}

bool OwnedMemory::free() {
  const bool release = ownerIsFreeable(owner_) && pointer_ != nullptr;
  if (release) std::free(pointer_);
  *this = OwnedMemory();
  return release;
}

bool OwnedMemory::freeIfOwner(Owner owner) {
  if (owner_ != owner) return false;
  return free();
}

bool OwnedMemory::needsFree() const { return ownerIsFreeable(owner_) && pointer_ != nullptr; }

OwnedMemory OwnedMemory::give() const {
  if (pointer_ != nullptr && owner_ == Owner::Receiver) return {pointer_, size_, Owner::Sender};
  return *this;
}

OwnedMemory OwnedMemory::take() const {
  if (pointer_ != nullptr && owner_ == Owner::Sender) return {pointer_, size_, Owner::Receiver};
  return *this;
}

OwnedMemory OwnedMemory::copy() const {
  if (pointer_ == nullptr || size_ == 0) return *this;
  OwnedMemory result = allocate(size_, Owner::Receiver);
  std::memcpy(result.pointer_, pointer_, size_);
  return result;
}

OwnedMemory OwnedMemory::ownedCopy() const {
  if (pointer_ == nullptr || !ownerIsFreeable(owner_)) return copy();
  return *this;
}

uint32_t OwnedMemory::copyInto(const OwnedMemory& target) const {
  if (pointer_ == nullptr || target.pointer_ == nullptr || size_ == 0 || target.size_ == 0) return 0;
  const uint32_t n = std::min(size_, target.size_);
  std::memmove(target.pointer_, pointer_, n);
  return n;
}

bool OwnedMemory::equals(const OwnedMemory& other) const {
  if (size_ != other.size_) return false;
  if (size_ == 0 || pointer_ == other.pointer_) return true;
  if (pointer_ == nullptr || other.pointer_ == nullptr) return false;
  return std::memcmp(pointer_, other.pointer_, size_) == 0;
}

OwnedMemory OwnedMemory::slice(int32_t start, int32_t length) const {
  // 64-bit so that no start or length can overflow; the selection is then cut to the
  // block, since a view outside it would read foreign memory.
  int64_t s = start < 0 ? int64_t{start} + size_ : int64_t{start};
  const int64_t magnitude = length < 0 ? -int64_t{length} : int64_t{length};
  if (length < 0) s -= magnitude;
  const int64_t first = std::max<int64_t>(s, 0);
  const int64_t last = std::min<int64_t>(s + magnitude, size_);
  if (first >= size_ || last < first) return {};
  return {bytes() + first, static_cast<uint32_t>(last - first), Owner::Unknown};
}

OwnedMemory OwnedMemory::sliceFrom(int32_t start) const {
  const int64_t length = int64_t{size_} - start;
  return slice(start, static_cast<int32_t>(std::clamp<int64_t>(length, 0, INT32_MAX)));
}

OwnedMemory OwnedMemory::sliceBetween(int32_t start, int32_t end) const {
  const int64_t length = int64_t{end} + 1 - start;
  return slice(start, static_cast<int32_t>(std::clamp<int64_t>(length, INT32_MIN, INT32_MAX)));
}

uint32_t OwnedMemory::copySliceInto(int32_t start, std::optional<int32_t> end, const OwnedMemory& target) const {
  const OwnedMemory source = end ? sliceBetween(start, *end) : sliceFrom(start);
  return source.copyInto(target);
}

}  // namespace stelmar
