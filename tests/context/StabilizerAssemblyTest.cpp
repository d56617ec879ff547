// Where the assembly puts the stabilizer and its second step, behind which delays, and
// who owns the stabilizer node.
#include <gtest/gtest.h>

#include <memory>

#include "ContextTestSupport.h"
#include "LogCapture.h"
#include "context/StelmarContext.h"
#include "graph/Graph.h"
#include "graph/GraphHost.h"
#include "graph/LookAheadFilter.h"
#include "pipeline/MainGraph.h"
#include "pipeline/RootGraph.h"
#include "stabilizer/StabilizerNode.h"
#include "stabilizer/StabilizerStepTwoNode.h"

namespace stelmar {
namespace {

// Counts the direct children that are of the given kind or derived from it; nested groups are not
// searched. The index receives the position of the last match and is left untouched when there is
// none, so callers preset it to -1.
template <typename Kind>
int countOf(const NodeGroup& group, int* index = nullptr) {
  int n = 0;
  const auto& children = group.getChildren();
  for (size_t i = 0; i < children.size(); ++i) {
    if (dynamic_cast<Kind*>(children[i].get()) == nullptr) continue;
    if (index != nullptr) *index = static_cast<int>(i);
    ++n;
  }
  return n;
}

// Compares by identity, not by type, and returns -1 when the node is not a direct child.
int indexOfNode(const NodeGroup& group, const Node* node) {
  const auto& children = group.getChildren();
  for (size_t i = 0; i < children.size(); ++i) {
    if (children[i].get() == node) return static_cast<int>(i);
  }
  return -1;
}

// The assembled graph nests its parts: the root is a wrapper, the wrapped node is the root graph,
// and that one's holder leads to the main graph. The casts rely on exactly this nesting.
MainGraph* mainGraphOf(Graph& graph) {
  auto* root = dynamic_cast<RootGraph*>(dynamic_cast<GraphIoWrapper*>(graph.getRoot())->getNode());
  return root->getMainGraphHolder()->getMainGraph();
}

TEST(StabilizerAssembly, NodesBehindTheirDelaysPerLatency) {
  struct Case {
    int32_t latency, lookAhead, post;
  };
  // In each row the two delays add up to the latency: 5 goes entirely to the second step, while 25
  // splits into 22 ahead of the stabilizer and 3 behind it.
  for (const Case c : {Case{0, 0, 0}, Case{5, 0, 5}, Case{25, 22, 3}}) {
    LogCapture log(6);
    auto settings = context_test::cpuSettings(0);
    settings->getStabilizerSettings().setMode(StabilizeMode::gyro);
    settings->getStabilizerSettings().setLatency(c.latency);
    // The raw pointer from buildGraph() is owned by the caller, so it goes straight into a
    // unique_ptr.
    std::unique_ptr<Graph> graph(StelmarContext::buildGraph(*settings, nullptr));
    MainGraph& main = *mainGraphOf(*graph);

    // One stabilizer node, a child of the group, which is its only owner: the graph
    // frees it once (the sanitizer build catches a second free).
    int stabilizerIndex = -1;
    ASSERT_EQ(countOf<StabilizerNode>(main, &stabilizerIndex), 1) << c.latency;
    EXPECT_EQ(indexOfNode(main, main.getStabilizerNode()), stabilizerIndex);
    const auto& stabilizer = dynamic_cast<const StabilizerNode&>(*main.getStabilizerNode());
    // The stabilizer's half window equals the delay in front of it, and is 0 when that delay is
    // absent.
    EXPECT_EQ(stabilizer.history().halfWindow(), c.lookAhead);

    int stepTwoIndex = -1;
    EXPECT_EQ(countOf<StabilizerStepTwoNode>(main, &stepTwoIndex), c.post > 0 ? 1 : 0);
    if (c.post > 0) {
      EXPECT_GT(stepTwoIndex, stabilizerIndex);
      const auto& stepTwo = dynamic_cast<const StabilizerStepTwoNode&>(*main.getChildren()[stepTwoIndex]);
      EXPECT_EQ(stepTwo.getHalfWindow(), c.post);
      // The window spans the current frame and the delay's length on both sides: 5 gives 11
      // entries, 3 gives 7.
      EXPECT_EQ(stepTwo.zoomSmoother().windowSize(), 2 * c.post + 1);
    }
    // Each reads the delay right in front of its part of the chain.
    const auto& delays = main.getDelays();
    // The delay list is in chain order, so the front one belongs to the stabilizer. At latency 5
    // the only delay is the second step's, and this check is skipped.
    if (c.lookAhead > 0) {
      ASSERT_FALSE(delays.empty());
      EXPECT_EQ(delays.front()->getLookAhead(), c.lookAhead);
      EXPECT_LT(indexOfNode(main, delays.front()), stabilizerIndex);
    }
    if (c.post > 0) {
      EXPECT_EQ(delays.back()->getLookAhead(), c.post);
      // Together with the next line this pins the order stabilizer, delay, second step.
      EXPECT_GT(indexOfNode(main, delays.back()), stabilizerIndex);
      EXPECT_LT(indexOfNode(main, delays.back()), stepTwoIndex);
    }
  }
}

// The settings are used without choosing a mode, and the main graph then reports a null stabilizer
// node and contains neither kind of node.
TEST(StabilizerAssembly, NoStabilizerInModeZero) {
  auto settings = context_test::cpuSettings(0);
  std::unique_ptr<Graph> graph(StelmarContext::buildGraph(*settings, nullptr));
  MainGraph& main = *mainGraphOf(*graph);
  EXPECT_EQ(main.getStabilizerNode(), nullptr);
  EXPECT_EQ(countOf<StabilizerNode>(main), 0);
  EXPECT_EQ(countOf<StabilizerStepTwoNode>(main), 0);
}

}  // namespace
}  // namespace stelmar
