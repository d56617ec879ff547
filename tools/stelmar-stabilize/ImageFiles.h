#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A frame as the library takes it: NV12 with both planes in rows of `stride` bytes, the
// width rounded up to even so an odd width still has whole (u, v) pairs.
struct Nv12Image {
  int width = 0;
  int height = 0;
  int stride = 0;
  std::vector<uint8_t> bytes;  // stride x height luma, then stride x ((height + 1) / 2) chroma

  static Nv12Image blank(int width, int height);
  uint8_t* luma() { return bytes.data(); }
  uint8_t* chroma() { return bytes.data() + static_cast<size_t>(stride) * static_cast<size_t>(height); }
  const uint8_t* luma() const { return bytes.data(); }
  const uint8_t* chroma() const { return bytes.data() + static_cast<size_t>(stride) * static_cast<size_t>(height); }
};

// The largest side the tool takes, so that every size product fits comfortably.
constexpr int kMaxSide = 16384;

// Decodes a PNG or JPEG file into NV12 (full-range BT.601, the JPEG convention, so a
// PNG written back by writePng is the same picture). Answers the reason on failure.
bool loadImageFile(const std::string& path, Nv12Image& image, std::string& error);
// Writes the NV12 image as an RGB PNG; answers the reason on failure.
bool writePng(const std::string& path, const Nv12Image& image, std::string& error);
