#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/OwnedMemory.h"
#include "base/Owner.h"

namespace stelmar {

// Dense matrix of 32-bit floats for the small linear-algebra tasks (motion-model least
// squares, quaternion means, spline slopes). Element (x, y) is column x, row y, stored
// at x + width * y.
//
// The element block is reference counted inside, so copies of a matrix share it and it
// is released with its last holder. The owner tag keeps its meaning at the interface:
// results of every operation are `Receiver`-owned, `give` marks a matrix as kept by its
// holder (`Sender`), `take` hands it back, `free` empties this handle. Because the block
// lives as long as any handle, an operation "consuming" a `Receiver` matrix can never
// leave another holder dangling.
class FloatMatrix {
 public:
  FloatMatrix() = default;

  static FloatMatrix create(int32_t width, int32_t height);
  // A matrix over the given block without copying; the block keeps its tag. A
  // `Receiver` or `Sender` block is adopted and released with the C library's free
  // by the last holder; the other tags leave it to its owner.
  // A block smaller than width * height floats is rejected.
  static FloatMatrix wrap(OwnedMemory elements, int32_t width, int32_t height);
  static FloatMatrix fromBuffer(OwnedMemory elements, int32_t width, int32_t height) {
    return wrap(elements, width, height);
  }
  static FloatMatrix createLike(const FloatMatrix& m) { return create(m.width_, m.height_); }
  static FloatMatrix identity(int32_t n);
  static FloatMatrix copy(const FloatMatrix& m);

  static FloatMatrix give(FloatMatrix m);
  static FloatMatrix take(FloatMatrix m);
  static void free(FloatMatrix& m);

  static int32_t width(const FloatMatrix& m) { return m.width_; }
  static int32_t height(const FloatMatrix& m) { return m.height_; }
  static bool isEmpty(const FloatMatrix& m) { return m.width_ == 0 || m.height_ == 0; }
  static bool isSquare(const FloatMatrix& m) { return m.width_ == m.height_; }
  static bool isVector(const FloatMatrix& m) { return m.width_ == 1 || m.height_ == 1; }
  static int32_t order(const FloatMatrix& m) { return m.width_ < m.height_ ? m.width_ : m.height_; }

  // No range checks: indices outside the matrix are a caller error.
  static float get(const FloatMatrix& m, int32_t x, int32_t y) { return m.data_[x + m.width_ * y]; }
  static void set(FloatMatrix& m, int32_t x, int32_t y, float value) {
    m.data_[x + m.width_ * y] = value;
  }
  static void setVertical(FloatMatrix& m, int32_t x, int32_t y, float a, float b, float c);
  static FloatMatrix getColumn(const FloatMatrix& m, int32_t x);
  static void swapRows(FloatMatrix& m, int32_t a, int32_t b);
  static FloatMatrix getDiagonal(const FloatMatrix& m, int32_t xOffset, int32_t yOffset);

  static FloatMatrix transpose(const FloatMatrix& m);
  // A `Receiver`-owned vector handed over as a temporary passes its block to the result.
  static FloatMatrix transpose(FloatMatrix&& m);
  static float trace(const FloatMatrix& m);
  static std::string toString(const FloatMatrix& m, int32_t decimals);

  static void lupDecomposition(const FloatMatrix& a, FloatMatrix* l, FloatMatrix* u,
                               FloatMatrix* p);
  static FloatMatrix forwardSubstitution(const FloatMatrix& b, const FloatMatrix& l);
  static FloatMatrix backwardSubstitution(const FloatMatrix& b, const FloatMatrix& u);
  // Raises stelmar::Exception ("Division by zero in FloatMatrix backwardSubstitution")
  // for a singular system; callers with degenerate samples catch it.
  static FloatMatrix solve(const FloatMatrix& a, const FloatMatrix& b);
  static FloatMatrix solveTridiagonal(const FloatMatrix& a, const FloatMatrix& b);
  static float determinant(const FloatMatrix& m);
  static FloatMatrix minor(const FloatMatrix& m, int32_t column, int32_t row);
  static FloatMatrix cofactors(const FloatMatrix& m);
  static FloatMatrix adjugate(const FloatMatrix& m);
  static FloatMatrix inverse(const FloatMatrix& m);

  // The block as a record of pointer, byte size and tag; the pointer stays valid while
  // this matrix (or a copy of it) holds the block.
  OwnedMemory elements() const;
  Owner owner() const { return owner_; }
  float* data() { return data_.get(); }
  const float* data() const { return data_.get(); }

  FloatMatrix& operator+=(const FloatMatrix& right);
  FloatMatrix& operator-=(const FloatMatrix& right);

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::shared_ptr<float[]> data_;
  Owner owner_ = Owner::Unknown;
};

FloatMatrix operator*(const FloatMatrix& left, const FloatMatrix& right);
FloatMatrix operator*(const FloatMatrix& m, float factor);
FloatMatrix operator*(float factor, const FloatMatrix& m);
FloatMatrix operator/(const FloatMatrix& m, float divisor);
FloatMatrix operator+(const FloatMatrix& left, const FloatMatrix& right);
FloatMatrix operator-(const FloatMatrix& left, const FloatMatrix& right);
bool operator==(const FloatMatrix& left, const FloatMatrix& right);
inline bool operator!=(const FloatMatrix& left, const FloatMatrix& right) { return !(left == right); }

}  // namespace stelmar
