#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stelmar.h"

namespace {

std::vector<std::string> gLines;

void record(const char* message, void* second) {
  gLines.emplace_back(message);
  EXPECT_EQ(second, nullptr);
}

TEST(DebugExports, LevelBelowTwoBecomesTwo) {
  const int saved = stelmar_debug_get_level();
  struct Case {
    int set, stored;
  };
  for (const Case& c : {Case{0, 2}, Case{1, 2}, Case{-4, 2}, Case{2, 2}, Case{5, 5}, Case{7, 7}}) {
    stelmar_debug_set_level(c.set);
    EXPECT_EQ(stelmar_debug_get_level(), c.stored) << c.set;
  }
  stelmar_debug_set_level(saved);
}

TEST(DebugExports, CallbacksCanBeReplacedAndRemoved) {
  // No export of this family prints, so this shows the record handling: each
  // replacement frees the previous callback's record (ASan reports a leak otherwise),
  // and NULL goes back to the standard-output printer without calling the old one.
  gLines.clear();
  stelmar_debug_register_callback(&record);
  stelmar_debug_register_callback(&record);
  stelmar_debug_register_callback(nullptr);
  stelmar_debug_set_level(2);
  EXPECT_TRUE(gLines.empty());
}

}  // namespace
