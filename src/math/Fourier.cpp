#include "math/Fourier.h"

#include <array>
#include <atomic>
#include <climits>
#include <functional>
#include <utility>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "base/CleanupRegistry.h"
#include "base/Debug.h"
#include "base/Format.h"

namespace stelmar {
namespace {

// The twiddles rootOfUnity(m, -k), k < m / 2, of every level size m of the recursion for
// n (n, n / 2, n / 4, ... down to 2), level after level. They are the very values the
// butterflies would compute one by one, so a transform gives the same bits with or
// without the table; only the sines and cosines are no longer paid per butterfly.
class TwiddleTable {
 public:
  explicit TwiddleTable(int32_t n) : n_(n) {
    size_t total = 0;
    for (int32_t m = n; m >= 2; m /= 2) total += static_cast<size_t>(m / 2);
    values_.reserve(total);
    for (int32_t m = n; m >= 2; m /= 2) {
      for (int32_t k = 0; k < m / 2; ++k) values_.push_back(FloatComplex::rootOfUnity(m, -k));
    }
  }
  int32_t size() const { return n_; }
  const FloatComplex* values() const { return values_.data(); }

 private:
  int32_t n_;
  std::vector<FloatComplex> values_;
};

// The tables of the last few sizes, shared by all threads. Sizes above the limit get a
// table per call (still far fewer sines than one per butterfly) and are not kept.
constexpr int32_t kLargestCachedSize = 1 << 16;
constexpr size_t kCachedSizes = 8;

struct TwiddleCache {
  std::mutex mutex;
  std::array<std::shared_ptr<const TwiddleTable>, kCachedSizes> tables;
  size_t next = 0;
};

// Made on first use and freed by the library's cleanup run at unload: a plain static
// would be destroyed by the exit handlers, which come first, and a library copy that a
// host unloads early must not leave the cache behind.
std::atomic<TwiddleCache*> gTwiddleCache{nullptr};

TwiddleCache& twiddleCache() {
  TwiddleCache* cache = gTwiddleCache.load(std::memory_order_acquire);
  if (cache != nullptr) return *cache;
  auto* made = new TwiddleCache;
  if (gTwiddleCache.compare_exchange_strong(cache, made, std::memory_order_acq_rel)) return *made;
  delete made;
  return *cache;
}

std::shared_ptr<const TwiddleTable> twiddlesFor(int32_t n) {
  if (n > kLargestCachedSize) return std::make_shared<const TwiddleTable>(n);
  TwiddleCache& cache = twiddleCache();
  {
    std::lock_guard<std::mutex> lock(cache.mutex);
    for (const auto& table : cache.tables) {
      if (table && table->size() == n) return table;
    }
  }
  // Built outside the lock; two threads meeting a new size may both build it.
  auto table = std::make_shared<const TwiddleTable>(n);
  std::lock_guard<std::mutex> lock(cache.mutex);
  cache.tables[cache.next] = table;
  cache.next = (cache.next + 1) % kCachedSizes;
  return table;
}

void releaseTwiddles(void*) { delete gTwiddleCache.exchange(nullptr, std::memory_order_acq_rel); }

// twiddles: the table of this level (n / 2 values), followed by those of the levels below.
void transformLevel(const FloatComplex* input, int32_t inputOffset, int32_t n, FloatComplex* scratch,
                    int32_t scratchOffset, FloatComplex* output, int32_t outputOffset, const FloatComplex* twiddles) {
  if (n == 1) {
    output[outputOffset] = input[inputOffset];
    return;
  }
  const int32_t h = n / 2;
  if (h == 1) {
    // Both halves are single values, which the recursion would only copy through the
    // scratch; read them first, as the output may be the input.
    const FloatComplex e = input[inputOffset];
    const FloatComplex t = twiddles[0] * input[inputOffset + 1];
    output[outputOffset + 1] = {e.real - t.real, e.imaginary - t.imaginary};
    output[outputOffset] = {e.real + t.real, e.imaginary + t.imaginary};
    return;
  }
  for (int32_t j = 0; j < h; ++j) {
    scratch[scratchOffset + j] = input[inputOffset + 2 * j];
    scratch[scratchOffset + h + j] = input[inputOffset + 2 * j + 1];
  }
  const FloatComplex* below = twiddles + h;
  transformLevel(scratch, scratchOffset, h, scratch, scratchOffset + n, output, outputOffset, below);
  transformLevel(scratch, scratchOffset + h, h, scratch, scratchOffset + n, output, outputOffset + h, below);
  for (int32_t k = 0; k < h; ++k) {
    const FloatComplex t = twiddles[k] * output[outputOffset + h + k];
    const FloatComplex e = output[outputOffset + k];
    output[outputOffset + h + k] = {e.real - t.real, e.imaginary - t.imaginary};
    output[outputOffset + k] = {e.real + t.real, e.imaginary + t.imaginary};
  }
}

bool isPowerOfTwo(int32_t n) { return n > 0 && (n & (n - 1)) == 0; }

// For a power of two the recursion is the classic radix-2 transform: its butterflies can
// run level by level over the bit-reversed input, each with the operands and the
// twiddle it has in the recursion, so the bits are the same without the copies through
// the scratch. The level of size m has its twiddles at offset n - m of the table.
void transformPowerOfTwo(const FloatComplex* input, int32_t n, FloatComplex* output, const FloatComplex* twiddles) {
  for (int32_t i = 0, j = 0; i < n; ++i) {
    if (input == output) {
      if (i < j) std::swap(output[i], output[j]);
    } else {
      output[j] = input[i];
    }
    int32_t bit = n >> 1;
    while (j & bit) {
      j ^= bit;
      bit >>= 1;
    }
    j |= bit;
  }
  for (int32_t m = 2; m <= n; m *= 2) {
    const int32_t h = m / 2;
    const FloatComplex* __restrict w = twiddles + (n - m);
    for (int32_t block = 0; block < n; block += m) {
      FloatComplex* __restrict even = output + block;
      FloatComplex* __restrict odd = even + h;
      for (int32_t k = 0; k < h; ++k) {
        const FloatComplex t = w[k] * odd[k];
        const FloatComplex e = even[k];
        odd[k] = {e.real - t.real, e.imaginary - t.imaginary};
        even[k] = {e.real + t.real, e.imaginary + t.imaginary};
      }
    }
  }
}

// Whether the n values from a and from b share no element.
bool disjoint(const FloatComplex* a, const FloatComplex* b, int32_t n) {
  return std::less<const FloatComplex*>()(a + n - 1, b) || std::less<const FloatComplex*>()(b + n - 1, a);
}

}  // namespace

Module& fourierModule() {
  static Module module("Fourier", {}, [] {
    CleanupRegistry::registerClosure(Closure<>{&releaseTwiddles, nullptr, Owner::Static}, 0);
  });
  return module;
}

void fastFourierTransform(const FloatComplex* input, int32_t inputOffset, int32_t n,
                          FloatComplex* scratch, int32_t scratchOffset, FloatComplex* output,
                          int32_t outputOffset) {
  if (n == 1) {
    output[outputOffset] = input[inputOffset];
    return;
  }
  const std::shared_ptr<const TwiddleTable> twiddles = twiddlesFor(n);
  const FloatComplex* in = input + inputOffset;
  FloatComplex* out = output + outputOffset;
  if (isPowerOfTwo(n) && (in == out || disjoint(in, out, n))) {
    transformPowerOfTwo(in, n, out, twiddles->values());
    return;
  }
  transformLevel(input, inputOffset, n, scratch, scratchOffset, output, outputOffset, twiddles->values());
}

int64_t fourierScratchNeeded(int32_t n) {
  if (n <= 1) return 0;
  const int32_t h = n / 2;
  const int64_t own = 2 * static_cast<int64_t>(h);
  const int64_t children = n + fourierScratchNeeded(h);
  return own > children ? own : children;
}

FloatComplex discreteFourierCoefficient(const FloatComplex* input, int32_t n, int32_t k) {
  FloatComplex sum = FloatComplex::zero();
  for (int32_t j = 0; j < n; ++j) {
    // A 32-bit j * k overflows above n = 46340 and a large angle loses its phase in
    // float long before; the root only depends on j * k modulo n.
    const int64_t product = (static_cast<int64_t>(j) * k) % n;
    sum = sum + input[j] * FloatComplex::rootOfUnity(n, -static_cast<int32_t>(product));
  }
  return sum;
}

void discreteFourierTransform(const FloatComplex* input, int32_t n, FloatComplex* output) {
  for (int32_t k = 0; k < n; ++k) output[k] = discreteFourierCoefficient(input, n, k);
}

}  // namespace stelmar

