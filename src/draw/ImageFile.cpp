#include "draw/ImageFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>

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

[[noreturn]] void failLoad(const std::string& path) {
  // The path is outside text: it is appended, never used as a format.
  Debug::error(std::string("Failed to load image: ") + path, kNamedType);
}

}  // namespace

LoadedImage loadImageFile(const std::string& path, int32_t requestedChannels) {
  int width = 0;
  int height = 0;
  int fileChannels = 0;
  // Sized from the header first, so an image whose buffer could not be addressed with
  // a 32-bit size is refused before anything is decoded.
  if (stbi_info(path.c_str(), &width, &height, &fileChannels) == 0) {
    failLoad(path);
  }
  const int64_t channels = requestedChannels != 0 ? requestedChannels : fileChannels;
  if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height * channels > INT32_MAX) {
    failLoad(path);
  }
  int decodedChannels = 0;
  stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &decodedChannels, requestedChannels);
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
