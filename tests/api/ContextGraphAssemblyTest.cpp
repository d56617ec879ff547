// The graph a context builds from its settings, while no stage of the later folders is
// registered: only the assembly's own delays and merges, and the CPU lock filter.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ContextTestSupport.h"
#include "api/assembly/MainGraph.h"
#include "api/assembly/ProxyNode.h"
#include "api/assembly/RootGraph.h"
#include "api/Version.h"
#include "api/context/ProcessingContext.h"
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

// Only graph owns anything. root and main point into it, so they are valid just as long as this
// struct keeps the graph alive.
struct Built {
  std::unique_ptr<Graph> graph;
  RootGraph* root = nullptr;
  MainGraph* main = nullptr;
};

// Builds a graph straight from the settings, without a context around it, and unwraps the two
// nodes the tests look at. The graph's root is an I/O wrapper, and the RootGraph is the node
// inside it.
Built build(Settings& settings) {
  Built built;
  built.graph.reset(StelmarContext::buildGraph(settings, nullptr));
  auto* wrapper = dynamic_cast<GraphIoWrapper*>(built.graph->getRoot());
  built.root = dynamic_cast<RootGraph*>(wrapper->getNode());
  // A root without a main graph has no holder. main then stays null, which is why tests that need
  // it assert it first.
  if (MainGraphHolder* holder = built.root->getMainGraphHolder()) built.main = holder->getMainGraph();
  return built;
}

// Lists the delays in the order getDelays returns them, so a comparison checks how the latency is
// split as well as its sum: {17, 3} differs from {20}.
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
  // The graph's meta size must cover every slot, otherwise a stage could address a slot beyond the
  // end of a frame's table.
  EXPECT_GE(built.graph->getMetaSize(), MetaSlots::count());
}

TEST(ContextGraphAssembly, FeatureFlagsZeroBuildNoMainGraphAndRenderOutputZeroNoLockFilter) {
  auto settings = cpuSettings();
  settings->getGeneralSettings().setFeatureFlags(0);
  // With the main graph gone too, dropping the lock filter leaves the root nothing to hold, so it
  // gets one pass-through just as an empty main graph does.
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
  // Latency 19 stays in one delay, while 20 and 25 are split so that the last 3 frames form a
  // second one: 20 = 17 + 3 and 25 = 22 + 3. Where there is a merge, its depth is the latency plus
  // 4, for example 19 + 4 = 23.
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
    // The delays must add up to the latency the settings report, or callers would be told a
    // different lag than the graph has. With the stabilizer off both sides are 0, although 25 is
    // stored.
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
  // The latency is stored while auto zoom is still off, so the first build shows that the stored
  // number alone adds no delay.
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

// Records what the assembly and the contexts do to a proxy node. Closing and reopening are counted
// rather than flagged, so a test can tell one call from two, and frames pass through unchanged.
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
  // Borrowed pointer to the node this one was linked to, null until connect is called.
  ProxyNode* target = nullptr;
};

TEST(ContextGraphAssembly, ProxyNodesGetTwiceTheLatencyAsTargetAndTheLatencyAsSource) {
  // Both proxy stages must have a factory here, since the two builds below ask for one each. The
  // factories pass on the requested capacity, which is the number under test.
  ScopedStage target(Stage::proxyTarget, [](const StageRequest& r) { return std::make_unique<RecordingProxy>(r.capacity); });
  StageFactories::set(Stage::proxySource,
                      [](const StageRequest& r) { return std::make_unique<RecordingProxy>(r.capacity); });
  auto settings = cpuSettings(25);
  settings->setProxyTarget(1);
  Built asTarget = build(*settings);
  ASSERT_NE(asTarget.main->getProxyNode(), nullptr);
  // Latency 25 gives the target 2 * 25 = 50. The static cast holds because the factories above
  // create nothing but RecordingProxy nodes.
  EXPECT_EQ(static_cast<RecordingProxy*>(asTarget.main->getProxyNode())->capacity, 50);

  // The target flag is cleared before the source flag is set, so the second graph has a single
  // proxy and getProxyNode can only return the source.
  settings->setProxyTarget(0);
  settings->setProxySource(1);
  Built asSource = build(*settings);
  ASSERT_NE(asSource.main->getProxyNode(), nullptr);
  EXPECT_EQ(static_cast<RecordingProxy*>(asSource.main->getProxyNode())->capacity, 25);
}

