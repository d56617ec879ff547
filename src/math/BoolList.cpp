/*
 * Combines, smooths, counts and converts lists of flags. A list reaches its elements through a
 * vector object that may refer to another list's storage, and clear and the destructor must tell
 * that case apart. Combining and smoothing leave their operands unchanged and fill a new list
 * sized in advance; erosion and dilation share one window routine.
 */
#include "math/BoolList.h"

#include <algorithm>
#include <cmath>

#include "math/SharedStorage.h"
#include "math/TextSplit.h"

namespace stelmar {

namespace {

// The storage's type is the mark of a sharing list, so no separate flag has to be kept in step.
bool sharesStorage(const Vector<bool>& vector) {
  return dynamic_cast<const SharedStorage<bool>*>(&vector) != nullptr;
}

}  // namespace

void BoolVectorList::clear() {
  if (sharesStorage(vector())) {
    this->count_ = 0;
    return;
  }
  VectorList<bool>::clear();
}

BoolVectorList::~BoolVectorList() {
  // The list's own release clears its places; a sharing list must leave the other
  // list's elements alone.
  if (sharesStorage(vector())) this->count_ = 0;
}

BoolVectorList BoolVectorList::createSharing(BoolVectorList& other) {
  BoolVectorList list(std::make_unique<SharedStorage<bool>>(other.pointer(), other.capacity()));
  // The count is copied once, so a later add to either list does not change the other's count.
  list.count_ = other.count();
  return list;
}

BoolVectorList BoolVectorList::of(std::initializer_list<bool> values) {
  BoolVectorList list(static_cast<int32_t>(values.size()));
  for (bool v : values) list.add(v);
  return list;
}

BoolVectorList BoolVectorList::reversed() const { return BoolVectorList(VectorList<bool>::reversed()); }

int32_t BoolVectorList::count(bool value) const {
  int32_t trues = 0;
  for (bool flag : *this) trues += flag ? 1 : 0;
  return value ? trues : count() - trues;
}

template <bool kAll>
BoolVectorList BoolVectorList::morphology(int32_t size) const {
  const int32_t k = windowHalfWidth(size);
  const int32_t n = count();
  BoolVectorList result(n);
  const bool* flags = pointer();
  for (int32_t i = 0; i < n; ++i) {
    // The sums are taken in 64 bits so that i + k cannot overflow. With k = 1 the flags 1 1 0 1
    // erode to 1 0 0 0 and dilate to 1 1 1 1.
    const int32_t lo = static_cast<int32_t>(std::clamp<int64_t>(int64_t{i} - k, 0, n - 1));
    const int32_t hi = static_cast<int32_t>(std::clamp<int64_t>(int64_t{i} + k, 0, n - 1));
    int32_t trues = 0;
    for (int32_t j = lo; j <= hi; ++j) trues += flags[j] ? 1 : 0;
    // A negative k can leave hi below lo; that empty window erodes to true and dilates to false.
    const int32_t window = hi >= lo ? hi - lo + 1 : 0;
    result.add(kAll ? trues == window : trues > 0);
  }
  return result;
}

BoolVectorList BoolVectorList::erode(int32_t size) const { return morphology<true>(size); }

BoolVectorList BoolVectorList::dilate(int32_t size) const { return morphology<false>(size); }

BoolVectorList BoolVectorList::logicalAnd(const BoolVectorList& other) const {
  const int32_t n = std::min(count(), other.count());
  BoolVectorList result(n);
  for (int32_t i = 0; i < n; ++i) result.add(pointer()[i] && other.pointer()[i]);
  return result;
}

BoolVectorList BoolVectorList::logicalOr(const BoolVectorList& other) const {
  const int32_t n = std::min(count(), other.count());
  BoolVectorList result(n);
  for (int32_t i = 0; i < n; ++i) result.add(pointer()[i] || other.pointer()[i]);
  return result;
}

FloatVectorList BoolVectorList::toFloat(float falseValue, float trueValue) const {
  FloatVectorList result(count());
  for (bool flag : *this) result.add(flag ? trueValue : falseValue);
  return result;
}

std::string BoolVectorList::toString(std::string_view separator) const {
  return text::join(count(), separator, [this](int32_t i) { return std::string(pointer()[i] ? "true" : "false"); });
}

}  // namespace stelmar
