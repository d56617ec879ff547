// The graph a context builds from its settings, while no stage of the later folders is
// registered: only the assembly's own delays and merges, and the CPU lock filter.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ContextTestSupport.h"
#include "api/assembly/MainGraph.h"
#include "api/assembly/ProxyNode.h"
#include "api/assembly/RootGraph.h"
#include "api/context/StelmarContext.h"
#include "graph/DelayFilter.h"
#include "graph/Graph.h"
#include "graph/GraphHost.h"
#include "graph/GraphicBufferLockFilter.h"
#include "graph/IdentityFilter.h"
#include "graph/MergeNode.h"

namespace stelmar {
namespace {

using context_test::cpuSettings;
using context_test::ScopedStage;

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

TEST(ContextGraphAssembly, CpuModeChainsMainGraphThenLockFilterAndTheMainGraphPassesFramesOn) {
  auto settings = cpuSettings();
  Built built = build(*settings);
  ASSERT_NE(built.main, nullptr);
  const auto& children = built.root->getChildren();
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0].get(), built.main);
  EXPECT_NE(dynamic_cast<GraphicBufferLockFilter*>(children[1].get()), nullptr);
  // Latency 0 and no stage: the group would be empty, so it holds one pass-through.
  ASSERT_EQ(built.main->getChildren().size(), 1u);
  EXPECT_NE(dynamic_cast<IdentityFilter*>(built.main->getChildren()[0].get()), nullptr);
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
      {StabilizeMode::gyro, 0, {}, 0},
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
      EXPECT_TRUE(built.main->getMergeNodes().empty());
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

class RecordingProxy : public ProxyNode {
 public:
  explicit RecordingProxy(int32_t capacity) : capacity(capacity) {}
  Frame apply(Frame frame) override { return frame; }
  void setRunning(bool on) override { running = on; }
  void closeChannel() override { ++closed; }
  void reopenChannel() override { ++reopened; }
  void connect(ProxyNode* other) override { target = other; }

  int32_t capacity;
  bool running = false;
  int32_t closed = 0;
  int32_t reopened = 0;
  ProxyNode* target = nullptr;
};

TEST(ContextGraphAssembly, ProxyNodesGetTwiceTheLatencyAsTargetAndTheLatencyAsSource) {
  ScopedStage target(Stage::proxyTarget, [](const StageRequest& r) { return std::make_unique<RecordingProxy>(r.capacity); });
  StageFactories::set(Stage::proxySource,
                      [](const StageRequest& r) { return std::make_unique<RecordingProxy>(r.capacity); });
  auto settings = cpuSettings(25);
  settings->setProxyTarget(1);
  Built asTarget = build(*settings);
  ASSERT_NE(asTarget.main->getProxyNode(), nullptr);
  EXPECT_EQ(static_cast<RecordingProxy*>(asTarget.main->getProxyNode())->capacity, 50);

  settings->setProxyTarget(0);
  settings->setProxySource(1);
  Built asSource = build(*settings);
  ASSERT_NE(asSource.main->getProxyNode(), nullptr);
  EXPECT_EQ(static_cast<RecordingProxy*>(asSource.main->getProxyNode())->capacity, 25);
}

TEST(ContextGraphAssembly, StagesAreAskedOnlyUnderTheirConditions) {
  std::vector<Stage> asked;
  auto record = [&asked](Stage stage) {
    return [&asked, stage](const StageRequest&) -> std::unique_ptr<Node> {
      asked.push_back(stage);
      return nullptr;
    };
  };
  ScopedStage first(Stage::toGpu, record(Stage::toGpu));
  for (Stage s : {Stage::toRasterOutput, Stage::fence, Stage::outputStage, Stage::inputConverter, Stage::pyramid,
                  Stage::blurAnalyzer, Stage::opticalFlowAnalyzer}) {
    StageFactories::set(s, record(s));
  }
  auto cpu = cpuSettings();
  build(*cpu);
  // CPU mode: no upload, no read-back, no fence; no converter for system 0; no motion
  // from images with the stabilizer off.
  EXPECT_EQ(asked, std::vector<Stage>{Stage::outputStage});

  asked.clear();
  auto gl = std::make_unique<Settings>();
  gl->setRenderMode(RenderMode::openGl);
  gl->setInputCoordinateSystem(2);
  gl->getStabilizerSettings().setMode(StabilizeMode::opticalFlow);
  build(*gl);
  EXPECT_EQ(asked, (std::vector<Stage>{Stage::toGpu, Stage::inputConverter, Stage::pyramid,
                                       Stage::opticalFlowAnalyzer, Stage::outputStage, Stage::toRasterOutput}));
}

// Frames run through the assembled graph of latency 2: the first two pushes emit
// nothing, then each push emits the input two before, with its own header; a flush
// emits the two held frames flushed.
TEST(ContextGraphAssembly, LatencyTwoGraphEmitsEachFrameTwoPushesLaterAndFlushesTheRest) {
  auto settings = cpuSettings(2);
  std::unique_ptr<Graph> graph(StelmarContext::buildGraph(*settings, nullptr));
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
