#pragma once

#include <cfloat>
#include <climits>
#include <cstdint>
#include <utility>

#include "base/Debug.h"
#include "base/Format.h"
#include "draw/RasterPacked.h"
#include "draw/Resample.h"

namespace stelmar {

// What every concrete packed kind shares: its constructors, channel count, create and
// copy. Self names the kind (kName, used in messages) and makes this class a friend.
template <typename Self, int32_t N>
class PackedRasterKind : public RasterPacked {
 public:
  static constexpr int32_t kChannels = N;

  // A fresh buffer from the default allocator, not cleared; stride = N x width.
  static Ref<Self> create(int32_t width, int32_t height) {
    const int32_t stride = checkedPackedStride(width);
    return wrap(allocateBuffer(Self::kName, width, height, stride, N, false), width, height, stride);
  }
  // A zero-filled buffer of stride x height bytes.
  static Ref<Self> newWithStride(int32_t width, int32_t height, int32_t stride) {
    return wrap(allocateBuffer(Self::kName, width, height, stride, N, true), width, height, stride);
  }
  // Over an existing buffer of at least stride x height bytes (one reference taken).
  static Ref<Self> fromBuffer(Ref<ByteBuffer> buffer, int32_t width, int32_t height, int32_t stride) {
    checkBuffer(Self::kName, buffer, width, height, stride, N);
    return wrap(std::move(buffer), width, height, stride);
  }
  static Ref<Self> fromBufferPacked(Ref<ByteBuffer> buffer, int32_t width, int32_t height) {
    return fromBuffer(std::move(buffer), width, height, checkedPackedStride(width));
  }

  int32_t channels() const override { return N; }

  Ref<Image> create(IntVector2D size) override { return Self::create(size.x, size.y); }

  // Same size and stride over a copy of the whole buffer.
  Ref<Image> copy() override {
    Ref<ByteBuffer> buffer = ByteBuffer::copy(*this->buffer());
    if (!buffer) {
      Debug::error(format("%s: no memory for a copy", Self::kName));
    }
    return wrap(std::move(buffer), width(), height(), stride());
  }

  Ref<Self> copyAs() { return Ref<Self>::adopt(static_cast<Self*>(copy().release())); }

 protected:
  using RasterPacked::RasterPacked;

  static Ref<Self> wrap(Ref<ByteBuffer> buffer, int32_t width, int32_t height, int32_t stride) {
    return Ref<Self>::share(new Self(std::move(buffer), width, height, stride));
  }

  // The kind's draw: input converted to this kind when it is another raster, then
  // resampled with the given background pixel.
  void drawConverted(Image* input, IntBox2D srcBox, IntBox2D viewport, const FloatTransform3D& transform,
                     bool interpolate, bool flipX, bool flipY, const uint8_t* background) {
    if (input == nullptr) {
      Debug::error(format("Null image in %s draw", Self::kName));
    }
    Ref<Self> converted;
    auto* source = dynamic_cast<Self*>(input);
    if constexpr (requires { Self::sharedPlaneOf(input); }) {
      // A plane the input already holds in this kind is read in place.
      // Not when the plane is this raster, which the draw overwrites while it reads.
      if (source == nullptr && Self::sharedPlaneOf(input) != this) source = Self::sharedPlaneOf(input);
    }
    if (source == nullptr) {
      if (dynamic_cast<RasterImage*>(input) == nullptr) {
        Debug::error(format("Unsupported image type in %s draw", Self::kName));
      }
      converted = Self::convertFrom(input);
      source = converted.get();
    }
    _resizePacked(*this, N, source->data(), *source, srcBox, viewport, transform, interpolate, flipX, flipY,
                  background);
  }

  // The tolerant distance with an image of this size: another kind is converted first
  // and compared over the whole image. Kinds that ignore the box pass useBox false.
  float kindDistance(const RasterPacked& other, IntBox2D box, bool useBox, float divisor) const {
    if (other.width() != width() || other.height() != height()) return FLT_MAX;
    if (dynamic_cast<const Self*>(&other) == nullptr) {
      Ref<Self> converted = Self::convertFrom(const_cast<RasterPacked*>(&other));
      return kindDistance(*converted, IntBox2D{}, useBox, divisor);
    }
    return tolerantDistance(other, regionOf(useBox ? box : IntBox2D{}), distanceRadius(), divisor);
  }

  static int32_t checkedPackedStride(int32_t width) {
    const int64_t stride = static_cast<int64_t>(width) * N;
    if (width < 0 || stride > INT32_MAX) {
      Debug::error(format("%s: invalid width %d", Self::kName, width));
    }
    return static_cast<int32_t>(stride);
  }
};

}  // namespace stelmar
