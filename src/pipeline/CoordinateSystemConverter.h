#pragma once

#include <cstdint>
#include <memory>

#include "graph/Node.h"

namespace stelmar {

// Redraws each frame's content mirrored from one coordinate system into another. A
// coordinate system's bit 0 means mirrored horizontally and bit 1 vertically, both
// relative to system 0; the content becomes a new YUV 4:2:0 semi-planar image of the
// graph's image context, whatever its kind was.
class CoordinateSystemConverter : public FilterNode {
 public:
  CoordinateSystemConverter(bool flipX, bool flipY) : flipX_(flipX), flipY_(flipY) {}
  // None when the two systems are the same.
  static std::unique_ptr<CoordinateSystemConverter> create(int32_t from, int32_t to);

  Frame apply(Frame frame) override;

  bool flipX() const { return flipX_; }
  bool flipY() const { return flipY_; }

 private:
  bool flipX_;
  bool flipY_;
};

}  // namespace stelmar
