#pragma once

#include <cstdint>
#include <utility>

#include "base/Debug.h"

namespace stelmar {

// Input records of the desktop display window. The window gives the values their event
// roles (pixel coordinates, button codes, sizes); the records only carry them.
class WindowInputRecord {
 public:
  virtual ~WindowInputRecord() = default;

 protected:
  WindowInputRecord() = default;
};

class PositionedInputRecord : public WindowInputRecord {
 public:
  std::pair<int32_t, int32_t> position() const { return {x_, y_}; }

 protected:
  PositionedInputRecord(int32_t x, int32_t y) : x_(x), y_(y) {}

 private:
  int32_t x_;
  int32_t y_;
};

class PointerInputRecord final : public PositionedInputRecord {
 public:
  PointerInputRecord(int32_t x, int32_t y) : PositionedInputRecord(x, y) {}
};

class PointerButtonInputRecord final : public PositionedInputRecord {
 public:
  PointerButtonInputRecord(int32_t x, int32_t y, uint8_t flag) : PositionedInputRecord(x, y), flag_(flag) {}
  uint8_t flag() const { return flag_; }

 private:
  uint8_t flag_;
};

class FourValueInputRecord final : public WindowInputRecord {
 public:
  FourValueInputRecord(int32_t a, int32_t b, int32_t c, int32_t d) : values_{a, b, c, d} {}
  // Index 0 to 3 in construction order.
  int32_t value(int32_t index) const {
    Debug::errorIf(index < 0 || index > 3, "FourValueInputRecord: value index must be 0 to 3");
    return values_[index];
  }

 private:
  int32_t values_[4];
};

}  // namespace stelmar
