/*
 * Stores pieces separately and copies them into one string only on join, with both index checks
 * raising an error before the vector is touched.
 */
#include "base/StringBuilder.h"

#include "base/Debug.h"
#include "base/Format.h"

namespace stelmar {

StringBuilder::StringBuilder(int32_t capacity) { parts_.reserve(capacity > 0 ? static_cast<size_t>(capacity) : 1); }

void StringBuilder::insert(int32_t index, std::string piece) {
  // An index equal to the count is valid and appends.
  if (index < 0 || index > count()) {
    Debug::error(format("StringBuilder: insert index %d outside 0..%d", index, count()));
  }
  parts_.insert(parts_.begin() + index, std::move(piece));
}

const std::string& StringBuilder::piece(int32_t index) const {
  if (index < 0 || index >= count()) {
    Debug::error(format("StringBuilder: piece index %d outside 0..%d", index, count() - 1));
  }
  return parts_[static_cast<size_t>(index)];
}

std::string StringBuilder::join(std::string_view separator) const {
  // The empty case is split off because size() - 1 would wrap around. "a" and "bc" joined by ", "
  // reserve 2 * 1 + 3 = 5 characters.
  size_t length = parts_.empty() ? 0 : separator.size() * (parts_.size() - 1);
  for (const std::string& p : parts_) length += p.size();
  std::string out;
  out.reserve(length);
  for (size_t i = 0; i < parts_.size(); ++i) {
    if (i > 0) out += separator;
    out += parts_[i];
  }
  return out;
}

}  // namespace stelmar
