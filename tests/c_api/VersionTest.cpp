#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>

#include "stelmar.h"

TEST(Version, WritesOnlyTheGivenPointers) {
  struct Case {
    bool major, minor, patch;
  };
  const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}, {false, false, true}};
  for (const Case& c : cases) {
    int32_t major = -1, minor = -1, patch = -1;
    stelmar_get_version(c.major ? &major : nullptr, c.minor ? &minor : nullptr, c.patch ? &patch : nullptr);
    EXPECT_EQ(major, c.major ? 2 : -1);
    EXPECT_EQ(minor, c.minor ? 28 : -1);
    EXPECT_EQ(patch, c.patch ? 2 : -1);
  }
  stelmar_get_version(nullptr, nullptr, nullptr);  // must not crash
}

TEST(Version, NameIsDefault) { EXPECT_STREQ(stelmar_get_version_name(), "default"); }

TEST(Version, LoadsAndUnloadsThroughTheDynamicLoader) {
  // A second, private copy of the library: load runs every module, unload runs the
  // cleanups; doing it twice shows the state starts afresh each time.
  for (int round = 0; round < 2; ++round) {
    void* handle = dlopen(STELMAR_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    using VersionName = const char* (*)();
    auto name = reinterpret_cast<VersionName>(dlvsym(handle, "stelmar_get_version_name", "LIBSTELMAR"));
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name(), "default");
    EXPECT_EQ(dlclose(handle), 0);
  }
}
