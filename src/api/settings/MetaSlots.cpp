/*
 * Lists the meta slot indices in ascending order; a count of 3 gives 0, 1, 2.
 */
#include "api/settings/MetaSlots.h"

#include <cstddef>

namespace stelmar {

std::vector<int32_t> MetaSlots::all() {
  std::vector<int32_t> slots(static_cast<size_t>(count()));
  for (int32_t i = 0; i < count(); ++i) {
    slots[static_cast<size_t>(i)] = i;
  }
  return slots;
}

}  // namespace stelmar
