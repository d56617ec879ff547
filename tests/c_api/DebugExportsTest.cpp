#include <gtest/gtest.h>

#include <cstdint>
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

// A line that the library prints reaches the host's function as a C text with a NULL
// second argument, passes the level filter the host set, and stops reaching it once the
// host takes the callback back. The line comes from a failing image save (the path
// lies under a file, so no directory can be made for it).
TEST(DebugExports, PrintedLinesReachTheHostCallback) {
  const int saved = stelmar_debug_get_level();
  uint8_t luma[4 * 2] = {};
  uint8_t chroma[4] = {};
  stelmar_image* image = stelmar_raster_yuv_420_semiplanar_new(4, 2, 4, luma, chroma);
  ASSERT_NE(image, nullptr);
  const char* path = "/dev/null/stelmar/unwritable.png";

  gLines.clear();
  stelmar_debug_register_callback(&record);
  stelmar_debug_set_level(4);
  stelmar_image_save(image, path);
  ASSERT_EQ(gLines.size(), 1u);
  EXPECT_NE(gLines[0].find(path), std::string::npos) << gLines[0];

  stelmar_debug_set_level(5);  // the warning is printed at level 4: dropped
  stelmar_image_save(image, path);
  EXPECT_EQ(gLines.size(), 1u);

  stelmar_debug_set_level(4);
  stelmar_debug_register_callback(nullptr);
  testing::internal::CaptureStdout();
  stelmar_image_save(image, path);
  EXPECT_NE(testing::internal::GetCapturedStdout().find(path), std::string::npos);
  EXPECT_EQ(gLines.size(), 1u);

  stelmar_image_free(image);
  stelmar_debug_set_level(saved);
}

}  // namespace
