/*
 * Drives a Graph through a GraphHost: frames pushed at the host pass a GraphIoWrapper around an
 * optional node and return through an output callback, whose log the tests compare. Other tests
 * use a bare Graph to check serials, table size, the meta allocator, the image context and graph
 * meta entries. Lifetimes are checked by comparing the live counters of the test types with a
 * baseline, and for some malloc'd or owned objects by leaving the scope under ASan.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "base/Exception.h"
#include "GraphTestSupport.h"
#include "draw/ImageContext.h"
#include "graph/DelayFilter.h"
#include "graph/Graph.h"
#include "graph/GraphHost.h"
#include "graph/IdentityFilter.h"
#include "Raises.h"

namespace stelmar {
namespace {

using graph_test::TestHeader;
using graph_test::TestImage;
using graph_test::TestValue;

// Collects what the host's output callback sees.
struct Outputs {
  // The three vectors grow together, one element per delivered frame, so an index means the same
  // frame in each of them.
  std::vector<int64_t> serials;
  std::vector<bool> flushed;
  std::vector<int32_t> metaCounts;

  static void record(Frame frame, void* context) {
    auto* self = static_cast<Outputs*>(context);
    self->serials.push_back(frame.getHeader()->getSerial());
    self->flushed.push_back(frame.getHeader()->isFlushed());
    // -1 marks a frame without a table and keeps it apart from a table of zero entries.
    self->metaCounts.push_back(frame.getMeta() == nullptr ? -1 : frame.getMeta()->count());
  }
};

// A processing context's assembly: graph, wrapper around the node, host.
struct Hosted {
  // The node may be null; the wrapper then passes frames on by itself. The callback context is the
  // address of the outputs member, so a Hosted must not be moved while its host can still deliver,
  // and Owner::Unknown is passed because that member is no heap block to be freed.
  explicit Hosted(std::unique_ptr<Node> node) {
    graph = std::make_unique<Graph>(nullptr);
    graph->setRoot(std::make_unique<GraphIoWrapper>(std::move(node)));
    host.init(graph.get(), false);
    host.addOutputCallback(&Outputs::record, &outputs, Owner::Unknown, false);
  }
  // Keeps no reference to the new header and image, so they live only as long as the pipeline
  // holds them.
  void push() { host.push(Frame::fromImage(new TestHeader(), new TestImage(8, 4))); }

  // Declared before the host, hence destroyed after it: the host was initialised with a raw
  // pointer to this graph.
  std::unique_ptr<Graph> graph;
  GraphHost host;
  Outputs outputs;
};

TEST(GraphTest, DelayOfTwoEmitsLaterFlushesFlaggedAndRestartsSerials) {
  // The counters are static and shared by the whole executable, so the test compares against these
  // starting values and not against zero.
  const int32_t headers = TestHeader::live;
  const int32_t images = TestImage::live;
  {
    Hosted hosted(DelayFilter::create(2));
    for (int i = 0; i < 5; ++i) hosted.push();
    // A delay of two holds back the newest two frames: five pushes let out 0, 1 and 2 while 3 and
    // 4 wait for the flush.
    EXPECT_EQ(hosted.outputs.serials, (std::vector<int64_t>{0, 1, 2}));
    hosted.host.flush();
    EXPECT_EQ(hosted.outputs.serials, (std::vector<int64_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(hosted.outputs.flushed, (std::vector<bool>{false, false, false, true, true}));
    EXPECT_EQ(TestHeader::live, headers);  // nothing is held after the flush
    hosted.push();
    hosted.push();
    hosted.push();
    // Serials restart after the flush, and the delay fills again: of these three pushes only the
    // first has come out, with serial 0.
    EXPECT_EQ(hosted.outputs.serials.back(), 0);
    EXPECT_EQ(hosted.outputs.metaCounts.back(), Graph::kDefaultMetaSize);
  }
  // Two frames were still inside the delay when Hosted was destroyed, so this also proves that
  // teardown releases held frames.
  EXPECT_EQ(TestHeader::live, headers);
  EXPECT_EQ(TestImage::live, images);
}

TEST(GraphTest, WrapperWithoutNodeDeliversStampedFrames) {
  Hosted hosted(nullptr);
  hosted.push();
  hosted.push();
  hosted.push();
  EXPECT_EQ(hosted.outputs.serials, (std::vector<int64_t>{0, 1, 2}));
  // Nothing is held back here, yet the flush still restarts the numbering, as the next push shows.
  hosted.host.flush();
  hosted.push();
  EXPECT_EQ(hosted.outputs.serials.back(), 0);
  EXPECT_EQ(hosted.host.getMetaSize(), 32);
}

TEST(GraphTest, InputSourceStampsInputImageAndRegistersPrefilledValues) {
  Hosted hosted(nullptr);
  // Static because a lambda used as a plain function pointer cannot capture a local. It is reset
  // below so that a repeated run in the same process starts at zero.
  static int32_t allocations = 0;
  allocations = 0;
  hosted.graph->setMetaAllocator(
      [](void*) {
        ++allocations;
        Meta* table = Meta::create(4);
        // Entries are stored between setWritable and clearWritable, and the table is handed over
        // with writing closed again.
        table->setWritable();
        table->set(1, new TestValue(1));
        table->clearWritable();
        return table;
      },
      nullptr, Owner::Unknown);
  const int32_t values = TestValue::live;
  Ref<FrameHeader> header = makeRef<FrameHeader>();
  Ref<Image> image = makeRef<TestImage>(2, 2);
  // The test keeps its own references to header and image so that both can be inspected after the
  // push.
  hosted.host.push(Frame::fromImage(header.get(), image.get()));
  EXPECT_EQ(allocations, 1);
  EXPECT_EQ(header->getInputImage(), image.get());
  EXPECT_EQ(header->metaValueCount(), 1);
  // The value from slot 1 outlives the pushed frame because the header it was registered with is
  // still held; dropping the header below frees it.
  EXPECT_EQ(TestValue::live, values + 1);
  header.reset();
  EXPECT_EQ(TestValue::live, values);
}

TEST(GraphTest, MetaAllocatorReplacedOnceFreesDefaultContextNotGraph) {
  Graph graph(nullptr);
  // The test never frees this block: Owner::Receiver hands it to the graph.
  void* context = std::malloc(16);
  const Graph::MetaAllocator initial = graph.getMetaAllocator();
  EXPECT_EQ(initial.context, &graph);
  EXPECT_FALSE(ownerIsFreeable(initial.owner));  // the allocator never owns its graph
  graph.setMetaAllocator([](void*) { return Meta::create(3); }, context, Owner::Receiver);
  EXPECT_EQ(graph.getMetaAllocator().context, context);
  Ref<Meta> table = Ref<Meta>::share(graph.allocateMeta());
  // The size comes from the callback alone: it creates 3 entries although the graph's own meta
  // size is still 32.
  EXPECT_EQ(table->count(), 3);
  EXPECT_RAISES(graph.setMetaAllocator([](void*) { return Meta::create(1); }, nullptr, Owner::Unknown),
                "Meta allocation callback redefined in the Graph!");
  // The graph is still alive and frees the Receiver-owned context with itself (ASan).
  EXPECT_EQ(graph.getMetaSize(), 32);
}

TEST(GraphTest, OwnedImageContextGoesWithTheGraph) {
  // Released from its unique_ptr, the context belongs to nobody until setOwnsContext(true) makes
  // the graph its owner.
  ImageContext* owned = CpuContext::create().release();
  {
    Graph graph(owned);
    EXPECT_EQ(graph.getContext(), owned);
    graph.setOwnsContext(true);
  }  // freed here (ASan reports a leak otherwise)
  std::unique_ptr<CpuContext> borrowed = CpuContext::create();
  {
    Graph graph(borrowed.get());
    // Not owning is the default; if the graph freed this context, the unique_ptr would free it a
    // second time.
    EXPECT_FALSE(graph.ownsContext());
  }
}

TEST(GraphTest, SerialsAndMetaSize) {
  Graph graph(nullptr);
  EXPECT_EQ(graph.nextSerial(), 0);
  EXPECT_EQ(graph.nextSerial(), 1);
  EXPECT_EQ(graph.nextSerial(), 2);
  graph.resetSerial();
  EXPECT_EQ(graph.nextSerial(), 0);
  // The requirement can only raise the size: 24 is below the initial 32 and changes nothing, while
  // 40 replaces it.
  graph.requireMetaSize(24);
  EXPECT_EQ(graph.getMetaSize(), 32);
  graph.requireMetaSize(40);
  EXPECT_EQ(graph.getMetaSize(), 40);
  Ref<Meta> table = Ref<Meta>::share(graph.allocateMeta());
  EXPECT_EQ(table->count(), 40);
}

TEST(GraphTest, GraphMetaOwnsEntriesAndStoringTheSameObjectKeepsIt) {
  const int32_t values = TestValue::live;
  {
    Graph graph(nullptr);
    // Declared after the graph so that it is destroyed first, since it points at the graph by the
    // end of this block.
    IdentityFilter node;
    auto* object = new TestValue(5);
    graph.setGraphMeta(3, object);
    graph.setGraphMeta(3, object);  // the same object: kept, not freed
    EXPECT_EQ(graph.readGraphMeta<TestValue*>(3, nullptr), object);
    EXPECT_EQ(object->tag, 5);
    graph.setGraphMeta(3, new TestValue(6));  // replaces and frees the old one
    // One value above the baseline: 6 is stored, and 5 was freed when it was replaced.
    EXPECT_EQ(TestValue::live, values + 1);

    graph.setGraphMeta(8, true);
    EXPECT_TRUE(graph.readGraphMeta<bool>(8, false));
    graph.clearGraphMeta(8);
    EXPECT_FALSE(graph.readGraphMeta<bool>(8, false));
    // An index out of range raises, unlike the cleared slot 8, which quietly yields the default.
    EXPECT_THROW(graph.readGraphMeta<bool>(64, false), Exception);

    // A node without a graph consumes the value and reads the default.
    node.setGraphMeta(3, new TestValue(7));
    // Still only the 6 held by the graph: the 7 given to the detached node is already freed.
    EXPECT_EQ(TestValue::live, values + 1);
    EXPECT_EQ(node.readGraphMeta<int32_t>(2, 11), 11);
    node.setGraph(&graph);
    node.setGraphMeta(2, int32_t{12});
    EXPECT_EQ(node.readGraphMeta<int32_t>(2, 11), 12);
  }
  EXPECT_EQ(TestValue::live, values);
}

TEST(GraphTest, ImageCallbackSeesContentAndFreesItsContext) {
  static std::vector<Image*> seen;
  seen.clear();
  {
    Hosted hosted(std::make_unique<IdentityFilter>());
    void* context = std::malloc(8);
    hosted.host.addImageCallback([](Image* image, void*) { seen.push_back(image); }, context, Owner::Receiver);
    Ref<Image> image = makeRef<TestImage>(3, 3);
    hosted.host.push(Frame::fromImage(new TestHeader(), image.get()));
    // ASSERT, not EXPECT, because the next line indexes the vector.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], image.get());
  }
}

}  // namespace
}  // namespace stelmar
