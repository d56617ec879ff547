/*
 * Runs three frames through a context with the motion log off and then on, checking the stage
 * count in the main graph and finally the lines of the file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ContextTestSupport.h"
#include "TempDir.h"
#include "context/ProcessingContext.h"
#include "context/Result.h"
#include "graph/Graph.h"
#include "pipeline/MainGraph.h"
#include "pipeline/RootGraph.h"
#include "stabilizer/MotionCsvNode.h"

namespace stelmar {
namespace {

// The estimated-motion log is a stage of the main graph's delayed chain only when the
// settings switch it on; it writes into the current directory.
TEST(MotionCsvStage, TheMainGraphLogsEveryFrameWhenTheSwitchIsOn) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  // The current directory belongs to the whole process, so it is remembered here and put back
  // after the runs.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  for (uint8_t on : {0, 1}) {
    auto settings = context_test::cpuSettings();
    settings->getGeneralSettings().setMotionCsvEnabled(on);
    auto context = ProcessingContext::create(std::move(settings));
    int32_t nodes = 0;
    for (const auto& child : context->mainGraphHolder()->getMainGraph()->getChildren()) {
      nodes += dynamic_cast<MotionCsvNode*>(child.get()) != nullptr ? 1 : 0;
    }
    // The switch value doubles as the expected number of stages: 0 or 1.
    EXPECT_EQ(nodes, on) << static_cast<int>(on);
    context->start();
    for (int32_t tag = 1; tag <= 3; ++tag) context->process(context_test::taggedInput(tag));
    // The context is freed before the file is read, so its log stage is gone by then.
    context.reset();
  }
  std::filesystem::current_path(previous);
  std::ifstream file(dir.file(MotionCsvNode::kFileName));
  ASSERT_TRUE(file.good());
  int32_t lines = 0;
  for (std::string line; std::getline(file, line);) ++lines;
  // One line besides the three frames' lines.
  EXPECT_EQ(lines, 1 + 3);
}

}  // namespace
}  // namespace stelmar
