// Where the assembly puts the image-motion stages: the pyramid before the main graph,
// the optical-flow analyzer in it ahead of the stabilizer that reads its motion.
#include <gtest/gtest.h>

#include <memory>

#include "ContextTestSupport.h"
#include "LogCapture.h"
#include "analysis/OpticalFlowAnalyzer.h"
#include "analysis/PyramidNode.h"
#include "context/StelmarContext.h"
#include "graph/Graph.h"
#include "graph/GraphHost.h"
#include "pipeline/MainGraph.h"
#include "pipeline/RootGraph.h"
#include "stabilizer/GyroOrientationNode.h"
#include "stabilizer/StabilizerNode.h"

namespace stelmar {
namespace {

// Graphs are built for the optical-flow mode and for a gyro mode, and the order of their stages is
// read from child positions. The lookup gives the first child that is a Kind or derives from it,
// or -1 if there is none; build supplies the root and main graphs that it searches. Positions
// compare only within the same group, so the pyramid is checked against the main graph in the
// root, and the analyzer against the stabilizer inside the main graph.
template <typename Kind>
int indexOf(const NodeGroup& group) {
  const auto& children = group.getChildren();
  for (size_t i = 0; i < children.size(); ++i) {
    if (dynamic_cast<Kind*>(children[i].get()) != nullptr) return static_cast<int>(i);
  }
  return -1;
}

// The two raw pointers refer to nodes inside the owned graph, so a Built has to stay alive while
// they are used.
struct Built {
  std::unique_ptr<Graph> graph;
  RootGraph* root = nullptr;
  MainGraph* main = nullptr;
};

Built build(Settings& settings) {
  Built built;
  built.graph.reset(StelmarContext::buildGraph(settings, nullptr));
  built.root = dynamic_cast<RootGraph*>(dynamic_cast<GraphIoWrapper*>(built.graph->getRoot())->getNode());
  built.main = built.root->getMainGraphHolder()->getMainGraph();
  return built;
}

TEST(ImageMotionAssembly, TheOpticalFlowModeBuildsThePyramidAndTheAnalyzerAheadOfTheStabilizer) {
  // The same stages and order are required with no latency and with a latency of 30.
  for (int32_t latency : {0, 30}) {
    LogCapture log(4);
    auto settings = context_test::cpuSettings();
    settings->getStabilizerSettings().setMode(StabilizeMode::opticalFlow);
    settings->getStabilizerSettings().setLatency(latency);
    Built built = build(*settings);
    ASSERT_NE(built.main, nullptr) << latency;
    // No gyroscope is needed, and none is asked for.
    EXPECT_EQ(log.countOf("Using a stabilize mode requiring gyro but no rotation sensor set"), 0) << latency;
    const int pyramid = indexOf<PyramidNode>(*built.root);
    // Needed before the order check, which a missing pyramid at -1 would pass.
    EXPECT_GE(pyramid, 0) << latency;
    EXPECT_LT(pyramid, indexOf<MainGraph>(*built.root)) << "the analyzer reads the frame's pyramid";
    const int analyzer = indexOf<OpticalFlowAnalyzer>(*built.main);
    const int stabilizer = indexOf<StabilizerNode>(*built.main);
    ASSERT_GE(analyzer, 0) << latency;
    // This also catches a missing stabilizer: its -1 cannot be above an analyzer position of zero
    // or more.
    EXPECT_LT(analyzer, stabilizer) << "the stabilizer reads the motion the analyzer wrote, latency " << latency;
    EXPECT_EQ(indexOf<GyroOrientationNode>(*built.main), -1) << latency;
  }
}

TEST(ImageMotionAssembly, AGyroModeBuildsNoImageMotionStages) {
  auto settings = context_test::cpuSettings(1);
  Built built = build(*settings);
  ASSERT_NE(built.main, nullptr);
  EXPECT_EQ(indexOf<PyramidNode>(*built.root), -1);
  EXPECT_EQ(indexOf<OpticalFlowAnalyzer>(*built.main), -1);
}

}  // namespace
}  // namespace stelmar
