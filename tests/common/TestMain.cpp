// Test entry point: loads the library's modules that this program links, the way the
// shared library's initialiser does, and runs their cleanups at exit so leak checks see
// a clean process.
#include <gtest/gtest.h>

#include "ModuleList.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  stelmar::loadLibraryModules();
  const int rc = RUN_ALL_TESTS();
  stelmar::unloadLibraryModules();
  return rc;
}