// ---- FloatComplexVectorList transforms ----------------------------------------------

namespace stelmar {

int32_t FloatComplexVectorList::scratchSize(int32_t n) {
  if (n < 1) return 0;
  const float size = std::floor(std::log2(static_cast<float>(n)) + 1.0f) * static_cast<float>(n);
  return size >= static_cast<float>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(size);
}

FloatComplexVectorList FloatComplexVectorList::filledWithZeros(int32_t n) {
  FloatComplexVectorList list(n);
  list.count_ = n < 0 ? 0 : n;
  return list;
}

FloatComplexVectorList FloatComplexVectorList::createScratch(int32_t n) { return filledWithZeros(scratchSize(n)); }

void FloatComplexVectorList::transformInto(FloatComplex* output, FloatComplexVectorList* scratch) const {
  const int32_t n = count();
  // The recursion addresses its scratch with 32-bit offsets.
  if (fourierScratchNeeded(n) > INT32_MAX) {
    Debug::error(format("%d values are too many for FloatComplexVectorList fourierTransform", n));
  }
  if (scratch != nullptr) {
    if (scratch->count() < fourierScratchNeeded(n)) {
      Debug::error(format("Scratch of %d elements too small for %d in FloatComplexVectorList fourierTransform",
                          scratch->count(), n));
    }
    fastFourierTransform(pointer(), 0, n, scratch->pointer(), 0, output, 0);
    return;
  }
  FloatComplexVectorList own = createScratch(n);
  fastFourierTransform(pointer(), 0, n, own.pointer(), 0, output, 0);
}

FloatComplexVectorList FloatComplexVectorList::fourierTransform(FloatComplexVectorList* scratch) const {
  FloatComplexVectorList result = filledWithZeros(count());
  if (count() > 0) transformInto(result.pointer(), scratch);
  return result;
}

void FloatComplexVectorList::fourierTransformInto(FloatComplexVectorList& output,
                                                  FloatComplexVectorList* scratch) const {
  if (count() == 0) return;
  if (output.count() < count()) {
    Debug::error(format("Output of %d elements too small for %d in FloatComplexVectorList fourierTransformInto",
                        output.count(), count()));
  }
  transformInto(output.pointer(), scratch);
}

void FloatComplexVectorList::fourierTransformInPlace(FloatComplexVectorList* scratch) {
  if (count() == 0) return;
  transformInto(pointer(), scratch);
}

FloatComplexVectorList FloatComplexVectorList::inverseFourierTransform() const {
  const int32_t n = count();
  FloatComplexVectorList conjugated = filledWithZeros(n);
  for (int32_t i = 0; i < n; ++i) conjugated.pointer()[i] = FloatComplex::conjugate(pointer()[i]);
  FloatComplexVectorList result = conjugated.fourierTransform();
  const float nf = static_cast<float>(n);
  for (FloatComplex& z : result) z = FloatComplex::conjugate(z) / nf;
  return result;
}

FloatComplexVectorList FloatComplexVectorList::discreteFourierTransform() const {
  FloatComplexVectorList result = filledWithZeros(count());
  stelmar::discreteFourierTransform(pointer(), count(), result.pointer());
  return result;
}

FloatComplexVectorList FloatComplexVectorList::inverseDiscreteFourierTransform() const {
  const int32_t n = count();
  FloatComplexVectorList conjugated = filledWithZeros(n);
  for (int32_t i = 0; i < n; ++i) conjugated.pointer()[i] = FloatComplex::conjugate(pointer()[i]);
  FloatComplexVectorList result = conjugated.discreteFourierTransform();
  const float nf = static_cast<float>(n);
  for (FloatComplex& z : result) z = FloatComplex::conjugate(z) / nf;
  return result;
}

}  // namespace stelmar
