#pragma once

// The shared variant table for hot loops that come as a plain reference row and faster
// rows (per instruction set): each fast row runs on the same input as its reference over
// odd widths, misaligned pointers and both row orders, and must give the same bytes and
// write nothing past its row.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace stelmar::test {

// Widths around every block size a row uses (16 and 32 pixels), a camera width and
// one that is no multiple of anything.
inline const std::vector<int32_t>& kernelWidths() {
  static const std::vector<int32_t> widths = {1, 2, 3, 7, 15, 16, 17, 31, 32, 33, 47, 48, 63, 64, 65, 95, 97, 1920, 1921};
  return widths;
}

// Byte offsets from a 64-byte boundary at which inputs and outputs start.
inline const std::vector<int32_t>& kernelMisalignments() {
  static const std::vector<int32_t> offsets = {0, 1, 3, 13};
  return offsets;
}

constexpr uint8_t kKernelGuard = 0xA5;

// A buffer of `size` bytes starting `misalignment` bytes after a 64-byte boundary, with
// guard bytes after it to catch a write past the end.
class KernelBuffer {
 public:
  KernelBuffer(size_t size, int32_t misalignment) : size_(size), storage_(size + 64 + 64 + 32, kKernelGuard) {
    const auto base = reinterpret_cast<uintptr_t>(storage_.data());
    offset_ = static_cast<size_t>((64 - base % 64) % 64) + static_cast<size_t>(misalignment);
  }
  uint8_t* data() { return storage_.data() + offset_; }
  size_t size() const { return size_; }
  void randomise(std::mt19937& random) {
    std::uniform_int_distribution<int32_t> byte(0, 255);
    for (size_t i = 0; i < size_; ++i) data()[i] = static_cast<uint8_t>(byte(random));
  }
  // The bytes, and whether every guard byte after them is intact.
  std::vector<uint8_t> bytes() { return std::vector<uint8_t>(data(), data() + size_); }
  bool guardIntact() const {
    for (size_t i = offset_ + size_; i < storage_.size(); ++i) {
      if (storage_[i] != kKernelGuard) return false;
    }
    return true;
  }

 private:
  size_t size_;
  size_t offset_ = 0;
  std::vector<uint8_t> storage_;
};

// Runs check(width, misalignment, context text) over every width and misalignment.
template <typename Check>
void forEachKernelCase(const std::string& name, Check check) {
  for (const int32_t width : kernelWidths()) {
    for (const int32_t misalignment : kernelMisalignments()) {
      SCOPED_TRACE(name + " width " + std::to_string(width) + " misaligned by " + std::to_string(misalignment));
      check(width, misalignment);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

// Runs check(variant) for every variant of a kernel's list (entries with a name and
// whether this machine can run it) that can run here, and names those it skips.
template <typename Variant, typename Check>
void forEachSupportedVariant(const std::vector<Variant>& variants, Check check) {
  for (const Variant& v : variants) {
    if (!v.supported) {
      std::printf("[ skipped  ] %s: this machine lacks its instruction set\n", v.name);
      continue;
    }
    SCOPED_TRACE(v.name);
    check(v);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace stelmar::test
