#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ContextTestSupport.h"
#include "LogCapture.h"
#include "stelmar.h"

namespace stelmar {
namespace {

using context_test::cpuSettings;

// Creation and release through the exports trace at level 0 exactly: one level up
// only the calibration stage's note of the missing device name is printed (at level 3).
TEST(ContextExports, NewAndFreeTraceAtLevelZeroOnly) {
  auto newAndFree = [] {
    stelmar_context_free(stelmar_context_new(reinterpret_cast<stelmar_settings*>(cpuSettings().release())));
  };
  {
    LogCapture quieter(1);
    newAndFree();
    EXPECT_EQ(quieter.lines(), std::vector<std::string>{"No calibration used"});
  }
  LogCapture log(0);
  newAndFree();
  std::vector<std::string> trace;
  for (const std::string& line : log.lines()) {
    if (line.rfind("Enter ", 0) == 0 || line.rfind("Exit ", 0) == 0) trace.push_back(line);
  }
  EXPECT_EQ(trace, (std::vector<std::string>{"Enter stelmar_context_new", "Exit stelmar_context_new",
                                             "Enter stelmar_context_flush", "Exit stelmar_context_flush"}));
}

}  // namespace
}  // namespace stelmar
