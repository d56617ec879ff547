#pragma once

// What every fuzz target shares: the library's modules loaded once, quiet logging, and
// a scratch file the readers that take paths read the input from.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "ModuleList.h"
#include "base/Debug.h"

namespace stelmar::fuzz {

inline void setUp() {
  static const bool done = [] {
    loadLibraryModules();
    Debug::setLevel(6);  // the readers report every malformed line; the fuzzer needs none of it
    return true;
  }();
  (void)done;
}

// A file of this process holding the bytes; the path stays the same for the run.
inline std::string writeScratch(const uint8_t* data, size_t size, const std::string& suffix = "") {
  static const std::string base = "/tmp/stelmar-fuzz-" + std::to_string(getpid());
  const std::string path = base + suffix;
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  return path;
}

// Reads fixed-size values off the front of the input, zeros once it runs out.
class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint32_t u32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | u8();
    return v;
  }
  uint8_t u8() { return position_ < size_ ? data_[position_++] : 0; }
  // The value in [low, high].
  int32_t range(int32_t low, int32_t high) {
    return low + static_cast<int32_t>(u32() % static_cast<uint32_t>(high - low + 1));
  }
  const uint8_t* rest() const { return data_ + position_; }
  size_t restSize() const { return size_ - position_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

}  // namespace stelmar::fuzz
