// Where the root and the main graph ask for the optional features' nodes. The factories
// build nothing, so the probe of the factories is the only trace of the asking; each
// call is stamped with how far the assembly had come.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "debug/InactiveFeatures.h"
#include "graph/Graph.h"
#include "graph/GraphicBufferLockFilter.h"
#include "graph/LookAheadFilter.h"
#include "pipeline/FenceNode.h"
#include "pipeline/GpuAdapters.h"
#include "pipeline/MainGraph.h"
#include "pipeline/OutputStage.h"
#include "pipeline/RootGraph.h"
#include "pipeline/WarpNode.h"
#include "settings/Settings.h"
#include "stabilizer/StabilizerNode.h"

namespace stelmar {
namespace {

std::string kindOf(const Node* node) {
  if (node == nullptr) return "start";
  if (dynamic_cast<const MainGraph*>(node) != nullptr) return "main";
  if (dynamic_cast<const ToGpu*>(node) != nullptr) return "toGpu";
  if (dynamic_cast<const OutputStage*>(node) != nullptr) return "output";
  if (dynamic_cast<const NotifyListenersFilter*>(node) != nullptr) return "notify";
  if (dynamic_cast<const GraphicBufferLockFilter*>(node) != nullptr) return "lock";
  if (dynamic_cast<const ToRasterOutput*>(node) != nullptr) return "readBack";
  if (dynamic_cast<const FenceNode*>(node) != nullptr) return "fence";
  return "other";
}

// The root graph's last child so far; inside the main graph, also the delays and merges
// it has made and whether its warp node is placed.
std::string placeOf(const RootGraph& root) {
  const auto& children = root.getChildren();
  std::string place = kindOf(children.empty() ? nullptr : children.back().get());
  const MainGraphHolder* holder = root.getMainGraphHolder();
  const MainGraph* main = holder == nullptr ? nullptr : holder->getMainGraph();
  if (main == nullptr) return place;
  bool warp = false;
  for (const auto& child : main->getChildren()) warp = warp || dynamic_cast<const WarpNode*>(child.get()) != nullptr;
  return place + " | " + std::to_string(main->getDelays().size()) + "d " +
         std::to_string(main->getMergeNodes().size()) + "m" + (warp ? " warp" : "");
}

struct Asked {
  std::string factory;
  std::string place;
  bool operator==(const Asked& other) const { return factory == other.factory && place == other.place; }
};

std::ostream& operator<<(std::ostream& out, const Asked& asked) { return out << asked.factory << " @ " << asked.place; }

struct Assembly {
  std::vector<Asked> asked;
  std::vector<std::string> rootChildren;
  bool handlesClear = false;
};

Assembly assemble(Settings& settings) {
  LogCapture quiet(5);
  Assembly result;
  Graph graph(nullptr);
  auto owned = std::make_unique<RootGraph>(&settings);
  RootGraph* root = owned.get();
  setInactiveFactoryProbe([&](const char* factory) { result.asked.push_back({factory, placeOf(*root)}); });
  graph.setRoot(std::move(owned));
  setInactiveFactoryProbe({});
  for (const auto& child : root->getChildren()) result.rootChildren.push_back(kindOf(child.get()));
  const MainGraphHolder* holder = root->getMainGraphHolder();
  result.handlesClear = root->getLumaMappingHolder() == nullptr && root->getRegionOverlayHolder() == nullptr &&
                        root->getPostStageHolder() == nullptr &&
                        (holder == nullptr || (holder->getTrackerNode() == nullptr &&
                                               holder->getAutoZoomNode() == nullptr &&
                                               holder->getBoxStartNode() == nullptr));
  return result;
}

// The main graph's questions, for a stabilizer of latency 2 (one delay before the
// tracker-linked and auto-zoom nodes) and auto zoom of latency 4 (the second delay,
// which the first placeholder stage is given).
std::vector<Asked> mainGraphAsks(bool rendersOutput) {
  std::vector<Asked> asked = {
      {"TrackerNode", "main | 0d 0m"},         {"FocusObjectNode", "main | 0d 0m"},
      {"TrackerLinkedNode", "main | 1d 0m"},   {"AutoZoomNode", "main | 1d 0m"},
      {"PlaceholderStage1", "main | 2d 0m"},   {"PlaceholderStage2", "main | 2d 0m"},
  };
  if (rendersOutput) asked.push_back({"FrameDifferenceFilter", "main | 2d 0m"});
  asked.push_back({"ParallelBranchNode", "main | 2d 0m"});
  // The box start follows the merge of the delayed chain; the last placeholders come
  // before the warp node.
  for (const char* factory :
       {"BoxStartFilter", "PlaceholderStage3", "PlaceholderStage4", "PlaceholderStage5", "PlaceholderStage6"}) {
    asked.push_back({factory, "main | 2d 1m"});
  }
  return asked;
}

TEST(OptionalFeatureAssembly, EveryFactoryIsAskedOnceAtItsPlace) {
  const std::string afterMain = "main | 2d 1m warp";
  struct Case {
    int32_t renderMode;
    int32_t renderOutput;
    std::vector<Asked> rootAsks;
  };
  const Case cases[] = {
      // GPU modes: luma mapping and region overlay right after the main graph, the info
      // overlay before the output stage, the post stage after the read-back ...
      {0, 1,
       {{"LumaMappingNode", afterMain},
        {"RegionOverlayNode", afterMain},
        {"InfoOverlayNode", afterMain},
        {"PostStageNode", "readBack | 2d 1m warp"}}},
      // ... and before the fence.
      {3, 1,
       {{"LumaMappingNode", afterMain},
        {"RegionOverlayNode", afterMain},
        {"InfoOverlayNode", afterMain},
        {"PostStageNode", "notify | 2d 1m warp"}}},
      // The CPU mode has no luma mapping or region overlay.
      {4, 1, {{"InfoOverlayNode", afterMain}, {"PostStageNode", "lock | 2d 1m warp"}}},
      // Without an output image, no info overlay, no frame difference and no warp node.
      {4, 0, {{"PostStageNode", "main | 2d 1m"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "render mode " << c.renderMode << " output " << c.renderOutput);
    Settings settings;
    settings.setRenderMode(c.renderMode);
    settings.setRenderOutputImage(c.renderOutput);
    settings.getStabilizerSettings().setMode(StabilizeMode::gyro);
    settings.getStabilizerSettings().setLatency(2);
    settings.getAutoZoomSettings().setMode(1);
    settings.getAutoZoomSettings().setLatency(4);
    const Assembly assembly = assemble(settings);
    std::vector<Asked> expected = mainGraphAsks(c.renderOutput != 0);
    expected.insert(expected.end(), c.rootAsks.begin(), c.rootAsks.end());
    EXPECT_EQ(assembly.asked, expected);
    EXPECT_TRUE(assembly.handlesClear);
  }
}

// Without a main graph only the root graph asks; the fence still follows the post
// stage's place.
TEST(OptionalFeatureAssembly, WithoutMainGraphOnlyTheRootGraphAsks) {
  Settings settings;
  settings.getGeneralSettings().setFeatureFlags(0);
  settings.setRenderMode(3);
  const Assembly assembly = assemble(settings);
  EXPECT_EQ(assembly.asked, (std::vector<Asked>{{"LumaMappingNode", "toGpu"},
                                                {"RegionOverlayNode", "toGpu"},
                                                {"InfoOverlayNode", "toGpu"},
                                                {"PostStageNode", "notify"}}));
  EXPECT_EQ(assembly.rootChildren, (std::vector<std::string>{"toGpu", "output", "notify", "fence"}));
  EXPECT_TRUE(assembly.handlesClear);
}

}  // namespace
}  // namespace stelmar
