#include "base/VectorList.h"

#include "base/Debug.h"
#include "base/Format.h"

namespace stelmar {

void raiseCapacityOverflow(int64_t requested) {
  Debug::error(format("Vector: capacity %lld exceeds the largest list", static_cast<long long>(requested)));
}

void raiseListIndex(const char* operation, int32_t index, int32_t count) {
  Debug::error(format("VectorList::%s: index %d outside [0, %d)", operation, index, count));
}

void raiseListRange(const char* operation, int32_t start, int32_t end, int32_t count) {
  Debug::error(format("VectorList::%s: range %d to %d outside [0, %d]", operation, start, end, count));
}

}  // namespace stelmar
