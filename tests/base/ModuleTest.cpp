#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/CleanupRegistry.h"
#include "base/Module.h"

namespace stelmar {
namespace {

// A diamond of modules: root imports left and right, both import shared. Each load
// step records its letter and registers a cleanup that records it in lower case.
std::string gLoads;
std::string gCleanups;

void recordCleanup(void* context) { gCleanups += *static_cast<char*>(context); }

void loadStep(char letter, int32_t cleanupPriority) {
  gLoads += letter;
  char* context = static_cast<char*>(std::malloc(1));
  *context = static_cast<char>(letter - 'A' + 'a');
  CleanupRegistry::registerClosure(Closure<>{&recordCleanup, context, Owner::Receiver}, cleanupPriority);
}

Module& sharedModule() {
  static Module module("shared", {}, [] { loadStep('S', 10); });
  return module;
}
Module& leftModule() {
  static Module module("left", {&sharedModule}, [] { loadStep('L', 0); });
  return module;
}
Module& rightModule() {
  static Module module("right", {&sharedModule}, [] { loadStep('R', 9); });
  return module;
}
Module& rootModule() {
  static Module module("root", {&leftModule, &rightModule}, [] { loadStep('T', 0); });
  return module;
}

// The library's unload: every module's unload, then the registry; run in a child
// process since the registry runs once.
TEST(ModuleDeathTest, LoadOnceInImportOrderThenUnloadAndCleanUpByPriority) {
  EXPECT_EXIT(
      {
        rootModule().load();
        rootModule().load();
        leftModule().load();
        const bool loaded = rootModule().loaded() && sharedModule().loaded();
        rootModule().unload();
        const bool unloaded = !rootModule().loaded() && !leftModule().loaded() && !sharedModule().loaded();
        CleanupRegistry::runAtExit();
        const bool ok = gLoads == "SLRT" && loaded && unloaded && gCleanups == "tlrs";
        if (!ok) std::fprintf(stderr, "loads %s cleanups %s\n", gLoads.c_str(), gCleanups.c_str());
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(ModuleTest, UnloadClearsTheFlagsSoALaterLoadRunsTheStepsAgain) {
  int steps = 0;
  static int* counter = nullptr;
  counter = &steps;
  static Module module("counted", {}, [] { ++*counter; });
  module.load();
  module.unload();
  module.unload();
  module.load();
  EXPECT_EQ(steps, 2);
  EXPECT_TRUE(module.loaded());
  EXPECT_STREQ(module.name(), "counted");
}

}  // namespace
}  // namespace stelmar
