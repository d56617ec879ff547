#include "base/FloatTuple.h"

#include "base/Debug.h"

namespace stelmar {

float FloatTuple2::get(uint32_t index) const {
  switch (index) {
    case 0: return x;
    case 1: return y;
    default: Debug::error("Index out of bounds in FloatTuple2");
  }
}

float FloatTuple3::get(uint32_t index) const {
  switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    default: Debug::error("Index out of bounds in FloatTuple3");
  }
}

float FloatTuple4::get(uint32_t index) const {
  switch (index) {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    case 3: return w;
    default: Debug::error("Index out of bounds in FloatTuple4");
  }
}

}  // namespace stelmar
