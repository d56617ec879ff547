#pragma once

#include <cstdint>
#include <vector>

namespace stelmar {

// Maps an 8-bit image brightness (the keys) to a relative amount of light (the values),
// so that a light amount can be scaled by the ratio between two brightnesses. The
// per-device tables build one from their own arrays.
class LookupTable {
 public:
  // Both arrays need at least one entry and the keys must rise strictly: positions are
  // found by dividing by the step between neighbouring keys.
  LookupTable(std::vector<float> keys, std::vector<float> values);
  LookupTable(const LookupTable&) = delete;
  LookupTable& operator=(const LookupTable&) = delete;
  virtual ~LookupTable() = default;

  virtual float minKey() const { return keys_.front(); }
  virtual float maxKey() const { return keys_.back(); }

  uint32_t keyCount() const { return static_cast<uint32_t>(keys_.size()); }
  uint32_t valueCount() const { return static_cast<uint32_t>(values_.size()); }
  const std::vector<float>& keys() const { return keys_; }
  const std::vector<float>& values() const { return values_; }

  // Fractional position of the key among the keys, within [0, keyCount - 1] for keys
  // past either end. A key between the first two keys is placed on the segment of the
  // second and third keys extended backwards, as the tables were measured that way.
  float index(float key) const;
  // Linear interpolation at a fractional position; positions past either end repeat the
  // end value.
  float value(float position) const;
  // value(index(b)) / value(index(a)).
  float ratio(float a, float b) const;

 private:
  std::vector<float> keys_;
  std::vector<float> values_;
};

}  // namespace stelmar
