/*
 * Stores a matrix row by row in one float block and provides arithmetic, linear solving,
 * determinants and inverses over it. Elements are addressed column first, so (x, y) sits at x +
 * width * y. Blocks come zeroed from create or from outside through wrap, and an owner tag goes
 * with them. solve factors with lupDecomposition and then substitutes forward and backward, while
 * inverse goes through cofactors, which rest on minor and determinant. Size errors are reported
 * through Debug::error.
 */
#include "math/FloatMatrix.h"

#include <cfloat>
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "base/Debug.h"
#include "base/Format.h"

namespace stelmar {
namespace {

// The element block's byte size is a 32-bit count, so a matrix can hold at most
// UINT32_MAX / 4 elements.
bool validDimensions(int32_t width, int32_t height) {
  if (width < 0 || height < 0) return false;
  // Multiplied in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass, but here it exceeds
  // the limit of 1073741823.
  const int64_t elements = static_cast<int64_t>(width) * height;
  return elements <= static_cast<int64_t>(UINT32_MAX / sizeof(float));
}

void requireSameSize(const FloatMatrix& a, const FloatMatrix& b, const char* operation) {
  if (FloatMatrix::width(a) != FloatMatrix::width(b) ||
      FloatMatrix::height(a) != FloatMatrix::height(b)) {
    Debug::error(format("Invalid dimensions in FloatMatrix %s", operation));
  }
}

void requireSquare(const FloatMatrix& m, const char* operation) {
  if (!FloatMatrix::isSquare(m)) {
    Debug::error(format("Invalid dimensions in FloatMatrix %s", operation));
  }
}

}  // namespace

FloatMatrix FloatMatrix::create(int32_t width, int32_t height) {
  if (!validDimensions(width, height)) {
    Debug::error("Invalid dimensions in FloatMatrix create");
  }
  FloatMatrix m;
  m.width_ = width;
  m.height_ = height;
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  // The trailing parentheses zero the block, which identity relies on. An empty matrix still gets
  // one element, so its pointer is not null.
  m.data_ = std::shared_ptr<float[]>(new float[n > 0 ? n : 1]());
  m.owner_ = Owner::Receiver;
  return m;
}

FloatMatrix FloatMatrix::wrap(OwnedMemory elements, int32_t width, int32_t height) {
  void* pointer = elements.pointer();
  const uint32_t byteSize = elements.size();
  const Owner owner = elements.owner();
  // The dimension check comes first, so the casts to unsigned never see a negative value. A null
  // block passes only when a side is 0; a 3 by 2 matrix needs 24 bytes.
  if (!validDimensions(width, height) ||
      (pointer == nullptr && width != 0 && height != 0) ||
      static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * sizeof(float) > byteSize) {
    // An undersized block would let every later access read or write past it.
    Debug::error("Invalid dimensions in FloatMatrix wrap");
  }
  FloatMatrix m;
  m.width_ = width;
  m.height_ = height;
  float* floats = static_cast<float*>(pointer);
  // A freeable block is released with std::free, so it must come from the malloc family. Any other
  // block gets a deleter that does nothing, and its provider must keep it alive while the matrix
  // uses it.
  if (ownerIsFreeable(owner)) {
    m.data_ = std::shared_ptr<float[]>(floats, [](float* p) { std::free(p); });
  } else {
    m.data_ = std::shared_ptr<float[]>(floats, [](float*) {});
  }
  m.owner_ = owner;
  return m;
}

OwnedMemory FloatMatrix::elements() const {
  if (!data_) return OwnedMemory::empty();
  // The cast to 32 bits loses nothing, because create and wrap both bound the size. Only a raw
  // pointer is passed on, so a matrix must still hold the block while the result is used.
  const uint64_t bytes = static_cast<uint64_t>(width_) * static_cast<uint64_t>(height_) * sizeof(float);
  return OwnedMemory::create(data_.get(), static_cast<uint32_t>(bytes), owner_);
}

FloatMatrix FloatMatrix::identity(int32_t n) {
  FloatMatrix m = create(n, n);
  for (int32_t i = 0; i < n; ++i) set(m, i, i, 1.0f);
  return m;
}

FloatMatrix FloatMatrix::copy(const FloatMatrix& m) {
  FloatMatrix result = create(m.width_, m.height_);
  const size_t n = static_cast<size_t>(m.width_) * static_cast<size_t>(m.height_);
  for (size_t i = 0; i < n; ++i) result.data_[i] = m.data_[i];
  return result;
}

FloatMatrix FloatMatrix::give(FloatMatrix m) {
  // Only the tag changes; the deleter chosen when the block was attached stays in force.
  if (m.data_ && m.owner_ == Owner::Receiver) m.owner_ = Owner::Sender;
  return m;
}

FloatMatrix FloatMatrix::take(FloatMatrix m) {
  if (m.data_ && m.owner_ == Owner::Sender) m.owner_ = Owner::Receiver;
  return m;
}

void FloatMatrix::free(FloatMatrix& m) {
  // Drops this matrix's reference; the block is released with the last one.
  m.data_.reset();
  m.owner_ = Owner::Unknown;
}

void FloatMatrix::setVertical(FloatMatrix& m, int32_t x, int32_t y, float a, float b, float c) {
  set(m, x, y, a);
  set(m, x, y + 1, b);
  set(m, x, y + 2, c);
}

FloatMatrix FloatMatrix::getColumn(const FloatMatrix& m, int32_t x) {
  FloatMatrix column = create(1, m.height_);
  for (int32_t y = 0; y < m.height_; ++y) column.data_[y] = get(m, x, y);
  return column;
}

void FloatMatrix::swapRows(FloatMatrix& m, int32_t a, int32_t b) {
  if (a == b) return;
  // Whole rows: the multipliers stored left of the diagonal by the decomposition must
  // move with their row, and a wide matrix has more columns than its order.
  for (int32_t i = 0; i < m.width_; ++i) std::swap(m.data_[i + m.width_ * a], m.data_[i + m.width_ * b]);
}

FloatMatrix FloatMatrix::getDiagonal(const FloatMatrix& m, int32_t xOffset, int32_t yOffset) {
  // For a matrix 4 wide and 3 high with xOffset 1, n is 3 and the elements are (1, 0), (2, 1) and
  // (3, 2). An offset past the edge gives an empty column.
  int32_t n = std::min(m.width_ - xOffset, m.height_ - yOffset);
  if (n < 0) n = 0;
  FloatMatrix diagonal = create(1, n);
  for (int32_t i = 0; i < n; ++i) diagonal.data_[i] = get(m, xOffset + i, yOffset + i);
  return diagonal;
}

FloatMatrix FloatMatrix::transpose(const FloatMatrix& m) {
  FloatMatrix result = create(m.height_, m.width_);
  for (int32_t y = 0; y < m.height_; ++y) {
    for (int32_t x = 0; x < m.width_; ++x) set(result, y, x, get(m, x, y));
  }
  return result;
}

FloatMatrix FloatMatrix::transpose(FloatMatrix&& m) {
  // A vector's elements have the same order as a row or as a column, so swapping the sides is
  // enough. A block with a tag other than Receiver goes to the copying overload.
  if (isVector(m) && m.owner_ == Owner::Receiver && m.data_) {
    FloatMatrix result = std::move(m);
    std::swap(result.width_, result.height_);
    m.width_ = 0;
    m.height_ = 0;
    m.owner_ = Owner::Unknown;
    return result;
  }
  return transpose(static_cast<const FloatMatrix&>(m));
}

float FloatMatrix::trace(const FloatMatrix& m) {
  if (m.width_ != m.height_) Debug::error("Invalid dimensions in FloatMatrix trace");
  float sum = 0.0f;
  for (int32_t i = 0; i < m.width_; ++i) sum += get(m, i, i);
  return sum;
}

std::string FloatMatrix::toString(const FloatMatrix& m, int32_t decimals) {
  // A negative precision would not be a precision at all.
  const int precision = decimals < 0 ? 0 : decimals;
  std::string text;
  if (isEmpty(m)) return text;
  for (int32_t y = 0; y < m.height_; ++y) {
    for (int32_t x = 0; x < m.width_; ++x) {
      if (x > 0) text += ", ";
      text += format("%.*f", precision, static_cast<double>(get(m, x, y)));
    }
    // The last row ends with the separator too: identity(2) with 0 decimals gives "1, 0; 0, 1; ".
    text += "; ";
  }
  return text;
}

FloatMatrix& FloatMatrix::operator+=(const FloatMatrix& right) {
  requireSameSize(*this, right, "operator+=");
  const size_t n = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  for (size_t i = 0; i < n; ++i) data_[i] = data_[i] + right.data_[i];
  return *this;
}

FloatMatrix& FloatMatrix::operator-=(const FloatMatrix& right) {
  requireSameSize(*this, right, "operator-=");
  const size_t n = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  for (size_t i = 0; i < n; ++i) data_[i] = data_[i] - right.data_[i];
  return *this;
}

FloatMatrix operator*(const FloatMatrix& left, const FloatMatrix& right) {
  const int32_t inner = FloatMatrix::width(left);
  if (inner != FloatMatrix::height(right)) Debug::error("Invalid dimensions in FloatMatrix operator*");
  FloatMatrix result = FloatMatrix::create(FloatMatrix::width(right), FloatMatrix::height(left));
  for (int32_t r = 0; r < FloatMatrix::height(left); ++r) {
    for (int32_t c = 0; c < FloatMatrix::width(right); ++c) {
      float sum = 0.0f;
      for (int32_t k = 0; k < inner; ++k) sum += FloatMatrix::get(left, k, r) * FloatMatrix::get(right, c, k);
      FloatMatrix::set(result, c, r, sum);
    }
  }
  return result;
}

FloatMatrix operator*(const FloatMatrix& m, float factor) {
  FloatMatrix result = FloatMatrix::createLike(m);
  const size_t n = static_cast<size_t>(FloatMatrix::width(m)) * static_cast<size_t>(FloatMatrix::height(m));
  const float* in = m.data();
  float* out = result.data();
  for (size_t i = 0; i < n; ++i) out[i] = in[i] * factor;
  return result;
}

FloatMatrix operator*(float factor, const FloatMatrix& m) { return m * factor; }

// One division and then multiplications, so results can differ in the last bit from dividing each
// element.
FloatMatrix operator/(const FloatMatrix& m, float divisor) { return m * (1.0f / divisor); }

FloatMatrix operator+(const FloatMatrix& left, const FloatMatrix& right) {
  FloatMatrix result = FloatMatrix::copy(left);
  result += right;
  return result;
}

FloatMatrix operator-(const FloatMatrix& left, const FloatMatrix& right) {
  FloatMatrix result = FloatMatrix::copy(left);
  result -= right;
  return result;
}

bool operator==(const FloatMatrix& left, const FloatMatrix& right) {
  if (FloatMatrix::width(left) < 1) return true;
  // A right operand smaller than the left one cannot match it (and must not be read
  // past its end).
  if (FloatMatrix::width(right) < FloatMatrix::width(left) ||
      FloatMatrix::height(right) < FloatMatrix::height(left)) {
    return false;
  }
  for (int32_t y = 0; y < FloatMatrix::height(left); ++y) {
    for (int32_t x = 0; x < FloatMatrix::width(left); ++x) {
      if (std::fabs(FloatMatrix::get(left, x, y) - FloatMatrix::get(right, x, y)) > FLT_EPSILON) return false;
    }
  }
  return true;
}

void FloatMatrix::lupDecomposition(const FloatMatrix& a, FloatMatrix* l, FloatMatrix* u,
                                   FloatMatrix* p) {
  // The factors satisfy p * a = l * u, with ones on the diagonal of l. For the rows (1, 2) and (3,
  // 4) the rows are swapped, the multiplier is 1/3, and u gets the rows (3, 4) and (0, 2/3).
  if (a.width_ != a.height_) Debug::error("Invalid dimensions in FloatMatrix lupDecomposition");
  const int32_t n = a.width_;
  FloatMatrix lower = identity(n);
  FloatMatrix permutation = identity(n);
  FloatMatrix upper = copy(a);
  for (int32_t k = 0; k + 1 < n; ++k) {
    // Each candidate is compared with the diagonal element, not with the best so far:
    // the last row exceeding the diagonal wins. The motion models were tuned with it.
    int32_t pivot = k;
    // In the column 1, 3, 2 the third row is chosen, as 2 also exceeds 1, so a multiplier can be
    // larger than 1: here 3 / 2.
    for (int32_t i = k + 1; i < n; ++i) {
      if (std::fabs(get(upper, k, k)) < std::fabs(get(upper, k, i))) pivot = i;
    }
    swapRows(permutation, k, pivot);
    swapRows(upper, k, pivot);
    const float diagonal = get(upper, k, k);
    // A zero here means the column is zero below as well, since a larger magnitude would have been
    // swapped in. Those zeros serve as the multipliers; the zero diagonal shows up later as a zero
    // divisor in backwardSubstitution.
    if (diagonal == 0.0f) continue;
    for (int32_t i = k + 1; i < n; ++i) {
      // The multiplier is stored only after the row is updated, in the place the elimination has
      // cleared; stored earlier, the j loop would overwrite it.
      const float factor = get(upper, k, i) / diagonal;
      for (int32_t j = k; j < n; ++j) set(upper, j, i, get(upper, j, i) - factor * get(upper, j, k));
      set(upper, k, i, factor);
    }
  }
  // At this point upper holds both factors, so the multipliers move to lower and their places
  // become zero.
  for (int32_t r = 0; r < n; ++r) {
    for (int32_t c = 0; c < r; ++c) {
      set(lower, c, r, get(upper, c, r));
      set(upper, c, r, 0.0f);
    }
  }
  // Handed over last, so an output may be the input matrix itself. A null pointer skips that
  // factor.
  if (l != nullptr) *l = std::move(lower);
  if (u != nullptr) *u = std::move(upper);
  if (p != nullptr) *p = std::move(permutation);
}

FloatMatrix FloatMatrix::forwardSubstitution(const FloatMatrix& b, const FloatMatrix& l) {
  const int32_t n = b.height_;
  if (l.width_ < n || l.height_ < n) Debug::error("Invalid dimensions in FloatMatrix forwardSubstitution");
  FloatMatrix x = createLike(b);
  for (int32_t c = 0; c < b.width_; ++c) {
    // Row r uses the entries of x above it, so the rows go from top to bottom. Each column of b is
    // a system of its own.
    for (int32_t r = 0; r < n; ++r) {
      float s = get(b, c, r);
      for (int32_t j = 0; j < r; ++j) s -= get(l, j, r) * get(x, c, j);
      const float divisor = get(l, r, r);
      if (divisor == 0.0f) Debug::error("Division by zero in FloatMatrix forwardSubstitution");
      set(x, c, r, s / divisor);
    }
  }
  return x;
}

FloatMatrix FloatMatrix::backwardSubstitution(const FloatMatrix& b, const FloatMatrix& u) {
  const int32_t n = b.height_;
  // The sum runs to the width of U and reads X at those rows, so both must agree.
  if (u.width_ != n || u.height_ < n) Debug::error("Invalid dimensions in FloatMatrix backwardSubstitution");
  FloatMatrix x = createLike(b);
  for (int32_t c = 0; c < b.width_; ++c) {
    // Goes from the last row up, since row r uses the entries below it. With u rows (3, 4) and (0,
    // 2/3) and b (6, 3), the last row gives 4.5 and the first (6 - 18) / 3 = -4.
    for (int32_t r = n - 1; r >= 0; --r) {
      float s = get(b, c, r);
      for (int32_t j = r + 1; j < u.width_; ++j) s -= get(u, j, r) * get(x, c, j);
      const float divisor = get(u, r, r);
      if (divisor == 0.0f) Debug::error("Division by zero in FloatMatrix backwardSubstitution");
      set(x, c, r, s / divisor);
    }
  }
  return x;
}

FloatMatrix FloatMatrix::solve(const FloatMatrix& a, const FloatMatrix& b) {
  FloatMatrix l;
  FloatMatrix u;
  FloatMatrix p;
  if (a.width_ == a.height_) {
    lupDecomposition(a, &l, &u, &p);
    // From p * a = l * u follows l * (u * x) = p * b, so b is permuted first.
    return backwardSubstitution(forwardSubstitution(p * b, l), u);
  }
  // A matrix that is not square is solved through the normal equations, at * a * x = at * b, which
  // is the least-squares solution when there are more rows than columns. Five rows and two columns
  // become a 2 by 2 system.
  const FloatMatrix at = transpose(a);
  lupDecomposition(at * a, &l, &u, &p);
  return backwardSubstitution(forwardSubstitution((p * at) * b, l), u);
}

FloatMatrix FloatMatrix::solveTridiagonal(const FloatMatrix& a, const FloatMatrix& b) {
  requireSquare(a, "solveTridiagonal");
  const int32_t n = a.width_;
  if (b.height_ < n || b.width_ < 1) Debug::error("Invalid dimensions in FloatMatrix solveTridiagonal");
  FloatMatrix x = create(1, n);
  if (n == 0) return x;
  // Copies, so neither argument changes. The upper and lower diagonals have n - 1
  // elements; for n = 1 there are none and the system is a single division.
  std::vector<float> main(n);
  std::vector<float> upper(n > 1 ? n - 1 : 0);
  std::vector<float> lower(n > 1 ? n - 1 : 0);
  std::vector<float> d(n);
  for (int32_t i = 0; i < n; ++i) {
    main[i] = get(a, i, i);
    d[i] = get(b, 0, i);
  }
  for (int32_t i = 0; i + 1 < n; ++i) {
    upper[i] = get(a, i + 1, i);
    lower[i] = get(a, i, i + 1);
  }
  if (n > 1) upper[0] = upper[0] / main[0];
  d[0] = d[0] / main[0];
  // One downward sweep, without row swaps, removes the lower diagonal and scales the main one to
  // 1. For rows (2, 1) and (1, 2) with b (3, 3), upper[0] is 0.5 and d[0] 1.5; then the
  // denominator is 1.5 and d[1] is 1.
  for (int32_t i = 1; i < n; ++i) {
    const float denominator = main[i] - lower[i - 1] * upper[i - 1];
    if (i < n - 1) upper[i] = upper[i] / denominator;
    d[i] = (d[i] - lower[i - 1] * d[i - 1]) / denominator;
  }
  x.data_[n - 1] = d[n - 1];
  // The last value is already final, so the rest follow upwards: in that example 1.5 - 0.5 * 1 =
  // 1.
  for (int32_t i = n - 2; i >= 0; --i) x.data_[i] = d[i] - upper[i] * x.data_[i + 1];
  return x;
}

float FloatMatrix::determinant(const FloatMatrix& m) {
  requireSquare(m, "determinant");
  const int32_t n = m.width_;
  if (n == 0) return 0.0f;
  if (n == 1) return get(m, 0, 0);
  if (n == 2) return get(m, 0, 0) * get(m, 1, 1) - get(m, 0, 1) * get(m, 1, 0);
  if (n == 3) {
    const float a = get(m, 0, 0), b = get(m, 1, 0), c = get(m, 2, 0);
    const float d = get(m, 0, 1), e = get(m, 1, 1), f = get(m, 2, 1);
    const float g = get(m, 0, 2), h = get(m, 1, 2), i = get(m, 2, 2);
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  }
  // Expands along column 0. Near-zero elements are skipped to save a determinant, but the sign
  // must still flip for them. The work grows factorially: order 5 can need twenty determinants of
  // order 3.
  float sum = 0.0f;
  float sign = 1.0f;
  for (int32_t i = 0; i < n; ++i) {
    const float element = get(m, 0, i);
    if (std::fabs(element) > FLT_EPSILON) sum += sign * element * determinant(minor(m, 0, i));
    sign = -sign;
  }
  return sum;
}

FloatMatrix FloatMatrix::minor(const FloatMatrix& m, int32_t column, int32_t row) {
  if (m.width_ < 1 || m.height_ < 1) Debug::error("Invalid dimensions in FloatMatrix minor");
  FloatMatrix result = create(m.width_ - 1, m.height_ - 1);
  // One running index packs the kept elements in row order. The column and row must lie inside the
  // matrix, or more elements are kept than the result holds.
  int32_t next = 0;
  for (int32_t y = 0; y < m.height_; ++y) {
    if (y == row) continue;
    for (int32_t x = 0; x < m.width_; ++x) {
      if (x == column) continue;
      result.data_[next++] = get(m, x, y);
    }
  }
  return result;
}

FloatMatrix FloatMatrix::cofactors(const FloatMatrix& m) {
  requireSquare(m, "cofactors");
  const int32_t n = m.width_;
  FloatMatrix c = create(n, n);
  // The cofactor is 1 here, so that inverse gives 1 / m for a single element.
  if (n == 1) {
    set(c, 0, 0, 1.0f);
  } else if (n == 2) {
    set(c, 0, 0, get(m, 1, 1));
    set(c, 1, 0, -get(m, 0, 1));
    set(c, 0, 1, -get(m, 1, 0));
    set(c, 1, 1, get(m, 0, 0));
  } else if (n == 3) {
    for (int32_t y = 0; y < 3; ++y) {
      for (int32_t x = 0; x < 3; ++x) {
        // These are the two indexes left without x and y, in ascending order, which the
        // alternating sign below depends on: for x = 1 they are 0 and 2.
        const int32_t x0 = x == 0 ? 1 : 0, x1 = x == 2 ? 1 : 2;
        const int32_t y0 = y == 0 ? 1 : 0, y1 = y == 2 ? 1 : 2;
        const float minor2 = get(m, x0, y0) * get(m, x1, y1) - get(m, x0, y1) * get(m, x1, y0);
        set(c, x, y, ((x + y) % 2 == 0) ? minor2 : -minor2);
      }
    }
  } else {
    for (int32_t y = 0; y < n; ++y) {
      for (int32_t x = 0; x < n; ++x) {
        const float d = determinant(minor(m, x, y));
        set(c, x, y, ((x + y) % 2 == 0) ? d : -d);
      }
    }
  }
  return c;
}

FloatMatrix FloatMatrix::adjugate(const FloatMatrix& m) { return transpose(cofactors(m)); }

FloatMatrix FloatMatrix::inverse(const FloatMatrix& m) {
  // For the rows (4, 7) and (2, 6), d is 10 and the adjugate has the rows (6, -7) and (-2, 4), so
  // the inverse has (0.6, -0.7) and (-0.2, 0.4). A d of 0 makes the factor infinite.
  const float d = determinant(m);
  return adjugate(m) * (1.0f / d);
}

}  // namespace stelmar
