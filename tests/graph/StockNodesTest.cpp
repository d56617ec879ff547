/*
 * Wires a bare source to a node under test and the node to a recording sink, sends small frames
 * with chosen serials and compares what arrives. The nodes must be connected before the first
 * send, since the frames run from source to sink inside that call. A live-header count, read
 * before and after, shows whether dropped, replaced or flushed frames were released. The merge
 * tests join frames by serial, the delay and look-ahead tests hold frames back in a queue, and the
 * rest cover gating, port selection, chaining, callbacks and log messages.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/Exception.h"
#include "GraphTestSupport.h"
#include "LogCapture.h"
#include "graph/CallbackSink.h"
#include "graph/DelayFilter.h"
#include "graph/GateFilter.h"
#include "graph/Graph.h"
#include "graph/IdentityFilter.h"
#include "graph/InputSource.h"
#include "graph/LookAheadFilter.h"
#include "graph/MergeNode.h"
#include "graph/SequenceNode.h"
#include "graph/SwitchFilter.h"

namespace stelmar {
namespace {

using graph_test::RecordingSink;
using graph_test::TestHeader;
using graph_test::TestImage;
using graph_test::TestValue;

class PlainSource : public SourceNode {};

// A frame with its own header of the given serial and a table of 8 entries, counted once
// for the sender.
Frame serialFrame(int64_t serial) {
  auto* header = new TestHeader();
  header->setSerial(serial);
  Frame frame = Frame::fromImage(header, new TestImage(4, 4));
  frame.setMeta(Meta::create(8));
  return frame;
}

// Stores a tagged value in one slot and returns the frame that setMetaEntry answers, which callers
// must use from then on. The table is marked writable just around this one store, so the frame is
// sent with the mark cleared. The slot has to lie within the 8 entries made by serialFrame.
Frame withEntry(Frame frame, int32_t slot, int32_t tag) {
  frame.getMeta()->setWritable();
  Frame changed = frame.setMetaEntry(slot, new TestValue(tag));
  frame.getMeta()->clearWritable();
  return changed;
}

// Two sources on inputs 0 and 1 of a merge with 4 rows, so a serial waits in row serial modulo 4.
// Members are destroyed in reverse order: the sink goes first, then the merge with any frames it
// still holds, then the sources.
struct MergeFixture {
  MergeFixture() : merge(2, 4) {
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(sources[i].connectTo(&merge, i));
    merge.connect(&sink);
  }
  PlainSource sources[2];
  MergeNode merge;
  RecordingSink sink;
};

TEST(MergeNodeTest, JoinsFramesOfOneSerialAndOverlaysTables) {
  // The baseline is read outside the block and compared after it, because the fixture may keep
  // frames until it is destroyed.
  const int32_t headers = TestHeader::live;
  {
    MergeFixture f;
    Frame first = withEntry(serialFrame(7), 2, 20);
    Frame second = withEntry(serialFrame(7), 5, 50);
    MetaValue* fromSecond = second.getMetaEntry(5);
    f.sources[0].send(first);
    // Serial 7 fills only input 0 of its row, so the merge waits for the other input.
    EXPECT_TRUE(f.sink.seen.empty());
    f.sources[1].send(second);
    ASSERT_EQ(f.sink.seen.size(), 1u);
    // The joined frame keeps the image of input 0 but carries a different table from the one input
    // 0 sent.
    EXPECT_EQ(f.sink.seen[0].content, first.getContent());
    Meta* merged = f.sink.seen[0].meta;
    EXPECT_NE(merged, first.getMeta());
    EXPECT_EQ(f.sink.seen[0].serial, 7);
    (void)fromSecond;
    // Valid inputs are 0 and 1; an index on either side of that range answers null.
    EXPECT_EQ(f.merge.getInput(2), nullptr);
    EXPECT_EQ(f.merge.getInput(-1), nullptr);
  }
  EXPECT_EQ(TestHeader::live, headers);
}

TEST(MergeNodeTest, MergedTableHoldsBothInputsEntries) {
  MergeFixture f;
  std::vector<MetaValue*> entries;
  auto probe = std::make_unique<CallbackSink>();
  // Look at the merged table while it is alive.
  struct Capture {
    std::vector<MetaValue*>* entries;
  } capture{&entries};
  // The callback captures nothing and reaches the vector through its context pointer. That context
  // lives on the stack, so it is registered as Owner::Unknown rather than handed over to be freed.
  probe->addCallback(
      [](Frame frame, void* context) {
        auto* c = static_cast<Capture*>(context);
        // Keeps the addresses of the 8 entries. They are later compared as pointers and not
        // followed, as the merged table may be gone by then.
        for (int32_t i = 0; i < frame.getMeta()->count(); ++i) c->entries->push_back(frame.getMetaEntry(i));
      },
      &capture, Owner::Unknown, false);
  MergeNode merge(2, 4);
  PlainSource a, b;
  a.connectTo(&merge, 0);
  b.connectTo(&merge, 1);
  merge.connect(probe.get());
  Frame first = withEntry(serialFrame(3), 2, 20);
  // Fills slot 5, which the first frame leaves unset, and slot 2, which both frames set, so one
  // merge shows both the union and the conflict.
  Frame second = withEntry(withEntry(serialFrame(3), 5, 50), 2, 21);
  // The entry pointers are read before the sends, which hand the frames on.
  MetaValue* firstTwo = first.getMetaEntry(2);
  MetaValue* secondTwo = second.getMetaEntry(2);
  MetaValue* secondFive = second.getMetaEntry(5);
  a.send(first);
  b.send(second);
  ASSERT_EQ(entries.size(), 8u);
  EXPECT_NE(entries[2], firstTwo);
  EXPECT_EQ(entries[2], secondTwo);  // later inputs win
  EXPECT_EQ(entries[5], secondFive);
}

TEST(MergeNodeTest, UnmatchedSerialsWaitAndAreOverwrittenInTheirRow) {
  const int32_t headers = TestHeader::live;
  {
    MergeFixture f;
    f.sources[0].send(serialFrame(7));
    f.sources[1].send(serialFrame(11));  // row 3 too, other serial: nothing
    EXPECT_TRUE(f.sink.seen.empty());
    f.sources[0].send(serialFrame(11));  // replaces (releases) input 0's serial 7
    ASSERT_EQ(f.sink.seen.size(), 1u);
    EXPECT_EQ(f.sink.seen[0].serial, 11);
    // The 7 was replaced and both 11s were joined and passed on, so no header is alive even though
    // the merge still exists.
    EXPECT_EQ(TestHeader::live, headers);
    f.sources[0].send(serialFrame(1));
    f.merge.flush();  // releases what the ring holds
    EXPECT_EQ(TestHeader::live, headers);
    // Its partner from input 0 went with the flush, so this frame finds no match and the sink
    // stays at one. It waits in the ring until the fixture is destroyed, which the count after the
    // block covers.
    f.sources[1].send(serialFrame(1));
    EXPECT_EQ(f.sink.seen.size(), 1u);
  }
  EXPECT_EQ(TestHeader::live, headers);
}

TEST(MergeNodeTest, RowsOfWrappedSerialsAndDepthChecks) {
  MergeRing ring(4, 1);
  struct Case {
    int64_t serial;
    int32_t row;
  };
  // Rows are the serial modulo 4, never negative: -1 gives 3, where the plain % operator would
  // give -1 and index outside the ring. INT32_MAX + 2 is 2147483649, or 4 * 536870912 + 1, hence
  // row 1.
  const Case cases[] = {{0, 0}, {7, 3}, {11, 3}, {-1, 3}, {-4, 0}, {INT32_MIN, 0}, {int64_t{INT32_MAX} + 2, 1}};
  for (const Case& c : cases) EXPECT_EQ(ring.rowOf(c.serial), c.row) << c.serial;
  // Without a row there is nowhere to put a frame, so a depth of 0 is refused in the constructor,
  // as is a negative number of inputs.
  EXPECT_THROW(MergeNode(2, 0), Exception);
  EXPECT_THROW(MergeNode(-1, 2), Exception);
}

TEST(MergeNodeTest, ThreeInputsFreeTheIntermediateTable) {
  const int32_t headers = TestHeader::live;
  {
    MergeNode merge(3, 2);
    PlainSource sources[3];
    RecordingSink sink;
    for (int i = 0; i < 3; ++i) sources[i].connectTo(&merge, i);
    merge.connect(&sink);
    // Each frame sets a slot of its own. Three tables are overlaid, so the result of joining two
    // of them is itself replaced and has to be freed.
    for (int i = 0; i < 3; ++i) sources[i].send(withEntry(serialFrame(4), i, i));
    EXPECT_EQ(sink.seen.size(), 1u);
  }
  EXPECT_EQ(TestHeader::live, headers);  // and ASan sees no table left
}

TEST(DelayFilterTest, CreateAndFlush) {
  // A delay of 0 needs no node, so create answers null and callers must be ready for that.
  EXPECT_EQ(DelayFilter::create(0), nullptr);
  auto delay = DelayFilter::create(2);
  EXPECT_EQ(delay->getLookAhead(), 2);
  // The queue holds the emitted frame plus the 2 after it, hence 3. Serial k leaves when k + 2
  // arrives, so six inputs give 0 to 3 and leave 4 and 5 for the flush.
  EXPECT_EQ(delay->getCapacity(), 3);
  PlainSource source;
  RecordingSink sink;
  source.connect(delay.get());
  delay->connect(&sink);
  for (int64_t k = 0; k < 6; ++k) source.send(serialFrame(k));
  EXPECT_EQ(sink.serials(), (std::vector<int64_t>{0, 1, 2, 3}));
  delay->flush();
  EXPECT_EQ(sink.serials(), (std::vector<int64_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_TRUE(sink.seen[4].flushed && sink.seen[5].flushed);
  EXPECT_FALSE(sink.seen[3].flushed);
  source.send(serialFrame(0));
  // The flush emptied the queue, so a new frame starts filling it again and nothing is emitted
  // yet.
  EXPECT_EQ(sink.seen.size(), 6u);
}

// Capacity-3 look-ahead whose apply answers its input.
class PassLookAhead : public LookAheadFilter {
 public:
  PassLookAhead() : LookAheadFilter(3) {}
  // Returning the input makes the sink show which frame apply was given.
  Frame apply(Frame frame) override { return frame; }
};

TEST(LookAheadFilterTest, FillsThenAnswersAndFlushesInOrder) {
  PassLookAhead filter;
  PlainSource source;
  RecordingSink sink;
  source.connect(&filter);
  filter.connect(&sink);
  const int32_t headers = TestHeader::live;
  for (int64_t k = 1; k <= 4; ++k) source.send(serialFrame(k));
  // Frames 1 to 3 only fill the queue. Frame 4 pushes out 1 and is the first to be answered, and
  // the answer is 4 itself, not the oldest queued frame.
  EXPECT_EQ(sink.serials(), (std::vector<int64_t>{4}));
  ASSERT_EQ(filter.getQueuedCount(), 3);
  EXPECT_EQ(filter.oldestFrame(Frame::empty()).getHeader()->getSerial(), 2);
  EXPECT_EQ(filter.newestFrame(Frame::empty()).getHeader()->getSerial(), 4);
  EXPECT_EQ(TestHeader::live, headers + 3);  // input 1 was released when 4 was queued

  PassLookAhead second;
  RecordingSink secondSink;
  PlainSource secondSource;
  secondSource.connect(&second);
  second.connect(&secondSink);
  secondSource.send(serialFrame(1));
  secondSource.send(serialFrame(2));
  // Two frames do not fill a queue of 3, so neither has been answered. The flush still sends both,
  // oldest first and marked as flushed.
  second.flush();
  EXPECT_EQ(secondSink.serials(), (std::vector<int64_t>{1, 2}));
  EXPECT_TRUE(secondSink.seen[0].flushed && secondSink.seen[1].flushed);
  secondSource.send(serialFrame(3));
  EXPECT_EQ(secondSink.seen.size(), 2u);
}

TEST(LookAheadFilterTest, FutureFrameIndexes) {
  PassLookAhead filter;
  PlainSource source;
  source.connect(&filter);
  for (int64_t k = 10; k < 13; ++k) source.send(serialFrame(k));
  Frame fallback = serialFrame(99);
  // This retain and the release below bracket the calls, so the fallback's header can still be
  // compared after it has been handed back.
  fallback.retain();
  // Indexes count from 1 at the oldest queued frame: with 10, 11 and 12 queued, 1 gives 10 and 3
  // gives 12. Indexes 0, 4 and -1 fall outside and return the fallback.
  EXPECT_EQ(filter.getFutureFrame(1, fallback).getHeader()->getSerial(), 10);
  EXPECT_EQ(filter.getFutureFrame(3, fallback).getHeader()->getSerial(), 12);
  EXPECT_EQ(filter.getFutureFrame(0, fallback).getHeader(), fallback.getHeader());
  EXPECT_EQ(filter.getFutureFrame(4, fallback).getHeader(), fallback.getHeader());
  EXPECT_TRUE(filter.getFutureFrame(-1, Frame::empty()).isEmpty());
  fallback.release();

  // A capacity of 0 is raised to 1, and the queue of three frames is cut down to match.
  filter.setCapacity(0);
  EXPECT_EQ(filter.getCapacity(), 1);
  EXPECT_EQ(filter.getLookAhead(), 1);
  EXPECT_EQ(filter.getQueuedCount(), 1);
}

TEST(LookAheadFilterTest, ForEachFutureFrameOfADelayVisitsTheEmittedFrameAndTheNextOnes) {
  // A delay of 3 emitting serial 0 holds 0 .. 3: the visit gives 0, 1, 2 and the newest
  // frame (3) is read separately, so a window built from both holds each frame once.
  auto delay = DelayFilter::create(3);
  PlainSource source;
  source.connect(delay.get());
  std::vector<int64_t> visited;
  int64_t newest = -1;
  // The watcher runs inside the delay's own emission, so it sees the queue as it stands when
  // serial 0 leaves, just after 3 has arrived.
  auto watcher = std::unique_ptr<FilterNode>(graph_test::newLambdaFilter([&](Frame frame) {
    if (frame.getHeader()->getSerial() == 0) {
      delay->forEachFutureFrame([&](Frame f) { visited.push_back(f.getHeader()->getSerial()); }, frame);
      newest = delay->newestFrame(frame).getHeader()->getSerial();
    }
    return frame;
  }));
  delay->connect(watcher.get());
  for (int64_t k = 0; k < 4; ++k) source.send(serialFrame(k));
  EXPECT_EQ(visited, (std::vector<int64_t>{0, 1, 2}));
  EXPECT_EQ(newest, 3);

  // Static storage lets a callback without captures count its calls. The reset keeps the count
  // right if the test runs again in the same process.
  static int calls = 0;
  calls = 0;
  // Owner::Receiver gives the context away and the call frees it, so it must be a heap block and
  // must not be used afterwards.
  void* context = std::malloc(4);
  delay->forEachFutureFrame([](Frame, void*) { ++calls; }, context, Owner::Receiver, Frame::empty());
  EXPECT_EQ(calls, 3);  // and the context is freed (ASan)
}

TEST(GateAndSwitchTest, GateDropsWhileDisabled) {
  const int32_t headers = TestHeader::live;
  GateFilter gate(false);
  PlainSource source;
  RecordingSink sink;
  source.connect(&gate);
  gate.connect(&sink);
  source.send(serialFrame(1));
  EXPECT_TRUE(sink.seen.empty());
  // A closed gate also has to release the frame it drops, otherwise the header would stay alive.
  EXPECT_EQ(TestHeader::live, headers);
  gate.setEnabled(true);
  source.send(serialFrame(2));
  EXPECT_EQ(sink.serials(), (std::vector<int64_t>{2}));
}

TEST(GateAndSwitchTest, SwitchDeliversToTheSelectedPortOnly) {
  SwitchFilter filter;
  PlainSource source;
  RecordingSink sinks[3];
  source.connect(&filter);
  for (RecordingSink& sink : sinks) EXPECT_EQ(filter.connect(&sink), &sink);
  // A repeated connection answers null and adds no port, so port numbers keep following the order
  // of the first connections. Port 0 is selected until selectOutput is called.
  EXPECT_EQ(filter.connect(&sinks[1]), nullptr);  // the same port twice
  EXPECT_EQ(filter.getPortCount(), 3);
  source.send(serialFrame(1));
  filter.selectOutput(2);
  source.send(serialFrame(2));
  filter.selectOutput(7);  // outside the list: unchanged
  source.send(serialFrame(3));
  EXPECT_EQ(sinks[0].serials(), (std::vector<int64_t>{1}));
  EXPECT_TRUE(sinks[1].seen.empty());
  EXPECT_EQ(sinks[2].serials(), (std::vector<int64_t>{2, 3}));
}

TEST(SequenceAndSinkTest, SequenceCreateAndCallbackOrder) {
  auto b = std::make_unique<IdentityFilter>();
  Node* raw = b.get();
  // With one part missing, the other is returned itself, without a sequence around it. The raw
  // pointer is taken beforehand because the move empties b.
  EXPECT_EQ(SequenceNode::create(nullptr, std::move(b)).get(), raw);
  EXPECT_EQ(SequenceNode::create(nullptr, nullptr), nullptr);

  Graph graph(nullptr);
  graph.setRoot(SequenceNode::create(std::make_unique<IdentityFilter>(), std::make_unique<IdentityFilter>()));
  CallbackSink sink;
  std::vector<std::pair<int, Image*>> calls;
  struct Context {
    std::vector<std::pair<int, Image*>>* calls;
    int id;
  } first{&calls, 1}, second{&calls, 2};
  // Both registrations share this function and are told apart by the id in their context, so the
  // recorded pairs show the calling order.
  const auto record = [](Frame frame, void* context) {
    auto* c = static_cast<Context*>(context);
    c->calls->emplace_back(c->id, frame.getContent());
  };
  sink.addCallback(record, &first, Owner::Unknown, false);
  sink.addCallback(record, &second, Owner::Unknown, false);
  graph.getRoot()->connect(&sink);
  PlainSource source;
  source.connect(graph.getRoot());
  Frame frame = serialFrame(0);
  Image* content = frame.getContent();
  source.send(frame);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], std::make_pair(1, content));
  EXPECT_EQ(calls[1], std::make_pair(2, content));
}

}  // namespace
}  // namespace stelmar

namespace stelmar {
namespace {

TEST(MessagesTest, SixtyFourBitSerialsPrintWhole) {
  LogCapture log(1);
  PassLookAhead filter;
  // 2^40 has 32 zero low bits, so a serial cut to 32 bits would print 0, and 2 for the requested
  // frame. The message adds the index 2 to the fallback's serial: 1099511627776 + 2.
  Frame fallback = serialFrame(int64_t{1} << 40);
  fallback.retain();
  filter.getFutureFrame(2, fallback);
  fallback.release();

  InputSource source;
  Ref<FrameHeader> header = makeRef<FrameHeader>();
  header->setSerial(int64_t{5} << 33);
  header->setTimestamp(DateTime::fromTicks(1000));
  // The first check has no earlier timestamp to compare with. A tick is 100 ns, so the next one
  // comes 500000 ticks or 50 ms later and is reported.
  source.checkFrameDrop(*header);
  header->setTimestamp(DateTime::fromTicks(1000 + 50 * 10000));
  source.checkFrameDrop(*header);
  header->setTimestamp(DateTime::fromTicks(1000 + 60 * 10000));
  source.checkFrameDrop(*header);  // 10 ms later: no message

  const std::vector<std::string> printed = log.lines();
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_EQ(printed[0], "Requested frame 1099511627778 does not exist. Returning default frame 1099511627776");
  EXPECT_EQ(printed[1], "Potential frame drop before frame=42949672960 lifetime=50 ms");
}

}  // namespace
}  // namespace stelmar
