// Where the assembly puts the gyro camera-model stages, and what it says without a gyro.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ContextTestSupport.h"
#include "LogCapture.h"
#include "context/StelmarContext.h"
#include "graph/Graph.h"
#include "graph/GraphHost.h"
#include "pipeline/MainGraph.h"
#include "pipeline/RootGraph.h"
#include "sensors/BufferedSensors.h"
#include "sensors/OrientationProviders.h"
#include "stabilizer/GyroOrientationNode.h"
#include "stabilizer/MovementAnalyzer.h"
#include "stabilizer/RollingShutterRowNodes.h"

namespace stelmar {
namespace {

// Each test builds a graph from CPU settings and looks up the positions of stages among the
// children of the root graph and the main graph. The same settings are tried with and without a
// gyroscope, and a log capture opened before the build counts this warning, whose text must match
// the logged one.
constexpr const char* kNoGyro = "Using a stabilize mode requiring gyro but no rotation sensor set";

// Gives the position of the first child that is a Kind or derives from it, or -1. Since -1 is
// below every real position, an order check needs a separate check that the earlier stage exists.
template <typename Kind>
int indexOf(const NodeGroup& group) {
  const auto& children = group.getChildren();
  for (size_t i = 0; i < children.size(); ++i) {
    if (dynamic_cast<Kind*>(children[i].get()) != nullptr) return static_cast<int>(i);
  }
  return -1;
}

// Only the graph is owned; root and main point into it and are valid no longer than it is.
struct Built {
  std::unique_ptr<Graph> graph;
  RootGraph* root = nullptr;
  MainGraph* main = nullptr;
};

Built build(Settings& settings) {
  Built built;
  built.graph.reset(StelmarContext::buildGraph(settings, nullptr));
  // The graph's root is a wrapper, so the root graph has to be taken out of it first.
  built.root = dynamic_cast<RootGraph*>(dynamic_cast<GraphIoWrapper*>(built.graph->getRoot())->getNode());
  built.main = built.root->getMainGraphHolder()->getMainGraph();
  return built;
}

TEST(GyroAssembly, AGyroModeWithAGyroscopeBuildsTheAnalyzerOrientationAndRowStages) {
  LogCapture log(4);
  auto settings = context_test::cpuSettings(1);
  settings->getMotionSensorSettings().add(
      RelativeOrientationProvider::forSensor(new BufferedGyroSensor(TimeSpan::fromTicks(50000))).release());
  Built built = build(*settings);
  EXPECT_EQ(log.countOf(kNoGyro), 0);
  const int analyzer = indexOf<MovementAnalyzer>(*built.root);
  EXPECT_GE(analyzer, 0);
  EXPECT_LT(analyzer, indexOf<MainGraph>(*built.root));
  const int orientation = indexOf<GyroOrientationNode>(*built.main);
  const int rows = indexOf<GyroRowsNode>(*built.main);
  ASSERT_GE(orientation, 0);
  // Stricter than an order check: no other stage may stand between the orientation and the rows
  // that follow it.
  EXPECT_EQ(rows, orientation + 1);
  EXPECT_EQ(indexOf<LensShiftRowsNode>(*built.main), -1) << "no lens-position sensor";
}

TEST(GyroAssembly, AGyroModeWithoutRotationSensorWarnsOnceAndStillBuilds) {
  LogCapture log(4);
  auto settings = context_test::cpuSettings(1);
  Built built = build(*settings);
  EXPECT_EQ(log.countOf(kNoGyro), 1);
  ASSERT_NE(built.main, nullptr);
  EXPECT_EQ(indexOf<MovementAnalyzer>(*built.root), -1);
  EXPECT_EQ(indexOf<GyroOrientationNode>(*built.main), -1);
  EXPECT_EQ(indexOf<GyroRowsNode>(*built.main), -1);
}

}  // namespace
}  // namespace stelmar
