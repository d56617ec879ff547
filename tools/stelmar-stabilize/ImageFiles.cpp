/*
 * Converts between image files and the NV12 frames the library works on. Loading decodes to 8-bit
 * RGB through stb, takes luma per pixel and averages the colour of each 2 x 2 block for chroma;
 * writing spreads each chroma pair back over its block and encodes a PNG. Both directions rely on
 * the layout that blank sets up, so stride and plane sizes are decided there alone. Failures come
 * back as false with a reason.
 */
#include "ImageFiles.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

// stb with internal linkage: the library carries its own copy.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
// stb refuses larger sides itself, before it allocates the pixels. The name is expanded inside
// stb's code, so ImageFiles.h has to be included earlier.
#define STBI_MAX_DIMENSIONS kMaxSide
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace {

// Rounds first, then clamps: pure blue gives a chroma value of 255.5, which rounds to 256 and is
// cut to 255 instead of wrapping to 0.
uint8_t clampByte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0l, 255l)); }

}  // namespace

Nv12Image Nv12Image::blank(int width, int height) {
  Nv12Image image;
  image.width = width;
  image.height = height;
  // A 5 x 3 image gets a stride of 6 and 3 + 2 rows, 30 bytes: 18 of luma and 12 of chroma.
  image.stride = width + (width & 1);
  const size_t rows = static_cast<size_t>(height) + static_cast<size_t>((height + 1) / 2);
  image.bytes.assign(static_cast<size_t>(image.stride) * rows, 0);
  // 128 is the neutral chroma value, so the blank frame is black; zeros would tint it green.
  std::fill(image.chroma(), image.bytes.data() + image.bytes.size(), uint8_t{128});
  return image;
}

bool loadImageFile(const std::string& path, Nv12Image& image, std::string& error) {
  int width = 0, height = 0, channels = 0;
  // The final 3 asks for RGB whatever the file holds: grey is expanded and alpha dropped. channels
  // receives the file's own count and is not needed.
  stbi_uc* rgb = stbi_load(path.c_str(), &width, &height, &channels, 3);
  if (rgb == nullptr) {
    error = std::string("cannot be read as PNG or JPEG (") + stbi_failure_reason() + ")";
    return false;
  }
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
    stbi_image_free(rgb);
    error = "is " + std::to_string(width) + " x " + std::to_string(height) + ", beyond " + std::to_string(kMaxSide) +
            " x " + std::to_string(kMaxSide);
    return false;
  }
  image = Nv12Image::blank(width, height);
  const size_t w = static_cast<size_t>(width);
  for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
    const stbi_uc* row = rgb + y * w * 3;
    uint8_t* luma = image.luma() + y * static_cast<size_t>(image.stride);
    for (size_t x = 0; x < w; ++x) {
      // The weights add up to 1, so white stays 255; pure red gives 76.245, stored as 76.
      luma[x] = clampByte(0.299 * row[3 * x] + 0.587 * row[3 * x + 1] + 0.114 * row[3 * x + 2]);
    }
  }
  // Chroma of each 2 x 2 block from its mean colour; the last row or column of an odd
  // size is a block of its own pixels only.
  for (size_t cy = 0; cy < static_cast<size_t>((height + 1) / 2); ++cy) {
    uint8_t* chroma = image.chroma() + cy * static_cast<size_t>(image.stride);
    for (size_t cx = 0; cx < static_cast<size_t>((width + 1) / 2); ++cx) {
      double r = 0, g = 0, b = 0;
      int n = 0;
      // The limits cut a block at the image's edge: at a width of 5 the third block holds column 4
      // alone. At least one pixel is left, so n is never 0.
      for (size_t y = 2 * cy; y < std::min<size_t>(2 * cy + 2, static_cast<size_t>(height)); ++y) {
        for (size_t x = 2 * cx; x < std::min<size_t>(2 * cx + 2, w); ++x) {
          const stbi_uc* p = rgb + (y * w + x) * 3;
          r += p[0];
          g += p[1];
          b += p[2];
          ++n;
        }
      }
      r /= n;
      g /= n;
      b /= n;
      chroma[2 * cx] = clampByte(128.0 - 0.168736 * r - 0.331264 * g + 0.5 * b);
      chroma[2 * cx + 1] = clampByte(128.0 + 0.5 * r - 0.418688 * g - 0.081312 * b);
    }
  }
  stbi_image_free(rgb);
  return true;
}

bool writePng(const std::string& path, const Nv12Image& image, std::string& error) {
  const size_t w = static_cast<size_t>(image.width);
  std::vector<uint8_t> rgb(w * static_cast<size_t>(image.height) * 3);
  for (size_t y = 0; y < static_cast<size_t>(image.height); ++y) {
    const uint8_t* luma = image.luma() + y * static_cast<size_t>(image.stride);
    const uint8_t* chroma = image.chroma() + (y / 2) * static_cast<size_t>(image.stride);
    uint8_t* out = rgb.data() + y * w * 3;
    for (size_t x = 0; x < w; ++x) {
      // x / 2 * 2 is the start of the pair that two neighbouring columns share: columns 4 and 5
      // both read bytes 4 and 5. Red stored as 76, 85, 255 comes back as 254, 0, 0.
      const double l = luma[x], u = chroma[x / 2 * 2] - 128.0, v = chroma[x / 2 * 2 + 1] - 128.0;
      out[3 * x] = clampByte(l + 1.402 * v);
      out[3 * x + 1] = clampByte(l - 0.344136 * u - 0.714136 * v);
      out[3 * x + 2] = clampByte(l + 1.772 * u);
    }
  }
  // Cleared so that a value found after a failure stems from this call and not from an older
  // error.
  errno = 0;
  if (stbi_write_png(path.c_str(), image.width, image.height, 3, rgb.data(), image.width * 3) == 0) {
    error = errno != 0 ? std::strerror(errno) : "the PNG could not be written";
    return false;
  }
  return true;
}
