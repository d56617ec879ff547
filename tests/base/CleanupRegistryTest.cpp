// The registry is process-wide and runs once, so each case runs it in a child process
// (a death test) and reports through its exit code.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/CleanupRegistry.h"
#include "base/Debug.h"
#include "base/Exception.h"

namespace stelmar {
namespace {

std::string gCalls;

// Each closure's context is a malloc'd letter; ASan checks that it is freed once.
void recordLetter(void* context) { gCalls += *static_cast<char*>(context); }

Closure<> letterClosure(char letter) {
  char* context = static_cast<char*>(std::malloc(1));
  *context = letter;
  return Closure<>{&recordLetter, context, Owner::Receiver};
}

[[noreturn]] void exitWith(bool ok, const std::string& detail) {
  if (!ok) std::fprintf(stderr, "got %s\n", detail.c_str());
  std::exit(ok ? 0 : 1);
}

TEST(CleanupRegistryDeathTest, RunsLowerPrioritiesFirstAndTheLastRegisteredFirst) {
  EXPECT_EXIT(
      {
        CleanupRegistry::registerClosure(letterClosure('E'), 10);
        CleanupRegistry::registerClosure(letterClosure('A'), 0);
        CleanupRegistry::registerClosure(letterClosure('B'), 0);
        CleanupRegistry::registerClosure(letterClosure('D'), 9);
        CleanupRegistry::registerClosure(letterClosure('C'), 0);
        CleanupRegistry::registerClosure(letterClosure('F'), INT32_MAX);  // runs last, and the run ends
        CleanupRegistry::registerClosure(Closure<>{&recordLetter, nullptr, Owner::Receiver}, -1);  // never runs
        CleanupRegistry::run();
        exitWith(gCalls == "CBADEF" && CleanupRegistry::empty(), gCalls);
      },
      ::testing::ExitedWithCode(0), "");
}

void recordNullContext(void* context) { gCalls += context == nullptr ? 'n' : '?'; }
void raise(void*) { Debug::error("cleanup failed"); }
void registerLate(void*) { CleanupRegistry::registerClosure(letterClosure('L'), 7); }

TEST(CleanupRegistryDeathTest, ContextsNullAndForeignAreNotFreed) {
  static char staticContext = 'S';
  EXPECT_EXIT(
      {
        CleanupRegistry::run();  // the modules' own cleanups
        CleanupRegistry::run();  // nothing registered any more: nothing happens
        CleanupRegistry::registerClosure(Closure<>{&recordNullContext, nullptr, Owner::Receiver}, 0);
        CleanupRegistry::registerClosure(Closure<>{&recordLetter, &staticContext, Owner::Static}, 1);
        CleanupRegistry::registerClosure(Closure<>{nullptr, std::malloc(4), Owner::Receiver}, 2);
        CleanupRegistry::run();
        exitWith(gCalls == "nS", gCalls);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(CleanupRegistryDeathTest, ARunAfterARunStartsNewLists) {
  EXPECT_EXIT(
      {
        CleanupRegistry::run();
        CleanupRegistry::registerClosure(letterClosure('A'), 0);
        CleanupRegistry::run();
        CleanupRegistry::registerClosure(letterClosure('B'), 0);
        CleanupRegistry::run();
        exitWith(gCalls == "AB" && CleanupRegistry::empty(), gCalls);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(CleanupRegistryDeathTest, ARaisingClosureDoesNotStopTheOthers) {
  EXPECT_EXIT(
      {
        CleanupRegistry::registerClosure(letterClosure('A'), 0);
        CleanupRegistry::registerClosure(Closure<>{&raise, nullptr, Owner::Receiver}, 0);
        CleanupRegistry::registerClosure(letterClosure('B'), 9);
        CleanupRegistry::run();
        exitWith(gCalls == "AB", gCalls);
      },
      ::testing::ExitedWithCode(0), "");
}

// A closure registered while the registry runs is run when its priority is still to come.
TEST(CleanupRegistryDeathTest, RegisteringDuringTheRunAtAHigherPriority) {
  EXPECT_EXIT(
      {
        CleanupRegistry::registerClosure(Closure<>{&registerLate, nullptr, Owner::Receiver}, 0);
        CleanupRegistry::registerClosure(letterClosure('Z'), 9);
        CleanupRegistry::run();
        exitWith(gCalls == "LZ", gCalls);
      },
      ::testing::ExitedWithCode(0), "");
}

int gHostCalls = 0;
// Reads its context on every call, so a freed context shows as a use after free.
void hostPrinter(const char*, void* context) { gHostCalls += *static_cast<int*>(context); }
void printLate(void*) { Debug::print("printed by a late cleanup", 5); }

// The logging cleanup frees the print callback's context; cleanups that run after it
// and print must reach the standard-output printer, not the freed context.
TEST(CleanupRegistryDeathTest, PrintsAfterTheLoggingCleanupGoToStandardOutput) {
  EXPECT_EXIT(
      {
        int* context = static_cast<int*>(std::malloc(sizeof(int)));
        *context = 1;
        Debug::registerCallback(&hostPrinter, context, Owner::Receiver);
        Debug::print("to the host", 5);
        CleanupRegistry::registerClosure(Closure<>{&printLate, nullptr, Owner::Receiver}, 9);
        CleanupRegistry::registerClosure(Closure<>{&printLate, nullptr, Owner::Receiver}, 10);
        testing::internal::CaptureStdout();
        CleanupRegistry::run();
        const std::string out = testing::internal::GetCapturedStdout();
        exitWith(gHostCalls == 1 && out == "printed by a late cleanup\nprinted by a late cleanup\n",
                 std::to_string(gHostCalls) + " " + out);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace stelmar
