/*
 * Builds integer lists from counts, values, text or another list's storage, and derives sorted,
 * de-duplicated and printed forms without changing the source. Whether a list borrows its elements
 * is read from the runtime type of its vector, which decides how it is emptied.
 */
#include "math/IntList.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "base/Format.h"
#include "math/SharedStorage.h"
#include "math/TextSplit.h"

namespace stelmar {

namespace {

bool sharesStorage(const Vector<int32_t>& vector) {
  return dynamic_cast<const SharedStorage<int32_t>*>(&vector) != nullptr;
}

}  // namespace

void IntVectorList::clear() {
  if (sharesStorage(vector())) {
    this->count_ = 0;
    return;
  }
  VectorList<int32_t>::clear();
}

// The base destructor cannot reach the clear() override, so the count is zeroed here, while the
// borrowed storage can still be recognised.
IntVectorList::~IntVectorList() {
  if (sharesStorage(vector())) this->count_ = 0;
}

IntVectorList IntVectorList::createFilled(int32_t count, int32_t value) {
  IntVectorList list(count);
  for (int32_t i = 0; i < count; ++i) list.add(value);
  return list;
}

// The count is taken once: later additions to either list do not change the other's count.
IntVectorList IntVectorList::createSharing(IntVectorList& other) {
  IntVectorList list(std::make_unique<SharedStorage<int32_t>>(other.pointer(), other.capacity()));
  list.count_ = other.count();
  return list;
}

IntVectorList IntVectorList::of(std::initializer_list<int32_t> values) {
  IntVectorList list(static_cast<int32_t>(values.size()));
  for (int32_t v : values) list.add(v);
  return list;
}

IntVectorList IntVectorList::parse(std::string_view text, std::string_view separator) {
  const std::vector<std::string> pieces = stelmar::text::splitAt(text, separator);
  IntVectorList list(static_cast<int32_t>(pieces.size()));
  for (const std::string& piece : pieces) {
    // strtol skips leading blanks and stops at the first non-digit: " 12px" gives 12, and a piece
    // without digits gives 0.
    const long value = std::strtol(piece.c_str(), nullptr, 10);
    list.add(value > INT32_MAX ? INT32_MAX : (value < INT32_MIN ? INT32_MIN : static_cast<int32_t>(value)));
  }
  return list;
}

IntVectorList IntVectorList::copy() const { return IntVectorList(VectorList<int32_t>::copy()); }

bool IntVectorList::contains(int32_t value) const {
  for (int32_t v : *this) {
    if (v == value) return true;
  }
  return false;
}

IntVectorList IntVectorList::sort() const {
  IntVectorList sorted = copy();
  int32_t* x = sorted.pointer();
  bool swapped = true;
  // Bubble sort, finished by a pass without a swap. The comparison must stay strict: swapping
  // equal neighbours would never end.
  while (swapped) {
    swapped = false;
    for (int32_t i = 0; i + 1 < sorted.count(); ++i) {
      if (x[i] > x[i + 1]) {
        std::swap(x[i], x[i + 1]);
        swapped = true;
      }
    }
  }
  return sorted;
}

IntVectorList IntVectorList::uniqueSorted() const {
  IntVectorList unique;
  const IntVectorList sorted = sort();
  for (int32_t i = 0; i < sorted.count(); ++i) {
    const int32_t v = sorted.pointer()[i];
    // Sorting makes equal values adjacent, so the last kept one is enough to compare with: 3, 1, 3
    // sorts to 1, 3, 3 and yields 1, 3.
    if (i == 0 || v != unique.pointer()[unique.count() - 1]) unique.add(v);
  }
  return unique;
}

std::string IntVectorList::toString(std::string_view separator) const {
  return text::join(count(), separator, [this](int32_t i) { return format("%d", pointer()[i]); });
}

}  // namespace stelmar
