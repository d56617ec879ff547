/*
 * Writes an animated PNG by taking complete PNG files apart into chunks and writing their image
 * data back out under animation chunks. The constructor opens the file and writes the signature,
 * each add() appends one frame, and finish() writes the closing chunk, so the calls must come in
 * that order. All chunks after the signature go through chunk(), which frames and checksums them.
 * The first frame's header, the count of frames added and a running sequence number carry over
 * from one add() to the next. Errors surface as std::runtime_error with the path in front.
 */
#include "AnimatedPng.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// The CRC-32 of PNG chunks (the reflected polynomial 0xEDB88320), a table of 256.
uint32_t crc32(const uint8_t* bytes, size_t size, uint32_t crc = 0) {
  // Built once, on the first call; entry n is the remainder of the single byte n after eight
  // shifts.
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  // Inverted on entry and again on return, so passing an earlier result as `crc` continues that
  // checksum over further bytes.
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ bytes[i]) & 0xff] ^ (crc >> 8);
  return ~crc;
}

// PNG integers are big-endian: 13 goes out as 00 00 00 0D.
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}

// `data` points into the PNG buffer it was parsed from, so a Chunk is valid only while that buffer
// lives unchanged.
struct Chunk {
  std::string type;
  const uint8_t* data;
  uint32_t size;
};

// The chunks of a PNG file, checked for their lengths (not their CRCs: the file was
// made in this process).
std::vector<Chunk> chunksOf(const std::vector<uint8_t>& png) {
  if (png.size() < sizeof kSignature || std::memcmp(png.data(), kSignature, sizeof kSignature) != 0) {
    throw std::runtime_error("not a PNG file");
  }
  std::vector<Chunk> chunks;
  size_t at = sizeof kSignature;
  // A chunk takes 12 bytes besides its data: length, type and CRC, 4 each.
  while (at + 12 <= png.size()) {
    const uint32_t size = get32(png.data() + at);
    // Subtracting from the file size, which the loop condition keeps from going below zero, avoids
    // a sum that could wrap. With 57 bytes and `at` at 33, the largest size accepted is 12.
    if (size > png.size() - at - 12) throw std::runtime_error("a PNG chunk runs past the end of the file");
    chunks.push_back({std::string(reinterpret_cast<const char*>(png.data() + at + 4), 4), png.data() + at + 8, size});
    at += 12 + size;
  }
  return chunks;
}

}  // namespace

AnimatedPng::AnimatedPng(const std::string& path, uint32_t frames, uint16_t delayNumerator, uint16_t delayDenominator)
    : path_(path), frames_(frames), delayNumerator_(delayNumerator), delayDenominator_(delayDenominator) {
  // Checked before fopen, whose "wb" mode would already have emptied an existing file.
  if (frames == 0) throw std::runtime_error(path + ": an animation needs a frame");
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) throw std::runtime_error(path + ": cannot create (" + std::strerror(errno) + ")");
  if (std::fwrite(kSignature, 1, sizeof kSignature, file_) != sizeof kSignature) fail("cannot write");
}

// Closes the file only if finish() has not; a file abandoned earlier gets no IEND.
AnimatedPng::~AnimatedPng() {
  if (file_ != nullptr) std::fclose(file_);
}

void AnimatedPng::fail(const std::string& why) { throw std::runtime_error(path_ + ": " + why); }

void AnimatedPng::chunk(const char type[4], const std::vector<uint8_t>& data) {
  std::vector<uint8_t> bytes;
  bytes.reserve(data.size() + 12);
  put32(bytes, static_cast<uint32_t>(data.size()));
  bytes.insert(bytes.end(), type, type + 4);
  bytes.insert(bytes.end(), data.begin(), data.end());
  // The CRC covers type and data but not the length, hence the skip of 4 bytes.
  put32(bytes, crc32(bytes.data() + 4, data.size() + 4));
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail("cannot write");
}

void AnimatedPng::add(const std::vector<uint8_t>& png) {
  if (added_ == frames_) fail("more frames than the " + std::to_string(frames_) + " announced");
  std::vector<Chunk> chunks;
  try {
    chunks = chunksOf(png);
  } catch (const std::runtime_error& error) {
    fail(std::string("frame ") + std::to_string(added_) + ": " + error.what());
  }
  if (chunks.empty() || chunks.front().type != "IHDR" || chunks.front().size != 13) {
    fail("frame " + std::to_string(added_) + ": no PNG header");
  }
  const std::vector<uint8_t> header(chunks.front().data, chunks.front().data + 13);
  if (added_ == 0) {
    header_ = header;
    chunk("IHDR", header_);
    std::vector<uint8_t> control;
    // The count precedes the frames in the file, which is why the constructor needs it in advance.
    put32(control, frames_);
    put32(control, 0);  // plays: for ever
    chunk("acTL", control);
  } else if (header != header_) {
    fail("frame " + std::to_string(added_) + " differs from the first in size or kind");
  }
  // Every frame covers the whole image and replaces the one before: no disposal, no
  // blending, so a frame is exactly its file's picture.
  std::vector<uint8_t> control;
  // fcTL and fdAT draw on one sequence, while IDAT takes no number. With one IDAT per input file,
  // frame 0 uses 0 for its fcTL, and frame 1 uses 1 for its fcTL and 2 for its fdAT.
  put32(control, sequence_++);
  control.insert(control.end(), header_.begin(), header_.begin() + 8);  // width, height
  put32(control, 0);                                                    // x offset
  put32(control, 0);                                                    // y offset
  put16(control, delayNumerator_);
  put16(control, delayDenominator_);
  control.push_back(0);  // dispose: none
  control.push_back(0);  // blend: source
  chunk("fcTL", control);
  for (const Chunk& c : chunks) {
    if (c.type != "IDAT") continue;
    // The first frame is the default image, which plain PNG viewers show: its data
    // stays IDAT. Later frames carry theirs as fdAT, behind a sequence number.
    if (added_ == 0) {
      chunk("IDAT", std::vector<uint8_t>(c.data, c.data + c.size));
    } else {
      std::vector<uint8_t> data;
      data.reserve(c.size + 4);
      put32(data, sequence_++);
      data.insert(data.end(), c.data, c.data + c.size);
      chunk("fdAT", data);
    }
  }
  // Raised last, so that during the call it is the zero-based index of the current frame.
  ++added_;
}

void AnimatedPng::finish() {
  if (added_ != frames_) fail(std::to_string(added_) + " frames of the " + std::to_string(frames_) + " announced");
  chunk("IEND", {});
  const int closed = std::fclose(file_);
  // Cleared before fail() can throw, since the destructor would otherwise close the same file
  // twice.
  file_ = nullptr;
  if (closed != 0) fail("cannot write");
}
