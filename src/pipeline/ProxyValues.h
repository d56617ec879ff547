#pragma once

#include <cstdint>
#include <vector>

#include "geometry/Box2D.h"
#include "pipeline/AutoZoomValues.h"

namespace stelmar {

// The value kinds a proxy source records in the slots it shares. The nodes that would
// fill these slots (tracker, auto zoom) are never built, so only the proxy and its tests
// produce them; each is stored boxed (MetaBox) in its slot.

// Slot MetaSlots::trackedObjects.
using TrackedObjectList = std::vector<ClonedMetaValue>;
// Slot MetaSlots::proxyCarriedList.
using ProxyCarriedList = std::vector<int32_t>;
// Slot MetaSlots::focusObject: the object the focus follows.
struct FocusObjectInfo {
  int32_t id = 0;
  FloatBox2D box{};
};

}  // namespace stelmar
