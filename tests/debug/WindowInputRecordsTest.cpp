/*
 * Checks that the input records return their constructor values unswapped, negative coordinates
 * included, and that a record can be owned and deleted through its base class.
 */
#include "debug/WindowInputRecords.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/Exception.h"

namespace stelmar {
namespace {

TEST(WindowInputRecordsTest, RecordsKeepTheirValuesInFieldOrder) {
  const PointerInputRecord pointer(-3, 7);
  EXPECT_EQ(pointer.position(), std::make_pair(-3, 7));
  const PointerButtonInputRecord button(10, 20, 2);
  EXPECT_EQ(button.position(), std::make_pair(10, 20));
  EXPECT_EQ(button.flag(), 2);
  const FourValueInputRecord four(1, 2, 3, 4);
  EXPECT_EQ(four.value(0), 1);
  EXPECT_EQ(four.value(3), 4);
  // Valid indices are 0 to 3, so both neighbours of that range must raise.
  EXPECT_THROW(four.value(4), Exception);
  EXPECT_THROW(four.value(-1), Exception);
  // Records are released through the base kind.
  std::unique_ptr<WindowInputRecord> record = std::make_unique<PointerButtonInputRecord>(1, 2, 1);
  // A button record is also a positioned record, which the cast confirms at run time.
  EXPECT_NE(dynamic_cast<PositionedInputRecord*>(record.get()), nullptr);
}

}  // namespace
}  // namespace stelmar
