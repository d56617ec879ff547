#include "draw/ImageFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/Allocator.h"
#include "base/Debug.h"

// Compiled here, with internal linkage, so nothing clashes with another copy of stb in
// the host process. The decoder refuses absurd dimensions before it allocates.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_MAX_DIMENSIONS (1 << 24)
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
// The decoder copies zero bytes from or to a null pointer on some damaged files, which
// is undefined for memcpy; its copies go through one that skips empty ones.
static void* copyBytesOfStb(void* destination, const void* source, size_t count) {
  return count == 0 ? destination : std::memcpy(destination, source, count);
}
#define memcpy copyBytesOfStb
#include <stb_image.h>
#include <stb_image_write.h>
#undef memcpy
#pragma GCC diagnostic pop

namespace stelmar {

namespace {

// Gives decoded blocks back to the decoder's own release.
class StbAllocator : public Allocator {
 public:
  StbAllocator() : Allocator(Owner::Static) {}
  void* allocate(size_t size) override { return stbi__malloc(size); }
  void free(void* pointer) override { stbi_image_free(pointer); }
};

StbAllocator& stbAllocator() {
  static StbAllocator allocator;
  return allocator;
}

[[noreturn]] void failLoad(const std::string& path, const std::string& reason = {}) {
  // The path is outside text: it is appended, never used as a format.
  Debug::error(std::string("Failed to load image: ") + path + reason, kNamedType);
}

void refuseTooLarge(const std::string& path, int width, int height) {
  if (width <= kMaxImageFileSide && height <= kMaxImageFileSide &&
      static_cast<int64_t>(width) * height <= kMaxImageFilePixels) {
    return;
  }
  failLoad(path, ": too large (" + std::to_string(width) + " x " + std::to_string(height) + ")");
}

// The decoder builds each JPEG Huffman table into 257 entries without checking that the
// table's 16 counts add up to at most 256, so a damaged file writes past the table.
// Such a file is refused before it reaches the decoder.
bool jpegHuffmanTablesFit(const std::vector<uint8_t>& file) {
  const size_t size = file.size();
  // The decoder takes a JPEG by its start marker after any number of fill bytes.
  size_t at = 0;
  while (at < size && file[at] == 0xFF) ++at;
  if (at == 0 || at >= size || file[at] != 0xD8) return true;  // not a JPEG
  ++at;
  while (at + 1 < size) {
    if (file[at] != 0xFF) {
      ++at;  // entropy-coded data between markers
      continue;
    }
    const uint8_t marker = file[at + 1];
    // Fill bytes, stuffed zeros and restart markers carry no length.
    if (marker == 0xFF || marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      at += marker == 0xFF ? 1 : 2;
      continue;
    }
    if (marker == 0xD9) return true;
    if (at + 3 >= size) return true;
    const size_t length = (static_cast<size_t>(file[at + 2]) << 8) | file[at + 3];
    const size_t end = std::min(size, at + 2 + length);
    if (marker == 0xC4) {
      // As the decoder reads it: tables follow one another while the segment's length
      // has bytes left, even a table that runs past that length (bytes past the end of
      // the file read as 0).
      int64_t left = static_cast<int64_t>(length) - 2;
      size_t table = at + 4;
      while (left > 0) {
        size_t symbols = 0;
        for (size_t i = 1; i <= 16; ++i) symbols += table + i < size ? file[table + i] : 0;
        if (symbols > 256) return false;
        left -= static_cast<int64_t>(17 + symbols);
        table += 17 + symbols;
      }
    }
    at = std::max(end, at + 2);
  }
  return true;
}

std::vector<uint8_t> readWholeFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  uint8_t chunk[65536];
  size_t read;
  while ((read = std::fread(chunk, 1, sizeof(chunk), file)) > 0) bytes.insert(bytes.end(), chunk, chunk + read);
  std::fclose(file);
  return bytes;
}

}  // namespace

LoadedImage loadImageFile(const std::string& path, int32_t requestedChannels) {
  int width = 0;
  int height = 0;
  int fileChannels = 0;
  // Sized from the header first, so an image whose buffer could not be addressed with
  // a 32-bit size is refused before anything is decoded.
  // Read once, so that what is checked is what is decoded.
  const std::vector<uint8_t> file = readWholeFile(path);
  if (file.empty() || file.size() > INT32_MAX || !jpegHuffmanTablesFit(file)) failLoad(path);
  const int fileSize = static_cast<int>(file.size());
  if (stbi_info_from_memory(file.data(), fileSize, &width, &height, &fileChannels) == 0) {
    failLoad(path);
  }
  refuseTooLarge(path, width, height);
  const int64_t channels = requestedChannels != 0 ? requestedChannels : fileChannels;
  if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height * channels > INT32_MAX) {
    failLoad(path);
  }
  int decodedChannels = 0;
  stbi_uc* pixels = stbi_load_from_memory(file.data(), fileSize, &width, &height, &decodedChannels, requestedChannels);
  if (pixels == nullptr) {
    failLoad(path);
  }
  const int64_t bytes = static_cast<int64_t>(width) * height * (requestedChannels != 0 ? requestedChannels : decodedChannels);
  if (width <= 0 || height <= 0 || bytes > INT32_MAX) {
    stbi_image_free(pixels);
    failLoad(path);
  }
  LoadedImage result;
  result.buffer = ByteBuffer::create(pixels, static_cast<int32_t>(bytes), true, &stbAllocator());
  result.size = IntVector2D{width, height};
  result.channels = decodedChannels;
  return result;
}

bool createParentDirectories(const std::string& path) {
  const size_t last = path.rfind('/');
  if (last == std::string::npos || last == 0) return true;
  const std::string parent = path.substr(0, last);
  for (size_t pos = 1; pos <= parent.size(); ++pos) {
    if (pos != parent.size() && parent[pos] != '/') continue;
    const std::string prefix = parent.substr(0, pos);
    if (prefix.empty() || prefix.back() == '/') continue;
    if (mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool writePngFile(const std::string& path, int32_t width, int32_t height, int32_t channels, const uint8_t* data,
                  int32_t stride) {
  if (width <= 0 || height <= 0 || data == nullptr) return false;
  if (!createParentDirectories(path)) return false;
  return stbi_write_png(path.c_str(), width, height, channels, data, stride) != 0;
}

}  // namespace stelmar
