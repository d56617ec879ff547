/*
 * Compares the version text exactly, so a version change must update both strings.
 */
#include <gtest/gtest.h>

#include "base/Version.h"

namespace stelmar {
namespace {

TEST(VersionText, ShortAndNamedForms) {
  EXPECT_EQ(Version::toString(false), "2.28.2");
  EXPECT_EQ(Version::toString(true), "2.28.2 default");
}

}  // namespace
}  // namespace stelmar
