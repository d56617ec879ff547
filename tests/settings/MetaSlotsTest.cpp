/*
 * Checks how a new value table is filled with defaults by slot number. The tests create it with a
 * factory for camera warps, inspect the three slots that start with a value and confirm that the
 * others are null. The table is reference counted but doesn't free its entries, so a test that
 * builds one deletes those three itself.
 */
#include "settings/MetaSlots.h"

#include <gtest/gtest.h>

#include "base/Exception.h"
#include "base/RefCounted.h"
#include "camera/CameraWarp.h"
#include "geometry/FloatSimilarityTransform3D.h"
#include "graph/Meta.h"
#include "graph/MetaValue.h"

namespace stelmar {
namespace {

// A distinct type that dynamic_cast can recognise, which proves that the entries came from the
// factory passed in.
struct FakeCameraWarp : MetaValue {};

MetaValue* newFakeCameraWarp() { return new FakeCameraWarp(); }

TEST(MetaSlotsTest, NewTableHoldsTheDefaultsOfEverySlot) {
  // The table may be larger than the 24 slots in use; the spare ones stay null.
  Meta* meta = MetaSlots::createMeta(32, &newFakeCameraWarp);
  Ref<Meta> hold = Ref<Meta>::share(meta);
  EXPECT_EQ(meta->count(), 32);
  EXPECT_FALSE(meta->isWritable());
  MetaValue* sensorWarp = meta->get(MetaSlots::sensorCameraWarp);
  MetaValue* lensWarp = meta->get(MetaSlots::lensCameraWarp);
  EXPECT_NE(dynamic_cast<FakeCameraWarp*>(sensorWarp), nullptr);
  EXPECT_NE(dynamic_cast<FakeCameraWarp*>(lensWarp), nullptr);
  // The factory has to run once per slot. One object shared by both would be deleted twice below.
  EXPECT_NE(sensorWarp, lensWarp);
  // The fallback has a scaling of 0, so reading 1 proves that the value came from the slot.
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
  // One entry short of the 24 slots.
  EXPECT_THROW(MetaSlots::createMeta(23, &newFakeCameraWarp), Exception);
  // A camera warp slot can't be filled without a factory, while the image slot has no default and
  // accepts a null one.
  EXPECT_THROW(MetaSlots::defaultValue(MetaSlots::lensCameraWarp, nullptr), Exception);
  EXPECT_EQ(MetaSlots::defaultValue(MetaSlots::pyramidImage, nullptr), nullptr);
}

TEST(MetaSlotsTest, IdentityCameraModelsFillTheCameraModelSlots) {
  Meta* meta = MetaSlots::createMeta(MetaSlots::count(), &newIdentityCameraWarp);
  Ref<Meta> hold = Ref<Meta>::share(meta);
  const auto* sensorWarp = dynamic_cast<CameraWarp*>(meta->get(MetaSlots::sensorCameraWarp));
  const auto* lensWarp = dynamic_cast<CameraWarp*>(meta->get(MetaSlots::lensCameraWarp));
  ASSERT_NE(sensorWarp, nullptr);
  ASSERT_NE(lensWarp, nullptr);
  EXPECT_NE(sensorWarp, lensWarp);
  EXPECT_FLOAT_EQ(lensWarp->getScaling(), 1.0f);
  EXPECT_FALSE(LensCorrection::isActive(lensWarp->getLensCorrection()));
  const FloatPoint2D mapped = sensorWarp->mapPoint({7.0f, -9.0f}, 1000.0f);
  EXPECT_NEAR(mapped.x, 7.0f, 1e-4f);
  EXPECT_NEAR(mapped.y, -9.0f, 1e-4f);
  // The table never frees its entries; here nobody else owns them.
  for (int32_t slot : {MetaSlots::sensorCameraWarp, MetaSlots::orientation, MetaSlots::lensCameraWarp}) {
    delete meta->get(slot);
  }
}

}  // namespace
}  // namespace stelmar
