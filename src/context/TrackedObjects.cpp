/*
 * Answers queries on tracked objects and automatic-zoom boxes, with -1, the empty box or false
 * where nothing matches. The id queries on tracked objects share one linear search.
 */
#include "context/TrackedObjects.h"

#include "settings/FeatureSettings.h"
#include "base/Debug.h"

namespace stelmar {

int32_t TrackedObjectsResult::idAt(int32_t index) const {
  // The range is tested before the cast, which would turn a negative index into a huge one.
  return index >= 0 && index < count() ? objects_[static_cast<size_t>(index)].id : -1;
}

const TrackedObject* TrackedObjectsResult::find(int32_t id) const {
  // With duplicate ids the first one added wins. The pointer leads into the vector, so a later add
  // can invalidate it.
  for (const TrackedObject& object : objects_) {
    if (object.id == id) return &object;
  }
  return nullptr;
}

FloatBox2D TrackedObjectsResult::boxOf(int32_t id) const {
  const TrackedObject* object = find(id);
  return object != nullptr ? object->box : FloatBox2D::empty();
}

bool TrackedObjectsResult::isSelected(int32_t id) const {
  const TrackedObject* object = find(id);
  return object != nullptr && object->selected;
}

int32_t AutoZoomResult::idAt(int32_t index) const {
  return index >= 0 && index < count() ? ids_[static_cast<size_t>(index)] : -1;
}

FloatBox2D AutoZoomResult::getBounds(int32_t view, int32_t type) const {
  // Arguments are checked although valid ones all give the empty box: view 3 raises, view 2 does
  // not.
  if (view < 0 || view > 2) {
    Debug::error("Unrecognized AutoZoomBoundsView when getting AutoZoom bounds");
  }
  if (type < 0 || type > 2) {
    Debug::error("Unrecognized AutoZoomBoundsType when getting AutoZoom bounds");
  }
  AutoZoomSettings::emptyHook();
  return FloatBox2D::empty();
}

FloatBox2D AutoZoomResult::getObjectBounds(int32_t, int32_t state) const {
  if (state < 0 || state > 2) {
    Debug::error("Unrecognized AutoZoomBoundsState when getting AutoZoom object bounds");
  }
  return FloatBox2D::empty();
}

bool AutoZoomResult::isSelected(int32_t) const { return false; }

}  // namespace stelmar
