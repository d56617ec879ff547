#include <dlfcn.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <string>

#include "TempDir.h"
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

// A private copy of the library file: dlopen of the linked path would return the
// instance this test already uses, whose load ran before main and whose unload runs
// only at exit.
class FreshLibrary {
 public:
  FreshLibrary() {
    if (!dir_.ok()) return;
    path_ = dir_.file("libstelmar-copy.so");
    std::ifstream in(STELMAR_LIBRARY_PATH, std::ios::binary);
    std::ofstream out(path_, std::ios::binary);
    out << in.rdbuf();
  }
  const char* path() const { return path_.c_str(); }

 private:
  stelmar::TempDir dir_;
  std::string path_;
};

template <typename F>
F symbol(void* handle, const char* name) {
  return reinterpret_cast<F>(dlvsym(handle, name, "LIBSTELMAR"));
}

std::atomic<int> gCopyCalls{0};
void copyPrinter(const char*, void*) { ++gCopyCalls; }

// Load builds the library's state (the logging level 1 that the logging module's load
// sets, whatever the other instance holds); unload runs the cleanups, which release the
// host's print callback (under ASan a record left unreleased shows as a leak once the
// copy is unmapped). Two rounds show that each load starts afresh.
TEST(Version, LoadsAndUnloadsAPrivateCopyThroughTheDynamicLoader) {
  FreshLibrary copy;
  stelmar_debug_set_level(4);
  for (int round = 0; round < 2; ++round) {
    void* handle = dlopen(copy.path(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto name = symbol<const char* (*)()>(handle, "stelmar_get_version_name");
    auto version = symbol<void (*)(int32_t*, int32_t*, int32_t*)>(handle, "stelmar_get_version");
    auto getLevel = symbol<int (*)()>(handle, "stelmar_debug_get_level");
    auto setLevel = symbol<void (*)(int)>(handle, "stelmar_debug_set_level");
    auto registerCallback = symbol<void (*)(stelmar_debug_callback)>(handle, "stelmar_debug_register_callback");
    ASSERT_TRUE(name && version && getLevel && setLevel && registerCallback);
    EXPECT_NE(reinterpret_cast<void*>(name), reinterpret_cast<void*>(&stelmar_get_version_name));

    EXPECT_STREQ(name(), "default");
    int32_t minor = 0;
    version(nullptr, &minor, nullptr);
    EXPECT_EQ(minor, 28);
    EXPECT_EQ(getLevel(), 1);
    setLevel(5);
    registerCallback(&copyPrinter);
    EXPECT_EQ(stelmar_debug_get_level(), 4);
    EXPECT_EQ(dlclose(handle), 0);
  }
  EXPECT_EQ(gCopyCalls.load(), 0);
  stelmar_debug_set_level(2);
}
