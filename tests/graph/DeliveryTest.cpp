#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GraphTestSupport.h"
#include "graph/Graph.h"
#include "graph/IdentityFilter.h"
#include "graph/Node.h"
#include "graph/NodeGroup.h"

namespace stelmar {
namespace {

using graph_test::newFrame;
using graph_test::newLambdaFilter;
using graph_test::RecordingSink;
using graph_test::TestHeader;
using graph_test::TestImage;

class PlainSource : public SourceNode {};

TEST(DeliveryTest, SourceWithoutOutputsKeepsPriorCountsAndFreesUncounted) {
  const int32_t images = TestImage::live;
  const int32_t headers = TestHeader::live;
  PlainSource source;
  Ref<Image> held = makeRef<TestImage>(4, 4);
  Frame frame = Frame::fromImage(new TestHeader(), held.get());
  source.send(frame);
  EXPECT_EQ(held->referenceCount(), 1);
  EXPECT_EQ(TestHeader::live, headers);  // nobody had counted the header
  held.reset();
  EXPECT_EQ(TestImage::live, images);
}

TEST(DeliveryTest, EmptyFrameCallsNoCallbackAndFrameWithoutContentIsReleased) {
  PlainSource source;
  RecordingSink sink;
  ASSERT_EQ(source.connect(&sink), &sink);
  source.send(Frame::empty());
  EXPECT_TRUE(sink.seen.empty());

  // Header and table but no content: the delivery drops it and gives the counts back.
  const int32_t headers = TestHeader::live;
  Ref<Meta> table = Ref<Meta>::share(Meta::create(2));
  source.send(Frame::withHeader(new TestHeader(), table.get()));
  EXPECT_TRUE(sink.seen.empty());
  EXPECT_EQ(TestHeader::live, headers);
  EXPECT_EQ(table->referenceCount(), 1);
}

TEST(DeliveryTest, FanOutGivesLaterPortsTheirOwnTableCopies) {
  PlainSource source;
  std::vector<Meta*> tables;
  std::vector<int32_t> tableCounts;
  std::vector<int> order;
  std::vector<MetaValue*> written;
  std::unique_ptr<FilterNode> filters[3];
  RecordingSink sinks[3];
  for (int i = 0; i < 3; ++i) {
    filters[i].reset(newLambdaFilter([&, i](Frame frame) {
      order.push_back(i);
      tables.push_back(frame.getMeta());
      tableCounts.push_back(frame.getMeta()->referenceCount());
      EXPECT_TRUE(frame.getMeta()->isWritable());
      EXPECT_EQ(frame.getMetaEntry(0), nullptr);  // no branch sees another's change
      auto* value = new graph_test::TestValue(i);  // the header takes it over
      written.push_back(value);
      return frame.setMetaEntry(0, value);
    }));
    ASSERT_EQ(source.connect(filters[i].get()), filters[i].get());
    filters[i]->connect(&sinks[i]);
  }
  Meta* arrived = Meta::create(4);
  Frame frame = newFrame(arrived);
  arrived->increment();  // the test's own hold, to look at the table afterwards
  const int32_t headers = TestHeader::live;
  source.send(frame);

  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  ASSERT_EQ(tables.size(), 3u);
  EXPECT_EQ(tables[0], arrived);
  EXPECT_NE(tables[1], arrived);
  EXPECT_NE(tables[2], arrived);
  EXPECT_NE(tables[1], tables[2]);
  // The callback's count and the delivery's own around it (plus the test's for the
  // first); the last port's frame is its own copy, counted once more.
  EXPECT_EQ(tableCounts[0], 3);
  EXPECT_EQ(tableCounts[1], 2);
  EXPECT_EQ(tableCounts[2], 3);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(sinks[i].seen.size(), 1u);
    EXPECT_EQ(sinks[i].seen[0].content, frame.getContent());
  }
  EXPECT_EQ(arrived->get(0), written[0]);  // written in place while the first filter ran
  EXPECT_EQ(arrived->referenceCount(), 1);
  EXPECT_EQ(TestHeader::live, headers - 1);  // everything the push counted is given back
  arrived->decrement();
}

TEST(DeliveryTest, ChainOfSourceFilterSinkBalancesCounts) {
  PlainSource source;
  IdentityFilter filter;
  RecordingSink sink;
  ASSERT_NE(source.connect(&filter), nullptr);
  ASSERT_NE(filter.connect(&sink), nullptr);
  Ref<FrameHeader> header = makeRef<FrameHeader>();
  Ref<Meta> table = Ref<Meta>::share(Meta::create(2));
  const int32_t images = TestImage::live;
  Frame frame = Frame::fromImage(header.get(), new TestImage(2, 2));
  frame.setMeta(table.get());
  source.send(frame);
  ASSERT_EQ(sink.seen.size(), 1u);
  // Ours and the send's, then each single-port delivery holds the frame and its
  // "copy" (the same parts) around the callback: 1 + 1 + 2 + 2.
  EXPECT_EQ(sink.seen[0].headerCount, 6);
  EXPECT_EQ(header->referenceCount(), 1);
  EXPECT_EQ(table->referenceCount(), 1);
  EXPECT_EQ(TestImage::live, images);  // the uncounted image was freed
}

TEST(DeliveryTest, ConnectionRulesAndInputPorts) {
  IdentityFilter filter;
  PlainSource source;
  RecordingSink sink;
  EXPECT_EQ(filter.connect(&source), nullptr);  // a source has no input
  EXPECT_EQ(filter.getOutputs(), nullptr);
  EXPECT_EQ(filter.getInput(1), nullptr);
  EXPECT_EQ(filter.getInput(0), filter.getInput(0));
  Port* sinkPort = sink.getInput(3);
  EXPECT_EQ(sinkPort->getInputIndex(), 3);
  EXPECT_EQ(sink.getInput(0), sinkPort);
  EXPECT_FALSE(filter.setOutput(1, sinkPort));
  EXPECT_FALSE(filter.setOutput(0, nullptr));
  EXPECT_EQ(filter.connectTo(&sink, 5), &sink);
  EXPECT_EQ(sinkPort->getSource(), &filter);
}

TEST(DeliveryTest, NodesAndPortsMayBeFreedInEitherOrder) {
  // The upstream chain owns the port of the node it feeds; freeing either first is safe.
  for (bool upstreamFirst : {true, false}) {
    auto upstream = std::make_unique<IdentityFilter>();
    auto downstream = std::make_unique<IdentityFilter>();
    auto unconnected = std::make_unique<IdentityFilter>();
    upstream->connect(downstream.get());
    unconnected->getInput(0);
    if (upstreamFirst) {
      upstream.reset();
      downstream.reset();
    } else {
      downstream.reset();
      upstream.reset();
    }
  }
}

// populate adds A, null and B.
class PairGroup : public NodeGroup {
 public:
  PairGroup(std::unique_ptr<Node> a, std::unique_ptr<Node> b) : a_(std::move(a)), b_(std::move(b)) {}
  void populate(NodeGroupBuilder& builder) override {
    builder.add(std::move(a_));
    builder.add(nullptr);
    builder.add(std::move(b_));
  }