TEST(ContextGraphAssembly, StagesAreAskedOnlyUnderTheirConditions) {
  // The factories write into this vector through a reference, so it is declared before they are
  // registered and outlives both builds.
  std::vector<Stage> asked;
  auto record = [&asked](Stage stage) {
    // The returned factory runs long after record has returned, so it copies stage, while asked is
    // shared by reference.
    return [&asked, stage](const StageRequest&) -> std::unique_ptr<Node> {
      asked.push_back(stage);
      // Returning null notes the request without adding a node. The assembly has to carry on
      // without that stage.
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

  // Emptied so that the second comparison sees only the requests of the OpenGL build.
  asked.clear();
  auto gl = std::make_unique<Settings>();
  gl->setRenderMode(RenderMode::openGl);
  gl->setInputCoordinateSystem(2);
  gl->getStabilizerSettings().setMode(StabilizeMode::opticalFlow);
  build(*gl);
  // The list is in the order of asking. OpenGL brings the upload and the read-back, coordinate
  // system 2 the converter, and optical flow the pyramid and its analyzer. The fence and the blur
  // analyzer are registered as well but must not be asked.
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
  // The callback is a lambda without captures that gets its state through a void pointer, so
  // everything it records is gathered in one struct.
  struct Seen {
    std::vector<int32_t> tags;
    std::vector<bool> flushed;
  } seen;
  host.addOutputCallback(
      [](Frame frame, void* context) {
        auto* s = static_cast<Seen*>(context);
        // The tag comes back in the header's sensitivity field, which identifies the input each
        // output belongs to.
        s->tags.push_back(frame.getHeader()->getSensitivity());
        s->flushed.push_back(frame.getHeader()->isFlushed());
      },
      &seen, Owner::Stack, false);
  for (int32_t tag = 1; tag <= 4; ++tag) {
    auto input = context_test::taggedInput(tag);
    host.push(input->getFrame());
  }
  // Four pushes minus the two frames held back leave tags 1 and 2.
  EXPECT_EQ(seen.tags, (std::vector<int32_t>{1, 2}));
  host.flush();
  EXPECT_EQ(seen.tags, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(seen.flushed, (std::vector<bool>{false, false, true, true}));
  // The graph is destroyed before the count is read, so that images kept alive by its delays or
  // merges are released first. A count above 0 then means a frame was leaked.
  graph.reset();
  EXPECT_EQ(context_test::CountedImage::live.load(), 0);
}

}  // namespace
}  // namespace stelmar

namespace stelmar {
namespace {

// A stand-in for a stage of a later folder: it keeps what the assembly asked it with
// and counts the frames it saw.
class StandInStage : public FilterNode {
 public:
  // The request is copied, so it can be examined once the assembly is done. The delay and tracker
  // pointers inside it still refer to nodes of the built graph, so they may be compared only while
  // that graph lives.
  StandInStage(Stage stage, const StageRequest& request) : stage(stage), request(request) {}
  Frame apply(Frame frame) override {
    ++frames;
    return frame;
  }

  Stage stage;
  StageRequest request;
  int32_t frames = 0;
};

// Turns a stage into the name used in the expected chains. The table is indexed by the enum value,
// so its entries must follow the order of Stage.
const char* nameOf(Stage stage) {
  static const char* const names[] = {
      "calibration", "movementAnalyzer", "toGpu", "inputConverter", "pyramid", "lumaMapping", "regionOverlay",
      "infoOverlay", "outputStage", "notifyListeners", "debugImage", "outputConverter", "toRasterOutput",
      "postStage", "fence", "tracker", "focusObject", "proxyTarget", "translationRegulator", "lensShiftRows",
      "stabilizer", "blurAnalyzer", "stabilizerStepTwo", "motionCsv", "trackerLinked", "autoZoom",
      "autoZoomFollower", "stabilizerOverlay", "frameDifference", "parallelBranch", "lensCorrection",
      "gyroOrientation", "gyroRows", "opticalFlowAnalyzer", "boxStart", "trackOverlay", "pointOverlay",
      "overlayPlaceholder", "proxySource", "warp"};
  // This catches a stage added without a name, but not two names in the wrong order. A swap would
  // compile and show up only as wrong names in the chains.
  static_assert(sizeof(names) / sizeof(names[0]) == static_cast<size_t>(Stage::count));
  return names[static_cast<size_t>(stage)];
}

// A stand-in proxy, so the assembly also finds its proxy node through the factory.
class StandInProxy : public ProxyNode {
 public:
  // The proxy stages need a type of their own because the assembly looks for a ProxyNode, which
  // StandInStage is not. The stage is kept to tell source from target.
  StandInProxy(Stage stage, int32_t capacity) : stage(stage), capacity(capacity) {}
  Frame apply(Frame frame) override { return frame; }
  void setRunning(bool) override {}
  void closeChannel() override {}
  void reopenChannel() override {}
  void connect(ProxyNode*) override {}

  Stage stage;
  int32_t capacity;
};

// Every stage registered as a stand-in, for the test's life.
class AllStages {
 public:
  AllStages() {
    // Walking the enum up to its count registers later additions to Stage as well, without a
    // change here.
    for (int32_t i = 0; i < static_cast<int32_t>(Stage::count); ++i) {
      const Stage stage = static_cast<Stage>(i);
      if (stage == Stage::proxyTarget || stage == Stage::proxySource) {
        // The factory is called after the loop has moved on, so it captures stage by value.
        StageFactories::set(stage, [stage](const StageRequest& r) -> std::unique_ptr<Node> {
          return std::make_unique<StandInProxy>(stage, r.capacity);
        });
      } else {
        StageFactories::set(stage, [stage](const StageRequest& r) -> std::unique_ptr<Node> {
          return std::make_unique<StandInStage>(stage, r);
        });
      }
    }
  }
  // Empties the whole registry, not only what the constructor set, so no factory from here reaches
  // the next test.
  ~AllStages() { StageFactories::clear(); }
  // Copying is forbidden because the copy's destructor would clear the registry while the first
  // object still counts on it.
  AllStages(const AllStages&) = delete;
  AllStages& operator=(const AllStages&) = delete;
};

// Gives a node the short text the chain comparisons use. Delays and merges include their number,
// as in "delay 22" or "merge 2", so a wrong length fails as clearly as a wrong position. An
// unexpected node type appears as "other" instead of being skipped.
std::string describe(const Node* node) {
  if (const auto* s = dynamic_cast<const StandInStage*>(node)) return nameOf(s->stage);
  if (const auto* p = dynamic_cast<const StandInProxy*>(node)) return nameOf(p->stage);
  if (const auto* d = dynamic_cast<const DelayFilter*>(node)) return "delay " + std::to_string(d->getLookAhead());
  if (const auto* m = dynamic_cast<const MergeNode*>(node)) return "merge " + std::to_string(m->getInputCount());
  if (dynamic_cast<const MainGraph*>(node) != nullptr) return "main";
  if (dynamic_cast<const GraphicBufferLockFilter*>(node) != nullptr) return "lock";
  return "other";
}

// Covers direct children only. The main graph shows up in the root's list as the single entry
// "main", and its own chain has to be listed separately.
std::vector<std::string> childrenOf(const NodeGroup& group) {
  std::vector<std::string> names;
  for (const auto& child : group.getChildren()) names.push_back(describe(child.get()));
  return names;
}

// Returns the given occurrence of a stage among the direct children, counting from 0, or null when
// there are fewer.
const StandInStage* findStage(const NodeGroup& group, Stage stage, int32_t occurrence = 0) {
  for (const auto& child : group.getChildren()) {
    const auto* s = dynamic_cast<const StandInStage*>(child.get());
    // The counter is reached only when the stage matches, so other nodes do not use it up. For
    // occurrence 1 the first match compares 1 with 0 and lowers it, and the second match compares
    // 0 with 0 and is returned.
    if (s != nullptr && s->stage == stage && occurrence-- == 0) return s;
  }
  return nullptr;
}

// Every condition of the assembly switched on.
std::unique_ptr<Settings> everythingOn(int32_t renderMode) {
  auto settings = std::make_unique<Settings>();
  settings->setRenderMode(renderMode);
  settings->setInputCoordinateSystem(1);
  settings->setOutputCoordinateSystem(2);
  // Both proxy roles are requested at once, so the chain contains a target and a source, and the
  // test can see which of them the main graph reports.
  settings->setProxyTarget(1);
  settings->setProxySource(1);
  StabilizerSettings& stabilizer = settings->getStabilizerSettings();
  stabilizer.setMode(StabilizeMode::gyroTranslation);
  // The stabilizer's 25 frames and the auto zoom's 2 below make up the total of 27 that the tests
  // expect.
  stabilizer.setLatency(25);
  stabilizer.setMotionBlurReduction(1);
  stabilizer.setOverlay(1);
  settings->getGeneralSettings().setMotionCsvEnabled(1);
  settings->getGeneralSettings().setDebugTracksFlag(1);
  settings->getParallelBranchSettings().setMode(1);
  settings->getParallelBranchSettings().setFlag(1);
  settings->getAutoZoomSettings().setMode(1);
  settings->getAutoZoomSettings().setLatency(2);
  return settings;
}

// The chain order that the later stages rely on: they only register factories, and
// the assembly puts each one where it belongs, with what it needs to know.
TEST(ContextGraphAssembly, EveryStageLandsInItsPlaceWithItsRequest) {
  // Declared first, so the factories exist before the graph is built and are cleared only after
  // the graph has been destroyed.
  AllStages stages;
  context_test::LogCapture quiet(5);  // the gyro mode has no rotation sensor here
  auto settings = everythingOn(RenderMode::cpu);
  Built built = build(*settings);
  ASSERT_NE(built.main, nullptr);
  // CPU mode leaves out toGpu, lumaMapping, regionOverlay, debugImage, toRasterOutput and fence
  // even though all of them are registered. The lock filter takes its place after the listeners.
  EXPECT_EQ(childrenOf(*built.root),
            (std::vector<std::string>{"calibration", "movementAnalyzer", "inputConverter", "pyramid", "main",
                                      "infoOverlay", "outputStage", "notifyListeners", "lock", "outputConverter",
                                      "postStage"}));
  // The stabilizer's latency of 25 appears as delays 22 and 3, and auto zoom adds its own delay of
  // 2. Stages between them see frames of different age, so moving one across a delay changes which
  // frame it works on.
  EXPECT_EQ(childrenOf(*built.main),
            (std::vector<std::string>{
                // the main chain
                "lensCorrection", "gyroOrientation", "gyroRows", "lensShiftRows", "opticalFlowAnalyzer",
                // the parallel branch between two merges
                "merge 2", "parallelBranch", "merge 2",
                // the side nodes merged after it
                "merge 2", "tracker", "focusObject",
                // the delayed chain, merged with the frame as it entered
                "proxyTarget", "translationRegulator", "delay 22", "lensShiftRows", "stabilizer", "blurAnalyzer",
                "delay 3", "stabilizerStepTwo", "motionCsv", "trackerLinked", "autoZoom", "delay 2",
                "autoZoomFollower", "autoZoomFollower", "merge 2",
                // then the overlays, the proxy source, the warp and the output list
                "boxStart", "trackOverlay", "pointOverlay", "proxySource", "warp", "stabilizerOverlay",
                "frameDifference", "overlayPlaceholder", "overlayPlaceholder", "overlayPlaceholder",
                "overlayPlaceholder"}));

  // L = 25 + 2 frames of auto zoom.
  EXPECT_EQ(built.main->getLatency(), 27);
  // The depth again is the latency plus 4: 27 + 4 = 31.
  EXPECT_EQ(built.main->getMergeDepth(), 31);
  ASSERT_NE(built.main->getProxyNode(), nullptr);
  // With both proxies in the chain, the main graph reports the source. Its capacity is the plain
  // latency of 27, not the doubled 54 of a target.
  EXPECT_EQ(static_cast<StandInProxy*>(built.main->getProxyNode())->stage, Stage::proxySource);
  EXPECT_EQ(static_cast<StandInProxy*>(built.main->getProxyNode())->capacity, 27);
  const auto& delays = built.main->getDelays();
  ASSERT_EQ(delays.size(), 3u);
  // delays[0], [1] and [2] are the delays of 22, 3 and 2 frames. Each of these stages must receive
  // the very delay node meant for it, so pointers are compared, not lengths. The second follower
  // gets no delay and is told apart by its index.
  EXPECT_EQ(findStage(*built.main, Stage::stabilizer)->request.delay, delays[0]);
  EXPECT_EQ(findStage(*built.main, Stage::stabilizerStepTwo)->request.delay, delays[1]);
  EXPECT_EQ(findStage(*built.main, Stage::autoZoomFollower, 0)->request.delay, delays[2]);
  EXPECT_EQ(findStage(*built.main, Stage::autoZoomFollower, 1)->request.delay, nullptr);
  EXPECT_EQ(findStage(*built.main, Stage::autoZoomFollower, 1)->request.index, 1);
  // The stages that depend on tracking must be given the same tracker node that sits in the chain,
  // not another instance.
  const Node* tracker = findStage(*built.main, Stage::tracker);
  EXPECT_EQ(built.main->getTrackerNode(), tracker);
  EXPECT_EQ(findStage(*built.main, Stage::trackerLinked)->request.tracker, tracker);
  EXPECT_EQ(findStage(*built.main, Stage::boxStart)->request.tracker, tracker);
  EXPECT_EQ(built.main->getBoxStartNode(), findStage(*built.main, Stage::boxStart));
  EXPECT_EQ(built.main->getAutoZoomNode(), findStage(*built.main, Stage::autoZoom));
  EXPECT_EQ(built.main->getStabilizerNode(), findStage(*built.main, Stage::stabilizer));
  const StandInStage* difference = findStage(*built.main, Stage::frameDifference);
  EXPECT_EQ(difference->request.metaSlot, MetaSlots::frameDifference);
  EXPECT_EQ(difference->request.secondMetaSlot, MetaSlots::lensCameraWarp);
  const StandInStage* overlay = findStage(*built.main, Stage::stabilizerOverlay);
  EXPECT_EQ(overlay->request.metaSlot, MetaSlots::lensCameraWarp);
  EXPECT_EQ(overlay->request.secondMetaSlot, MetaSlots::frameFlags);
  EXPECT_EQ(findStage(*built.main, Stage::trackOverlay)->request.metaSlot, MetaSlots::debugBoxes);
  EXPECT_EQ(findStage(*built.main, Stage::pointOverlay)->request.metaSlot, MetaSlots::debugPolylines);
  // The four placeholders share one stage, so the index in the request is all that distinguishes
  // them. It must rise from 0 to 3 in chain order.
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(findStage(*built.main, Stage::overlayPlaceholder, i)->request.index, i);
  }
  // Between the two converters the graph works in coordinate system 0: the input goes from 1 to 0
  // and the output from 0 to 2.
  const StandInStage* input = findStage(*built.root, Stage::inputConverter);
  EXPECT_EQ(input->request.fromSystem, 1);
  EXPECT_EQ(input->request.toSystem, 0);
  const StandInStage* output = findStage(*built.root, Stage::outputConverter);
  EXPECT_EQ(output->request.fromSystem, 0);
  EXPECT_EQ(output->request.toSystem, 2);
  EXPECT_EQ(findStage(*built.root, Stage::infoOverlay)->request.versionText, Version::toString(false));

  // The frame-difference slot follows the parallel branch's flag, not its mode.
  settings->getParallelBranchSettings().setFlag(0);
  // Only the flag changes and the mode stays 1, so the slot turning to 0 can come from the flag
  // alone.
  Built noFlag = build(*settings);
  EXPECT_EQ(findStage(*noFlag.main, Stage::frameDifference)->request.metaSlot, 0);
}

TEST(ContextGraphAssembly, GpuModesPlaceUploadReadBackAndFenceStages) {
  AllStages stages;
  context_test::LogCapture quiet(5);
  // The part of the root chain common to both GPU modes. They differ only in the stage before
  // postStage, which each case appends, and neither has the CPU lock filter.
  const std::vector<std::string> head = {"calibration",   "movementAnalyzer", "toGpu",       "inputConverter",
                                         "pyramid",       "main",             "lumaMapping", "regionOverlay",
                                         "infoOverlay",   "outputStage",      "notifyListeners", "debugImage",
                                         "outputConverter"};
  auto openGl = everythingOn(RenderMode::openGl);
  std::vector<std::string> expected = head;
  expected.insert(expected.end(), {"toRasterOutput", "postStage"});
  // The temporary graph lives until the end of this statement, and childrenOf returns copied
  // strings, so nothing refers to it afterwards.
  EXPECT_EQ(childrenOf(*build(*openGl).root), expected);

  auto yuv = everythingOn(RenderMode::openGlYuvOptimized);
  expected = head;
  expected.insert(expected.end(), {"fence", "postStage"});
  EXPECT_EQ(childrenOf(*build(*yuv).root), expected);

  // Without the output image: no info overlay, output stage, listeners or lock.
  auto bare = everythingOn(RenderMode::cpu);
  bare->setRenderOutputImage(0);
  Built built = build(*bare);
  EXPECT_EQ(childrenOf(*built.root), (std::vector<std::string>{"calibration", "movementAnalyzer", "inputConverter",
                                                                "pyramid", "main", "outputConverter", "postStage"}));
  // The stabilizer overlay and the frame difference also depend on the output image, although they
  // sit in the main graph. The parallel branch does not and must remain.
  EXPECT_EQ(findStage(*built.main, Stage::stabilizerOverlay), nullptr);
  EXPECT_EQ(findStage(*built.main, Stage::frameDifference), nullptr);
  EXPECT_NE(findStage(*built.main, Stage::parallelBranch), nullptr);
}

// Frames cross the fully assembled graph, merges and delays included: each comes out
// once, in input order, and every stage sees every frame.
TEST(ContextGraphAssembly, EveryFrameCrossesTheFullyAssembledGraphOnceInOrder) {
  AllStages stages;
  context_test::LogCapture quiet(5);
  auto settings = everythingOn(RenderMode::cpu);
  {
    // The inner scope destroys the host and the graph before the live images are counted at the
    // end, so frames they still hold are not taken for leaks.
    std::unique_ptr<Graph> graph(StelmarContext::buildGraph(*settings, nullptr));
    GraphHost host;
    host.init(graph.get(), false);
    std::vector<int32_t> tags;
    host.addOutputCallback(
        [](Frame frame, void* context) {
          static_cast<std::vector<int32_t>*>(context)->push_back(frame.getHeader()->getSensitivity());
        },
        &tags, Owner::Stack, false);
    // More frames than the latency of 27, so some come out by normal pushing (40 - 27 = 13) and
    // the rest through the flush.
    constexpr int32_t kFrames = 40;
    for (int32_t tag = 1; tag <= kFrames; ++tag) host.push(context_test::taggedInput(tag)->getFrame());
    // 27 frames are still held by the delays.
    EXPECT_EQ(tags.size(), static_cast<size_t>(kFrames - 27));
    host.flush();
    std::vector<int32_t> expected;
    for (int32_t tag = 1; tag <= kFrames; ++tag) expected.push_back(tag);
    EXPECT_EQ(tags, expected);
    auto* root = dynamic_cast<RootGraph*>(dynamic_cast<GraphIoWrapper*>(graph->getRoot())->getNode());
    // Both groups are walked because the main graph's stages are not direct children of the root.
    for (const NodeGroup* group : {static_cast<const NodeGroup*>(root),
                                   static_cast<const NodeGroup*>(root->getMainGraphHolder()->getMainGraph())}) {
      for (const auto& child : group->getChildren()) {
        if (const auto* stage = dynamic_cast<const StandInStage*>(child.get())) {
          // Stages behind the delays reach 40 only after the flush, so this check has to follow
          // it. A higher count would mean a merge sent a frame through a stage twice.
          EXPECT_EQ(stage->frames, kFrames) << nameOf(stage->stage);
        }
      }
    }
  }
  EXPECT_EQ(context_test::CountedImage::live.load(), 0);
}

}  // namespace
}  // namespace stelmar

