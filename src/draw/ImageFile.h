#pragma once

#include <cstdint>
#include <string>

#include "base/ByteBuffer.h"
#include "geometry/Point2D.h"

namespace stelmar {

struct LoadedImage {
  Ref<ByteBuffer> buffer;  // width x height x channels-in-buffer bytes, rows packed
  IntVector2D size;
  int32_t channels = 0;    // the file's own channel count, not the requested one
};

// The largest image loadImageFile decodes: a side of 65535 pixels and 2^28 pixels in
// all (beyond the largest camera sensors); a damaged header can describe far more, which
// would take gigabytes and minutes to decode.
constexpr int32_t kMaxImageFileSide = 65535;
constexpr int64_t kMaxImageFilePixels = int64_t{1} << 28;

// Decodes an image file; requestedChannels 0 keeps the file's own count. The decoded
// block is wrapped without copying. Raises "Failed to load image: <path>" when the file
// cannot be decoded or its pixels would not fit a 32-bit buffer size, and
// "Failed to load image: <path>: too large (W x H)", before decoding, when its header
// describes an image beyond the limits above.
LoadedImage loadImageFile(const std::string& path, int32_t requestedChannels);

// Writes 8-bit rows of channels bytes per pixel, stride bytes apart, as PNG, creating
// missing directories (mode 0755) on the way. False when the file was not written.
bool writePngFile(const std::string& path, int32_t width, int32_t height, int32_t channels, const uint8_t* data,
                  int32_t stride);

// Creates every missing directory of the file's parent path, outermost first.
bool createParentDirectories(const std::string& path);

}  // namespace stelmar