 private:
  std::unique_ptr<Node> a_, b_;
};

class EmptyGroup : public NodeGroup {
 public:
  void populate(NodeGroupBuilder&) override {}
};

// Two children linked to group input 0; both feed the group's single output chain.
class TwoInputChildren : public NodeGroup {
 public:
  explicit TwoInputChildren(std::vector<int>* order) : order_(order) {}
  void populate(NodeGroupBuilder& builder) override {
    for (int id = 0; id < 2; ++id) {
      std::vector<int>* order = order_;
      Node* child = builder.addChild(std::unique_ptr<Node>(newLambdaFilter([order, id](Frame frame) {
        order->push_back(id);
        return frame;
      })));
      builder.linkInput(child, 0);
    }
  }

 private:
  std::vector<int>* order_;
};

TEST(NodeGroupTest, ChainsChildrenAndSkipsNull) {
  std::vector<int> order;
  auto* a = newLambdaFilter([&](Frame f) { order.push_back(1); return f; });
  auto* b = newLambdaFilter([&](Frame f) { order.push_back(2); return f; });
  Graph graph(nullptr);
  graph.setRoot(std::make_unique<PairGroup>(std::unique_ptr<Node>(a), std::unique_ptr<Node>(b)));
  Node* group = graph.getRoot();
  EXPECT_EQ(group->getInput(0), a->getInput(0));
  RecordingSink sink;
  ASSERT_EQ(group->connect(&sink), &sink);
  EXPECT_EQ(b->getOutputs(), sink.getInput(0));
  EXPECT_EQ(sink.getInput(0)->getSource(), group);

  PlainSource source;
  source.connect(group);
  source.send(newFrame(Meta::create(2)));
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(sink.seen.size(), 1u);
}

TEST(NodeGroupTest, EmptyGroupHasNoInputOrOutput) {
  Graph graph(nullptr);
  graph.setRoot(std::make_unique<EmptyGroup>());
  RecordingSink sink;
  EXPECT_EQ(graph.getRoot()->getInput(0), nullptr);
  EXPECT_FALSE(graph.getRoot()->setOutput(0, sink.getInput(0)));
}

TEST(NodeGroupTest, LaterLinkedChildReceivesFirst) {
  std::vector<int> order;
  Graph graph(nullptr);
  graph.setRoot(std::make_unique<TwoInputChildren>(&order));
  PlainSource source;
  ASSERT_NE(source.connect(graph.getRoot()), nullptr);
  EXPECT_EQ(graph.getRoot()->getInput(0), graph.getRoot()->getInput(0));
  source.send(newFrame(Meta::create(2)));
  EXPECT_EQ(order, (std::vector<int>{1, 0}));
}

}  // namespace
}  // namespace stelmar
