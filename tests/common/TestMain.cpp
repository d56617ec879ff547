// Test entry point: loads the modules of the folder under test the way the shared
// library's initialiser does, and runs their cleanups at exit so leak checks see a
// clean process.
#include <gtest/gtest.h>

#include "base/CleanupRegistry.h"
#include "base/Module.h"

namespace stelmar {
Module& STELMAR_TEST_MODULE();
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  stelmar::STELMAR_TEST_MODULE().load();
  const int rc = RUN_ALL_TESTS();
  stelmar::STELMAR_TEST_MODULE().unload();
  stelmar::CleanupRegistry::runAtExit();
  return rc;
}
