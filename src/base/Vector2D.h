#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "base/Debug.h"
#include "base/Format.h"

namespace stelmar {

// A dense width x height array; element (x, y) sits at x + width * y. Coordinates
// outside the array raise an error rather than touching memory beyond it.
template <typename T>
class Vector2D {
 public:
  // Value-initialised (zero) elements.
  Vector2D(int32_t width, int32_t height) : width_(checked(width, height, "create")), height_(height) {
    data_.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
  }
  static Vector2D create(int32_t width, int32_t height) { return Vector2D(width, height); }

  // Adopts storage of at least width x height elements without copying.
  static Vector2D wrap(std::vector<T> data, int32_t width, int32_t height) {
    checked(width, height, "wrap");
    if (data.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
      Debug::error(format("Vector2D: %zu elements cannot hold %d x %d", data.size(), width, height));
    }
    Vector2D out(0, 0);
    out.data_ = std::move(data);
    out.width_ = width;
    out.height_ = height;
    return out;
  }

  void get(T* out, int32_t x, int32_t y) const {
    const T& value = data_[index(x, y)];
    if (out != nullptr) *out = value;
  }
  const T& get(int32_t x, int32_t y) const { return data_[index(x, y)]; }
  void set(int32_t x, int32_t y, const T& value) { data_[index(x, y)] = value; }

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }

 private:
  static int32_t checked(int32_t width, int32_t height, const char* operation) {
    if (width < 0 || height < 0) {
      Debug::error(format("Vector2D: %s with negative size %d x %d", operation, width, height));
    }
    return width;
  }
  size_t index(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
      Debug::error(format("Vector2D: (%d, %d) outside %d x %d", x, y, width_, height_));
    }
    return static_cast<size_t>(x) + static_cast<size_t>(width_) * static_cast<size_t>(y);
  }

  int32_t width_;
  int32_t height_;
  std::vector<T> data_;
};

}  // namespace stelmar
