/*
 * Checks that a frame sent through the node comes out with a meta entry holding a fence, and that
 * without a context it comes out with no such entry. The fixture builds a header, a meta table and
 * a frame on top of both; the tests hand that frame to apply and look up the slot in the frame
 * returned. The table is made writable before apply runs and has that state cleared in teardown.
 */
#include "pipeline/FenceNode.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "gpu/RenderFence.h"
#include "settings/MetaSlots.h"
#include "base/RefCounted.h"
#include "draw/ImageContext.h"
#include "graph/Frame.h"
#include "graph/FrameHeader.h"
#include "graph/Graph.h"
#include "graph/Meta.h"

namespace stelmar {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

class FenceNodeTest : public ::testing::Test {
 protected:
  void TearDown() override { table_->clearWritable(); }

  void SetUp() override {
    header_ = Ref<FrameHeader>::share(FrameHeader::create(DateTime::fromTicks(1000), TimeSpan::fromTicks(280000),
                                                          1500.0f, TimeSpan::fromTicks(150000), 1.0f, kInf, kInf));
    table_ = Ref<Meta>::share(Meta::create(MetaSlots::count()));
    // As in a running graph, where the input's table is writable while apply runs.
    table_->setWritable();
    frame_ = Frame::create(header_.get(), nullptr, 64.0f, 48.0f, FrameTransform{}, table_.get());
  }

  Ref<FrameHeader> header_;
  Ref<Meta> table_;
  Frame frame_;
};

TEST_F(FenceNodeTest, StoresTheContextFenceInTheRenderFenceSlot) {
  auto node = std::make_unique<FenceNode>();
  std::unique_ptr<CpuContext> context = CpuContext::create();
  Graph graph(context.get());
  node->setGraph(&graph);

  Frame out = node->apply(frame_);
  auto* entry = dynamic_cast<RenderFenceEntry*>(out.getMetaEntry(MetaSlots::renderFence));
  ASSERT_NE(entry, nullptr);
  std::unique_ptr<Promise> fence = entry->takePromise();
  ASSERT_NE(fence, nullptr);
  // Taking the promise empties the entry, so a second take yields null and at most one consumer
  // gets the fence.
  EXPECT_EQ(entry->takePromise(), nullptr);
}

TEST_F(FenceNodeTest, WithoutAGraphContextTheFrameGoesOnUnfenced) {
  auto node = std::make_unique<FenceNode>();
  EXPECT_EQ(node->apply(frame_).getMetaEntry(MetaSlots::renderFence), nullptr);

  // Unlike the node above, which was never given a graph, this one has a graph whose context is
  // null.
  Graph graph(nullptr);
  node->setGraph(&graph);
  EXPECT_EQ(node->apply(frame_).getMetaEntry(MetaSlots::renderFence), nullptr);
}

}  // namespace
}  // namespace stelmar
