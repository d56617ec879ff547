// The graph a context builds from its settings: the assembly's own delays and merges,
// and the stages the render plan asks for.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ContextTestSupport.h"
#include "LogCapture.h"
#include "pipeline/MainGraph.h"
#include "pipeline/WarpNode.h"
#include "pipeline/FenceNode.h"
#include "pipeline/GpuAdapters.h"
#include "pipeline/OutputStage.h"
#include "settings/MetaSlots.h"
#include "pipeline/RootGraph.h"
#include "base/Version.h"
#include "context/ProcessingContext.h"
#include "context/StelmarContext.h"
#include "graph/DelayFilter.h"
#include "graph/Graph.h"
#include "graph/GraphHost.h"
#include "graph/GraphicBufferLockFilter.h"
#include "graph/IdentityFilter.h"
#include "graph/MergeNode.h"

namespace stelmar {
namespace {

using context_test::cpuSettings;

struct Built {
  std::unique_ptr<Graph> graph;
  RootGraph* root = nullptr;
  MainGraph* main = nullptr;
};

Built build(Settings& settings) {
  Built built;
  built.graph.reset(StelmarContext::buildGraph(settings, nullptr));
  auto* wrapper = dynamic_cast<GraphIoWrapper*>(built.graph->getRoot());
  built.root = dynamic_cast<RootGraph*>(wrapper->getNode());
  if (MainGraphHolder* holder = built.root->getMainGraphHolder()) built.main = holder->getMainGraph();
  return built;
}

std::vector<int32_t> delayLengths(const MainGraph& main) {
  std::vector<int32_t> lengths;
  for (LookAheadFilter* delay : main.getDelays()) lengths.push_back(delay->getLookAhead());
  return lengths;
}

TEST(ContextGraphAssembly, CpuModeChainsMainGraphOutputStageListenersAndLockFilter) {
  auto settings = cpuSettings();
  Built built = build(*settings);
  ASSERT_NE(built.main, nullptr);
  const auto& children = built.root->getChildren();
  ASSERT_EQ(children.size(), 4u);
  EXPECT_EQ(children[0].get(), built.main);
  EXPECT_NE(dynamic_cast<CpuOutputStage*>(children[1].get()), nullptr);
  EXPECT_NE(dynamic_cast<NotifyListenersFilter*>(children[2].get()), nullptr);
  EXPECT_NE(dynamic_cast<GraphicBufferLockFilter*>(children[3].get()), nullptr);
  // Latency 0 and no gyro: the warp node is the group's only stage.
  ASSERT_EQ(built.main->getChildren().size(), 1u);
  EXPECT_NE(dynamic_cast<WarpNode*>(built.main->getChildren()[0].get()), nullptr);
  EXPECT_TRUE(built.main->getMergeNodes().empty());
  EXPECT_GE(built.graph->getMetaSize(), MetaSlots::count());
}

TEST(ContextGraphAssembly, FeatureFlagsZeroBuildNoMainGraphAndRenderOutputZeroNoLockFilter) {
  auto settings = cpuSettings();
  settings->getGeneralSettings().setFeatureFlags(0);
  settings->setRenderOutputImage(0);
  Built built = build(*settings);
  EXPECT_EQ(built.root->getMainGraphHolder(), nullptr);
  ASSERT_EQ(built.root->getChildren().size(), 1u);
  EXPECT_NE(dynamic_cast<IdentityFilter*>(built.root->getChildren()[0].get()), nullptr);
}

// The delays and merge depth for each latency configuration, and their agreement with
// the settings' one latency rule in every stabilizer mode.
TEST(ContextGraphAssembly, DelaysFollowTheLatencyRuleInEveryMode) {
  struct Case {
    int32_t mode;
    int32_t latency;
    std::vector<int32_t> delays;
    int32_t mergeDepth;  // 0: no merge node
  };
  const Case cases[] = {
      // Without delay the stabilizer still runs beside the entering frame and is merged.
      {StabilizeMode::gyro, 0, {}, 4},
      {StabilizeMode::gyro, 2, {2}, 6},
      {StabilizeMode::opticalFlow, 19, {19}, 23},
      {StabilizeMode::gyro, 20, {17, 3}, 24},
      {StabilizeMode::translation, 25, {22, 3}, 29},
      // The stabilizer off: no delay, whatever latency is stored, and no result latency.
      {StabilizeMode::off, 25, {}, 0},
  };
  for (const Case& c : cases) {
    auto settings = cpuSettings();
    settings->getStabilizerSettings().setMode(c.mode);
    settings->getStabilizerSettings().setLatency(c.latency);
    Built built = build(*settings);
    ASSERT_NE(built.main, nullptr);
    EXPECT_EQ(delayLengths(*built.main), c.delays) << "mode " << c.mode << " latency " << c.latency;
    int32_t total = 0;
    for (int32_t d : c.delays) total += d;
    EXPECT_EQ(total, settings->getLatency()) << "mode " << c.mode << " latency " << c.latency;
    if (c.mergeDepth == 0) {
      EXPECT_TRUE(built.main->getMergeNodes().empty()) << "mode " << c.mode << " latency " << c.latency;
    } else {
      ASSERT_EQ(built.main->getMergeNodes().size(), 1u);
      EXPECT_EQ(built.main->getMergeDepth(), c.mergeDepth);
    }
  }
}

TEST(ContextGraphAssembly, AutoZoomLatencyDelaysOnlyWhenAutoZoomIsOn) {
  auto settings = cpuSettings();
  settings->getAutoZoomSettings().setLatency(4);
  Built off = build(*settings);
  EXPECT_TRUE(delayLengths(*off.main).empty());
  EXPECT_EQ(settings->getLatency(), 0);

  settings->getAutoZoomSettings().setMode(1);
  Built on = build(*settings);
  EXPECT_EQ(delayLengths(*on.main), std::vector<int32_t>{4});
  EXPECT_EQ(settings->getLatency(), 4);
  // Auto zoom needs the tracker: a tracker mode of 0 is raised to 1.
  EXPECT_EQ(settings->getTrackerSettings().getMode(), 1);
}

// Frames run through the assembled graph of latency 2: the first two pushes emit
// nothing, then each push emits the input two before, with its own header; a flush
// emits the two held frames flushed.
TEST(ContextGraphAssembly, LatencyTwoGraphEmitsEachFrameTwoPushesLaterAndFlushesTheRest) {
  auto settings = cpuSettings(2);
  // The tagged inputs carry no raster the warp could draw from.
  std::unique_ptr<Graph> graph(
      StelmarContext::buildGraph(*settings, nullptr, [] { return std::make_unique<IdentityFilter>(); }));
  GraphHost host;
  host.init(graph.get(), false);
  struct Seen {
    std::vector<int32_t> tags;
    std::vector<bool> flushed;
  } seen;
  host.addOutputCallback(
      [](Frame frame, void* context) {
        auto* s = static_cast<Seen*>(context);
        s->tags.push_back(frame.getHeader()->getSensitivity());
        s->flushed.push_back(frame.getHeader()->isFlushed());
      },
      &seen, Owner::Stack, false);
  for (int32_t tag = 1; tag <= 4; ++tag) {
    auto input = context_test::taggedInput(tag);
    host.push(input->getFrame());
  }
  EXPECT_EQ(seen.tags, (std::vector<int32_t>{1, 2}));
  host.flush();
  EXPECT_EQ(seen.tags, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(seen.flushed, (std::vector<bool>{false, false, true, true}));
  graph.reset();
  EXPECT_EQ(context_test::CountedImage::live.load(), 0);
}

}  // namespace
}  // namespace stelmar

namespace stelmar {
namespace {

std::vector<std::string> childrenOf(const NodeGroup& group) {
  std::vector<std::string> names;
  for (const auto& child : group.getChildren()) {
    const Node* node = child.get();
    if (dynamic_cast<const MainGraph*>(node) != nullptr) {
      names.push_back("main");
    } else if (dynamic_cast<const GraphicBufferLockFilter*>(node) != nullptr) {
      names.push_back("lock");
    } else if (dynamic_cast<const FenceNode*>(node) != nullptr) {
      names.push_back("fence");
    } else if (dynamic_cast<const OutputStage*>(node) != nullptr) {
      names.push_back("output");
    } else if (dynamic_cast<const NotifyListenersFilter*>(node) != nullptr) {
      names.push_back("notify");
    } else if (dynamic_cast<const ToGpu*>(node) != nullptr) {
      names.push_back("toGpu");
    } else if (dynamic_cast<const ToRasterOutput*>(node) != nullptr) {
      names.push_back("readBack");
    } else {
      names.push_back("other");
    }
  }
  return names;
}

// The root graph's recipe reads the render plan: the CPU mode renders into the host's
// buffer and then locks the host's graphic buffers, the GPU modes upload first, the
// OpenGL mode renders into a GPU image and reads it back into the host's raster, the
// YUV-optimised mode renders into the host's buffer and fences the frame's GPU work,
// and an unknown mode is treated as a GPU mode without fence.
TEST(ContextGraphAssembly, RenderPlanPlacesTheLockAndFenceStages) {
  LogCapture quiet(5);
  struct Case {
    int32_t mode;
    int32_t renderOutput;
    std::vector<std::string> children;
  };
  const Case cases[] = {
      {4, 1, {"main", "output", "notify", "lock"}},
      {4, 0, {"main"}},
      {0, 1, {"toGpu", "main", "output", "notify", "readBack"}},
      {3, 1, {"toGpu", "main", "output", "notify", "fence"}},
      {7, 1, {"toGpu", "main", "notify"}},
  };
  for (const Case& c : cases) {
    auto settings = std::make_unique<Settings>();
    settings->setRenderMode(c.mode);
    settings->setRenderOutputImage(c.renderOutput);
    EXPECT_EQ(childrenOf(*build(*settings).root), c.children) << "mode " << c.mode;
  }
}

// Contexts without proxy nodes are told apart by set_proxy, each missing side named.
TEST(ContextGraphAssembly, SetProxyNamesEachSideThatHasNoProxyNode) {
  auto first = ProcessingContext::create(cpuSettings());
  auto second = ProcessingContext::create(cpuSettings());
  EXPECT_EQ(first->proxyNode(), nullptr);
  LogCapture log(3);
  StelmarContext::setProxy(*first, *second);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             "Context should be configured as proxy source before setting up connection!",
                             "Context should be configured as proxy target before setting up connection!"}));
}

}  // namespace
}  // namespace stelmar
