#include "camera/LookupTable.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/Debug.h"

namespace stelmar {

LookupTable::LookupTable(std::vector<float> keys, std::vector<float> values)
    : keys_(std::move(keys)), values_(std::move(values)) {
  Debug::errorIf(keys_.empty() || values_.empty(), "LookupTable: a table needs at least one key and one value");
  for (size_t i = 1; i < keys_.size(); ++i) {
    Debug::errorIf(!(keys_[i] > keys_[i - 1]), "LookupTable: keys must rise strictly");
  }
}

float LookupTable::index(float key) const {
  // NaN is not greater than the first key, so it lands on position 0.
  if (!(key > keys_.front())) return 0.0f;
  const size_t count = keys_.size();
  if (key >= keys_.back()) return static_cast<float>(count - 1);
  if (count == 2) return (key - keys_[0]) / (keys_[1] - keys_[0]);
  size_t i = 2;
  while (keys_[i] < key) ++i;  // stops at the last key at the latest, which is > key
  return static_cast<float>(i - 1) + (key - keys_[i - 1]) / (keys_[i] - keys_[i - 1]);
}

float LookupTable::value(float position) const {
  const int64_t last = static_cast<int64_t>(values_.size()) - 1;
  // Every position below -1 or above the count reads the same entries as those limits,
  // so clamping first keeps the result and makes the truncation defined (NaN reads the
  // first entry).
  float f = position == position ? std::clamp(position, -1.0f, static_cast<float>(last + 1)) : 0.0f;
  const int64_t i = static_cast<int64_t>(f);
  const float a = values_[static_cast<size_t>(std::clamp<int64_t>(i, 0, last))];
  const float b = values_[static_cast<size_t>(std::clamp<int64_t>(i + 1, 0, last))];
  return a + (b - a) * std::clamp(f - static_cast<float>(i), 0.0f, 1.0f);
}

float LookupTable::ratio(float a, float b) const { return value(index(b)) / value(index(a)); }

}  // namespace stelmar