namespace stelmar {
namespace {

// The contexts drive their proxy nodes: start sets them running, a flush closes the
// channel around itself, and set_proxy links a source to a target only when both have
// one, reporting each side that has none.
TEST(ContextGraphAssembly, ContextsDriveAndLinkTheirProxyNodes) {
  ScopedStage target(Stage::proxyTarget,
                     [](const StageRequest& r) { return std::make_unique<RecordingProxy>(r.capacity); });
  StageFactories::set(Stage::proxySource,
                      [](const StageRequest& r) { return std::make_unique<RecordingProxy>(r.capacity); });
  auto targetSettings = cpuSettings();
  targetSettings->setProxyTarget(1);
  auto sourceSettings = cpuSettings();
  sourceSettings->setProxySource(1);
  auto targetContext = ProcessingContext::create(std::move(targetSettings));
  auto sourceContext = ProcessingContext::create(std::move(sourceSettings));
  auto plainContext = ProcessingContext::create(cpuSettings());
  // These pointers are borrowed from the contexts' graphs, so the contexts must stay alive to the
  // end of the test. The casts rely on the factories registered above.
  auto* targetNode = static_cast<RecordingProxy*>(targetContext->proxyNode());
  auto* sourceNode = static_cast<RecordingProxy*>(sourceContext->proxyNode());
  ASSERT_NE(targetNode, nullptr);
  ASSERT_NE(sourceNode, nullptr);
  EXPECT_EQ(plainContext->proxyNode(), nullptr);

  targetContext->start();
  EXPECT_TRUE(targetNode->running);
  targetContext->flush();
  EXPECT_EQ(targetNode->closed, 1);
  EXPECT_EQ(targetNode->reopened, 1);

  // The order of the messages matters: the missing source is reported before the missing target.
  // The first case expects both, so the first failed check must not end the call.
  const std::string noSource = "Context should be configured as proxy source before setting up connection!";
  const std::string noTarget = "Context should be configured as proxy target before setting up connection!";
  struct Case {
    StelmarContext* target;
    StelmarContext* source;
    std::vector<std::string> lines;
    bool linked;
  };
  const Case cases[] = {
      {plainContext.get(), plainContext.get(), {noSource, noTarget}, false},
      {targetContext.get(), plainContext.get(), {noSource}, false},
      {plainContext.get(), sourceContext.get(), {noTarget}, false},
      {targetContext.get(), sourceContext.get(), {}, true},
  };
  for (const Case& c : cases) {
    // A fresh capture for each case keeps the messages of earlier cases out of the comparison.
    context_test::LogCapture log(3);
    // Cleared so that a link found afterwards was made by this case. The second case has a plain
    // source, so it must leave this node untouched too.
    sourceNode->target = nullptr;
    // The target is passed first and the source second, but connect is called on the source's node
    // with the target's node as its argument.
    StelmarContext::setProxy(*c.target, *c.source);
    EXPECT_EQ(log.lines(), c.lines);
    EXPECT_EQ(sourceNode->target != nullptr, c.linked);
  }
  EXPECT_EQ(sourceNode->target, targetNode);
}

}  // namespace
}  // namespace stelmar
