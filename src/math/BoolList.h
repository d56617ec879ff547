#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/VectorList.h"
#include "math/FloatVectorList.h"

namespace stelmar {

// A list of flags with counting, logical combination and one-dimensional morphology.
class BoolVectorList : public VectorList<bool> {
 public:
  using VectorList<bool>::count;

  BoolVectorList() = default;
  explicit BoolVectorList(int32_t capacity) : VectorList<bool>(capacity, true) {}
  BoolVectorList(BoolVectorList&&) = default;
  BoolVectorList& operator=(BoolVectorList&&) = default;
  ~BoolVectorList() override;

  // A sharing list only forgets its elements: they belong to the other list.
  void clear() override;

  static BoolVectorList create() { return BoolVectorList(); }
  static BoolVectorList createWithCapacity(int32_t capacity) { return BoolVectorList(capacity); }
  // A list over the other list's storage and count, so both see the same elements. It
  // does not own the storage and cannot grow it: adding beyond the other list's
  // capacity raises. The other list must outlive it and must not grow meanwhile.
  static BoolVectorList createSharing(BoolVectorList& other);
  static BoolVectorList of(std::initializer_list<bool> values);

  BoolVectorList reversed() const;
  // Number of elements equal to the value.
  int32_t count(bool value) const;
  // Element i is true when every / any flag of the window clamp(i - k) to clamp(i + k)
  // is true, k = round((size - 1) / 2); the window shrinks at the ends.
  BoolVectorList erode(int32_t size) const;
  BoolVectorList dilate(int32_t size) const;
  BoolVectorList opening(int32_t size) const { return erode(size).dilate(size); }
  BoolVectorList closing(int32_t size) const { return dilate(size).erode(size); }
  // `and` and `or` of the other list over the shorter of the two.
  BoolVectorList logicalAnd(const BoolVectorList& other) const;
  BoolVectorList logicalOr(const BoolVectorList& other) const;
  FloatVectorList toFloat(float falseValue, float trueValue) const;
  std::string toString(std::string_view separator) const;

 private:
  explicit BoolVectorList(VectorList<bool>&& list) : VectorList<bool>(std::move(list)) {}
  explicit BoolVectorList(std::unique_ptr<Vector<bool>> vector) : VectorList<bool>(std::move(vector)) {}
  template <bool kAll>
  BoolVectorList morphology(int32_t size) const;
};

}  // namespace stelmar
