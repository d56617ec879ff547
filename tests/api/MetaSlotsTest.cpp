/*
 * Checks the table of default metadata values that MetaSlots creates. The two camera-warp slots
 * are filled by a factory function the caller passes in, the orientation slot starts with scale 1
 * and the remaining slots are empty. A table that is too small, or a warp slot without a factory,
 * must raise.
 */
#include "api/settings/MetaSlots.h"

#include <gtest/gtest.h>

#include "base/Exception.h"
#include "geometry/FloatSimilarityTransform3D.h"
#include "graph/Meta.h"
#include "graph/MetaValue.h"

namespace stelmar {
namespace {

struct FakeCameraWarp : MetaValue {};

MetaValue* newFakeCameraWarp() { return new FakeCameraWarp(); }

TEST(MetaSlotsTest, NewTableHoldsTheDefaultsOfEverySlot) {
  Meta* meta = MetaSlots::createMeta(32, &newFakeCameraWarp);
  Ref<Meta> hold = Ref<Meta>::share(meta);
  EXPECT_EQ(meta->count(), 32);
  EXPECT_FALSE(meta->isWritable());
  MetaValue* sensorWarp = meta->get(MetaSlots::sensorCameraWarp);
  MetaValue* lensWarp = meta->get(MetaSlots::lensCameraWarp);
  EXPECT_NE(dynamic_cast<FakeCameraWarp*>(sensorWarp), nullptr);
  EXPECT_NE(dynamic_cast<FakeCameraWarp*>(lensWarp), nullptr);
  // The factory runs once for each warp slot, so the two slots never share an object.
  EXPECT_NE(sensorWarp, lensWarp);
  // The fallback has scale 0, so reading 1 proves the value came from the table.
  const auto orientation = meta_access::read<FloatSimilarityTransform3D>(
      meta->get(MetaSlots::orientation), MetaSlots::orientation, FloatSimilarityTransform3D::createScaling(0.0f));
  EXPECT_FLOAT_EQ(orientation.scaling, 1.0f);
  for (int32_t slot = 0; slot < 32; ++slot) {
    if (slot == 11 || slot == 12 || slot == 13) continue;
    EXPECT_EQ(meta->get(slot), nullptr) << slot;
  }
  // The table never frees its entries; here nobody else owns them.
  for (int32_t slot : {11, 12, 13}) delete meta->get(slot);
}

TEST(MetaSlotsTest, TableMustHoldEverySlot) {
  EXPECT_THROW(MetaSlots::createMeta(23, &newFakeCameraWarp), Exception);
  EXPECT_THROW(MetaSlots::defaultValue(MetaSlots::lensCameraWarp, nullptr), Exception);
  // A missing factory matters only to slots that need it.
  EXPECT_EQ(MetaSlots::defaultValue(MetaSlots::pyramidImage, nullptr), nullptr);
}

}  // namespace
}  // namespace stelmar
