/*
 * Pins down how the factories of features that are switched off behave: they build nothing. One
 * group reports through out-values, which must be cleared if given and ignored if null. The other
 * returns its node directly and must answer null, whatever optional collaborator it is handed.
 * Default settings are used throughout.
 */
#include "debug/InactiveFeatures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "settings/Settings.h"
#include "graph/DelayFilter.h"
#include "graph/IdentityFilter.h"

namespace stelmar {
namespace {

// Does nothing when called; the tests only need a valid, non-null address of this interface.
struct FakeTracker : TrackerControl {
  void start(FloatBox2D) override {}
};

struct FakeAutoZoom : AutoZoomControl {
  void force() override {}
  void select(int32_t, uint8_t) override {}
  void pan(float, float) override {}
  void scale(float) override {}
  void setFlag(uint8_t) override {}
};

// Factories that clear a node and a plain node handle.
using NodeHandleFactory = std::function<void(std::unique_ptr<Node>*, Node**, Settings&)>;

// Wraps factories with different parameter lists in one signature, so a single loop can test them
// all. A further factory with a plain node handle only needs another entry here.
std::vector<NodeHandleFactory> nodeHandleFactories() {
  return {
      [](std::unique_ptr<Node>* n, Node** h, Settings& s) {
        LumaMappingNode::create(n, h, s.getLumaMappingSettings());
      },
      [](std::unique_ptr<Node>* n, Node** h, Settings& s) {
        RegionOverlayNode::create(n, h, s.getRegionOverlaySettings());
      },
      [](std::unique_ptr<Node>* n, Node** h, Settings& s) { PostStageNode::create(n, h, s); },
      [](std::unique_ptr<Node>* n, Node** h, Settings& s) {
        // Lives only for this call, so nothing created here may hold on to its address.
        FakeTracker tracker;
        TrackerLinkedNode::create(n, h, s.getTrackerLinkedSettings(), &tracker);
      },
      [](std::unique_ptr<Node>* n, Node** h, Settings& s) {
        ParallelBranchNode::create(n, h, s.getParallelBranchSettings());
      },
  };
}

TEST(InactiveFeaturesTest, OutValueFactoriesClearWhatTheyAreGivenAndSkipNullOutValues) {
  Settings settings;
  for (const auto& factory : nodeHandleFactories()) {
    IdentityFilter other;
    // Both out-values start non-null; otherwise a factory that never wrote to them would pass too.
    std::unique_ptr<Node> node = std::make_unique<IdentityFilter>();
    Node* handle = &other;
    factory(&node, &handle, settings);
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(handle, nullptr);
    // The second call passes no out-values at all and must simply return, without writing through
    // the null pointers.
    factory(nullptr, nullptr, settings);
  }

  FakeTracker tracker;
  std::unique_ptr<Node> node = std::make_unique<IdentityFilter>();
  TrackerControl* trackerOut = &tracker;
  TrackerNode::create(&node, &trackerOut, settings);
  EXPECT_EQ(node, nullptr);
  EXPECT_EQ(trackerOut, nullptr);
  TrackerNode::create(nullptr, nullptr, settings);

  FakeAutoZoom autoZoom;
  node = std::make_unique<IdentityFilter>();
  AutoZoomControl* autoZoomOut = &autoZoom;
  AutoZoomNode::create(&node, &autoZoomOut, settings);
  EXPECT_EQ(node, nullptr);
  EXPECT_EQ(autoZoomOut, nullptr);
  AutoZoomNode::create(nullptr, nullptr, settings);
}

TEST(InactiveFeaturesTest, NodeFactoriesAnswerNone) {
  Settings settings;
  FakeTracker tracker;
  const AutoZoomSettings& autoZoom = settings.getAutoZoomSettings();
  EXPECT_EQ(FocusObjectNode::create(settings), nullptr);
  // A real delay filter and a null one are both tried, since the answer must not depend on it.
  std::unique_ptr<DelayFilter> delay = DelayFilter::create(3);
  EXPECT_EQ(PlaceholderStage1::create(settings, delay.get()), nullptr);
  EXPECT_EQ(PlaceholderStage1::create(settings, nullptr), nullptr);
  EXPECT_EQ(PlaceholderStage2::create(settings), nullptr);
  EXPECT_EQ(FrameDifferenceFilter::create(4, 13), nullptr);
  EXPECT_EQ(BoxStartFilter::create(settings, &tracker), nullptr);
  EXPECT_EQ(BoxStartFilter::create(settings, nullptr), nullptr);
  EXPECT_EQ(PlaceholderStage3::create(settings), nullptr);
  EXPECT_EQ(PlaceholderStage4::create(autoZoom), nullptr);
  EXPECT_EQ(PlaceholderStage5::create(autoZoom), nullptr);
  EXPECT_EQ(PlaceholderStage6::create(autoZoom), nullptr);
}

TEST(InactiveFeaturesTest, InfoOverlayReleasesTheVersionText) {
  Settings settings;
  // At 200 characters the text is too long for the string's internal buffer and lies on the heap.
  // std::move is only a cast, so the text is empty afterwards only if the factory really took it
  // over.
  std::string version(200, 'v');
  EXPECT_EQ(InfoOverlayNode::create(settings.getInfoOverlaySettings(), std::move(version)), nullptr);
  EXPECT_TRUE(version.empty());
}

}  // namespace
}  // namespace stelmar
