#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/VectorList.h"

namespace stelmar {

// A list of 32-bit integers with search, sorting and de-duplication.
class IntVectorList : public VectorList<int32_t> {
 public:
  using VectorList<int32_t>::contains;

  IntVectorList() = default;
  explicit IntVectorList(int32_t capacity) : VectorList<int32_t>(capacity, true) {}
  IntVectorList(IntVectorList&&) = default;
  IntVectorList& operator=(IntVectorList&&) = default;
  ~IntVectorList() override;

  // A sharing list only forgets its elements: they belong to the other list.
  void clear() override;

  static IntVectorList create() { return IntVectorList(); }
  static IntVectorList createWithCapacity(int32_t capacity) { return IntVectorList(capacity); }
  static IntVectorList createFilled(int32_t count, int32_t value);
  // As BoolVectorList::createSharing: a view that neither owns nor grows the storage.
  static IntVectorList createSharing(IntVectorList& other);
  static IntVectorList of(std::initializer_list<int32_t> values);
  // Splits at every separator; each piece is read as an integer (saturated to 32 bits).
  // Empty text gives an empty list.
  static IntVectorList parse(std::string_view text, std::string_view separator);

  IntVectorList copy() const;
  bool contains(int32_t value) const;
  // A new list holding the values in ascending order (this list is unchanged).
  IntVectorList sort() const;
  // The in-place sort of every list stays reachable beside the copying one.
  void sort(const Less& less) override { VectorList<int32_t>::sort(less); }
  IntVectorList uniqueSorted() const;
  std::string toString(std::string_view separator) const;

 private:
  explicit IntVectorList(VectorList<int32_t>&& list) : VectorList<int32_t>(std::move(list)) {}
  explicit IntVectorList(std::unique_ptr<Vector<int32_t>> vector) : VectorList<int32_t>(std::move(vector)) {}
};

}  // namespace stelmar
