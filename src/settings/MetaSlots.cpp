/*
 * Builds the Meta table a new frame starts with: createMeta checks the size, then fills the slots
 * from defaultValue.
 */
#include "settings/MetaSlots.h"

#include <cstddef>

#include "base/Debug.h"
#include "base/Format.h"
#include "geometry/FloatSimilarityTransform3D.h"
#include "graph/Meta.h"
#include "graph/MetaValue.h"

namespace stelmar {

std::vector<int32_t> MetaSlots::all() {
  std::vector<int32_t> slots(static_cast<size_t>(count()));
  for (int32_t i = 0; i < count(); ++i) {
    slots[static_cast<size_t>(i)] = i;
  }
  return slots;
}

MetaValue* MetaSlots::defaultValue(int32_t slot, CameraWarpFactory newIdentityCameraWarp) {
  switch (slot) {
    case sensorCameraWarp:
    case lensCameraWarp:
      // Checked only for the two camera slots; the other slots never need a factory.
      if (newIdentityCameraWarp == nullptr) {
        Debug::error("MetaSlots defaultValue: no camera model factory");
      }
      // Called per slot, so the sensor and lens slots get a separate result each.
      return newIdentityCameraWarp();
    case orientation:
      return new MetaBox<FloatSimilarityTransform3D>(FloatSimilarityTransform3D::createScaling(1.0f));
    default:
      return nullptr;
  }
}

Meta* MetaSlots::createMeta(int32_t size, CameraWarpFactory newIdentityCameraWarp) {
  // A larger table is accepted, and its entries from 24 up are not set here.
  if (size < count()) {
    Debug::error(format("MetaSlots createMeta: a table of %d entries cannot hold %d slots", size, count()));
  }
  Meta* meta = Meta::create(size);
  // The table is opened only for the fill and closed before it is handed out.
  meta->setWritable();
  for (int32_t slot : all()) {
    meta->set(slot, defaultValue(slot, newIdentityCameraWarp));
  }
  meta->clearWritable();
  return meta;
}

}  // namespace stelmar
