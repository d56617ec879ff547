/*
 * Checks the debug facility's level filter, its raising errors and the handover of print callbacks
 * and their contexts. The fixture installs a callback that appends each message to a vector, so
 * tests compare the lines that came through. The level and callback are process-wide, so the
 * fixture restores the first and releases the second after each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/CleanupRegistry.h"
#include "base/Debug.h"
#include "base/Exception.h"

namespace stelmar {
namespace {

// The callback is a plain function and gets a null context here, so it finds the running fixture's
// vector through this pointer.
std::vector<std::string>* gLines = nullptr;

void recordLine(const char* message, void*) { gLines->push_back(message); }

class DebugTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the callback is registered, since recordLine dereferences it on every message.
    gLines = &lines_;
    Debug::registerCallback(&recordLine, nullptr, Owner::Receiver);
    savedLevel_ = Debug::getLevel();
  }
  void TearDown() override {
    Debug::setLevel(savedLevel_);
    // Released before gLines is cleared, so no later print can reach recordLine with a null
    // vector.
    Debug::releaseCallback();
    gLines = nullptr;
  }
  std::vector<std::string> lines_;
  int32_t savedLevel_ = 1;
};

TEST_F(DebugTest, FilterByLevel) {
  struct Case {
    int32_t current;
    int32_t message;
    bool printed;
  };
  // A message prints when its level is at least the current one: 4 against 5 is dropped, 5 against
  // 5 is not. From level 6 on nothing in the table prints, not even 6 against 6.
  const Case cases[] = {
      {1, 0, false}, {1, 1, true}, {5, 4, false}, {5, 5, true}, {6, 5, false},
      {6, 6, false}, {0, 0, true}, {-3, 0, true}, {7, 5, false},
  };
  for (const Case& c : cases) {
    lines_.clear();
    Debug::setLevel(c.current);
    Debug::print("m", c.message);
    EXPECT_EQ(lines_.size(), c.printed ? 1u : 0u) << "current " << c.current << " message " << c.message;
  }
}

TEST_F(DebugTest, ErrorLinesAndRaise) {
  Debug::setLevel(1);
  try {
    // The flag adds the "X: " prefix to the printed line only; the exception carries the bare
    // message and the flag.
    Debug::error("Division by zero", kNamedType);
    FAIL();
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Division by zero");
    EXPECT_TRUE(e.namedType());
  }
  EXPECT_THROW(Debug::error("bare"), Exception);
  EXPECT_THROW(Debug::errorIf(true, "cond"), Exception);
  EXPECT_NO_THROW(Debug::errorIf(false, "cond"));
  // One line for each call that raised; errorIf with a false condition prints nothing.
  ASSERT_EQ(lines_.size(), 3u);
  EXPECT_EQ(lines_[0], "X: Division by zero");
  EXPECT_EQ(lines_[1], "bare");
  EXPECT_EQ(lines_[2], "cond");
}

TEST_F(DebugTest, SilencedErrorsStillRaise) {
  Debug::setLevel(6);
  // The level silences the line, never the exception, so control flow does not depend on the log
  // level.
  EXPECT_THROW(Debug::error("quiet", kNamedType), Exception);
  EXPECT_TRUE(lines_.empty());
}

int gFirstCalls = 0;
void firstPrinter(const char*, void*) { ++gFirstCalls; }

TEST_F(DebugTest, ReplacingTheCallbackFreesTheOldContextAndNeverCallsItAgain) {
  // The context is malloc'd: the facility frees it with the plain release (ASan checks
  // that it is freed exactly once).
  Debug::registerCallback(&firstPrinter, std::malloc(8), Owner::Receiver);
  Debug::print("one", 5);
  Debug::registerCallback(&recordLine, nullptr, Owner::Receiver);
  Debug::print("two", 5);
  // Only "one" went to the first printer; "two" arrived after the replacement.
  EXPECT_EQ(gFirstCalls, 1);
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0], "two");
}

int gContextCalls = 0;
void contextPrinter(const char*, void* context) { gContextCalls += *static_cast<int*>(context); }

// A context tagged as not ours, or handed to the next callback again, must survive the
// replacement (ASan reports a free of a static block or a later use after free).
TEST_F(DebugTest, ReplacingKeepsContextsThatAreNotOursOrStillInUse) {
  // Static storage, so passing it to free would be invalid; the Static tag has to prevent that.
  static int staticContext = 1;
  Debug::registerCallback(&contextPrinter, &staticContext, Owner::Static);
  Debug::registerCallback(&recordLine, nullptr, Owner::Receiver);

  int* shared = static_cast<int*>(std::malloc(sizeof(int)));
  *shared = 10;
  Debug::registerCallback(&contextPrinter, shared, Owner::Receiver);
  Debug::registerCallback(&contextPrinter, shared, Owner::Receiver);
  // Cleared so that one print through the shared context gives exactly 10.
  gContextCalls = 0;
  Debug::print("through the shared context", 5);
  EXPECT_EQ(gContextCalls, 10);
  Debug::releaseCallback();  // frees shared once
}

TEST_F(DebugTest, NullFunctionFallsBackToStandardOutput) {
  Debug::registerCallback(nullptr, nullptr, Owner::Receiver);
  testing::internal::CaptureStdout();
  Debug::print("plain", 5);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "plain\n");
  EXPECT_TRUE(lines_.empty());
}

TEST_F(DebugTest, SetLevelStoresAnyValue) {
  // Negative and large values come back unchanged: the setter does not clamp.
  for (int32_t level : {-7, 0, 6, 42}) {
    Debug::setLevel(level);
    EXPECT_EQ(Debug::getLevel(), level);
  }
}

// Calls the printer directly, so it needs neither the fixture nor a registered callback.
TEST(DebugDefaultPrinter, WritesMessageAndNewline) {
  testing::internal::CaptureStdout();
  Debug::printToStdout("hello", nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "hello\n");
}

}  // namespace
}  // namespace stelmar
