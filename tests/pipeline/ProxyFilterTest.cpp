/*
 * Checks that a linked pair of filters carries slot values from the source's frames to target
 * frames with nearly the same timestamp. Typically a SideFrame goes through link.source, which
 * leaves a record with the target, and a second one goes through link.target, which takes the
 * matching record into its table; entry() and unbox() then show what arrived. The source goes
 * first in the single-threaded tests, since a target frame that finds no record waits and then
 * passes on unchanged. Records not yet taken are counted by pendingRecords(). The last test runs
 * both sides on separate threads.
 */
#include "pipeline/ProxyFilter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "camera/CameraWarp.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "graph/Frame.h"
#include "graph/FrameHeader.h"
#include "pipeline/ProxyValues.h"
#include "settings/MetaSlots.h"
#include "LogCapture.h"
#include "Raises.h"

namespace stelmar {
namespace {

// A frame of one side: its header at the key (rolling shutter 0, so the key is the
// timestamp), a content image of the size, the full slot table with the given
// entries, each owned by the header. The test holds one count on each part.
struct SideFrame {
  SideFrame(int64_t key, float width, std::vector<std::pair<int32_t, MetaValue*>> entries = {},
            bool withMeta = true) {
    // The key is cast to unsigned ticks, so it must not be negative.
    header = FrameHeader::create(DateTime::fromTicks(static_cast<uint64_t>(key)), TimeSpan::zero(), 1500.0f,
                                 TimeSpan::zero(), 1.0f, 1.0f, 1.0f);
    image = RasterYuv420Semiplanar::create(static_cast<int32_t>(width), 16);
    Meta* meta = nullptr;
    // Without a table the entries are ignored and the frame carries a null Meta.
    if (withMeta) {
      meta = Meta::create(MetaSlots::count());
      meta->setWritable();
      for (auto [slot, value] : entries) {
        header->addMetaValue(value);
        meta->set(slot, value);
      }
      meta->clearWritable();
    }
    frame = Frame::create(header, image.get(), width, 16.0f, FrameTransform{}, meta);
    frame.retain();
  }
  ~SideFrame() { frame.release(); }
  // Runs the filter as the graph does and keeps the frame it hands on.
  void through(ProxyFilter& filter) {
    // The filter takes over one count of the frame it is given, so an extra one is added first and
    // the struct's own is dropped afterwards. The result arrives with a count that the struct now
    // holds, which keeps the release in the destructor balanced after any number of passes.
    frame.retain();
    Frame result = filter.process(frame);
    frame.release();
    frame = result;
  }
  MetaValue* entry(int32_t slot) const { return frame.getMeta() == nullptr ? nullptr : frame.getMeta()->get(slot); }

  FrameHeader* header = nullptr;
  Ref<RasterYuv420Semiplanar> image;
  Frame frame;
};

// The box is a bare new object: pass it to a SideFrame that has a table, whose header then owns
// it.
template <typename T>
MetaValue* box(const T& value) {
  return new MetaBox<T>(value);
}

// The cast turns a null entry and a box of another type alike into null, so a null result means no
// table, no entry or another kind of value. The pointer leads into the box and is valid only as
// long as the box is.
template <typename T>
const T* unbox(MetaValue* entry) {
  const auto* boxed = dynamic_cast<const MetaBox<T>*>(entry);
  return boxed == nullptr ? nullptr : &boxed->value;
}

// A linked pair, both running, the target with the given capacity.
struct Link {
  // Both sides are set running because a target that isn't running gets no records. The default
  // word has every bit set, so it filters out no slot.
  explicit Link(int32_t targetCapacity = 2, uint32_t word = 0xffffffffu) : source(1), target(targetCapacity) {
    target.addAcceptedTags(word);
    source.connect(&target);
    source.setRunning(true);
    target.setRunning(true);
  }
  ProxyFilter source;
  ProxyFilter target;
};

TEST(ProxyFilter, ConnectSetsTheModesAndFramesMatchWithinJustUnderTenMilliseconds) {
  Link link;
  EXPECT_EQ(link.source.mode(), ProxyMode::sending);
  EXPECT_EQ(link.target.mode(), ProxyMode::receiving);
  struct Case {
    int64_t sourceKey;
    int64_t targetKey;
    bool matches;
  };
  // The window is open at both ends: a difference of 99999 ticks matches and 100000, which is 10
  // ms, does not, whichever side is later.
  const Case cases[] = {{1000000, 1099999, true}, {1000000, 1100000, false}, {1000000, 900001, true},
                        {1000000, 900000, false}, {1000000, 1000000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.targetKey);
    // All cases send the same source key, so a record left by a case without a match could pass
    // for the next one's.
    link.target.flush();
    link.target.setRunning(true);
    SideFrame source(c.sourceKey, 64, {{MetaSlots::proxyCarriedFlag, box(true)}});
    source.through(link.source);
    SideFrame target(c.targetKey, 64);
    target.through(link.target);
    const bool* flag = unbox<bool>(target.entry(MetaSlots::proxyCarriedFlag));
    EXPECT_EQ(flag != nullptr, c.matches);
  }
}

TEST(ProxyFilter, AMatchDropsOlderRecordsAndAMissingRecordLeavesTheFrameAsItWas) {
  Link link(0);
  for (int64_t key : {100000000, 200000000, 300000000}) {
    SideFrame source(key, 64, {{MetaSlots::proxyCarriedFlag, box(true)}});
    source.through(link.source);
  }
  EXPECT_EQ(link.target.pendingRecords(), 3u);
  SideFrame matched(200000000, 64);
  matched.through(link.target);
  EXPECT_NE(unbox<bool>(matched.entry(MetaSlots::proxyCarriedFlag)), nullptr);
  // Of the three records, 100000000 was older than the match and 200000000 was used up by it;
  // 300000000 stays for a later frame.
  EXPECT_EQ(link.target.pendingRecords(), 1u);

  // No record at this time: capacity 0 still waits once, then the frame goes on with
  // its own table, entry for entry.
  auto* own = new CameraWarp();
  // This key lies 50000000 ticks from both neighbouring records, far outside the window.
  SideFrame missing(250000000, 64, {{MetaSlots::lensCameraWarp, own}});
  Meta* before = missing.frame.getMeta();
  const auto start = std::chrono::steady_clock::now();
  missing.through(link.target);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
  // Comparing pointers shows that the table was neither copied nor replaced.
  EXPECT_EQ(missing.frame.getMeta(), before);
  EXPECT_EQ(missing.entry(MetaSlots::lensCameraWarp), own);
  EXPECT_EQ(link.target.pendingRecords(), 1u);
}

TEST(ProxyFilter, TheTargetWordSelectsSlotsAndWidthsRescaleTrackedObjects) {
  const TrackedObjectList objects = {ClonedMetaValue::create(7, 0, 300.0f, 150.0f, 60.0f, 30.0f, 0, 0, 0)};
  AutoZoomBounds bounds;
  bounds.centre = {960.0f, 540.0f};
  bounds.size = {100.0f, 50.0f};
  struct Case {
    uint32_t word;
    float targetWidth;
    bool tracked;
    bool warp;
    float scale;
  };
  // Word 2 lets the warp through but not the tracked objects, word 1 the reverse. In the last case
  // the scale is target width over source width, 1280 / 1920 = 2/3.
  const Case cases[] = {
      {2, 1920, false, true, 1.0f},
      {1, 1920, true, false, 1.0f},
      {0xffffffffu, 1920, true, true, 1.0f},
      {0xffffffffu, 1280, true, true, 2.0f / 3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    Link link(2, c.word);
    SideFrame source(500000000, 1920,
                     {{MetaSlots::trackedObjects, box(objects)},
                      {MetaSlots::autoZoomBoundsSecondary, box(bounds)},
                      {MetaSlots::lensCameraWarp, CameraWarp::fromValues(1, 0, 0, 0, 0, 0, 0, 2.0f).release()}});
    source.through(link.source);
    // The target brings a warp of its own with scaling 1, so the scaling read back tells whose
    // warp is in the slot: 2 for the source's, 1 for its own.
    SideFrame target(500000000, c.targetWidth, {{MetaSlots::lensCameraWarp, new CameraWarp()}});
    target.through(link.target);
    const TrackedObjectList* tracked = unbox<TrackedObjectList>(target.entry(MetaSlots::trackedObjects));
    ASSERT_EQ(tracked != nullptr, c.tracked);
    const auto* warp = dynamic_cast<CameraWarp*>(target.entry(MetaSlots::lensCameraWarp));
    ASSERT_NE(warp, nullptr);
    EXPECT_EQ(warp->getScaling(), c.warp ? 2.0f : 1.0f);
    if (tracked != nullptr) {
      ASSERT_EQ(tracked->size(), 1u);
      // At 2/3 the left edge moves from 300 to 200 and the height shrinks from 30 to 20.
      EXPECT_FLOAT_EQ((*tracked)[0].box.leftTop.x, 300.0f * c.scale);
      EXPECT_FLOAT_EQ((*tracked)[0].box.size.y, 30.0f * c.scale);
      const AutoZoomBounds* zoom = unbox<AutoZoomBounds>(target.entry(MetaSlots::autoZoomBoundsSecondary));
      ASSERT_NE(zoom, nullptr);
      EXPECT_FLOAT_EQ(zoom->centre.x, 960.0f * c.scale);
      // Only the centre of the zoom bounds is rescaled, 960 to 640 at 2/3; the size stays 100 at
      // every width.
      EXPECT_FLOAT_EQ(zoom->size.x, 100.0f);
    }
  }
}

TEST(ProxyFilter, FramesWithoutTableTakeTheRecordAndUnlinkedOrStoppedSidesPassFramesOn) {
  {
    Link link;
    SideFrame source(700000000, 64, {{MetaSlots::proxyCarriedFlag, box(true)}});
    source.through(link.source);
    SideFrame bare(700000000, 64, {}, false);
    bare.through(link.target);
    ASSERT_NE(bare.frame.getMeta(), nullptr);
    EXPECT_NE(unbox<bool>(bare.entry(MetaSlots::proxyCarriedFlag)), nullptr);
  }
  {
    // A target that is not running (never started, no frame yet) gets no record.
    ProxyFilter source(1);
    ProxyFilter target(2);
    source.connect(&target);
    SideFrame frame(700000000, 64, {{MetaSlots::proxyCarriedFlag, box(true)}});
    frame.through(source);
    EXPECT_EQ(target.pendingRecords(), 0u);
  }
  {
    ProxyFilter alone(0);
    EXPECT_EQ(alone.mode(), ProxyMode::unlinked);
    SideFrame frame(1, 64);
    Meta* before = frame.frame.getMeta();
    frame.through(alone);
    EXPECT_EQ(frame.frame.getMeta(), before);
  }
}

TEST(ProxyFilter, ReleasingEitherSideUnlinksTheOther) {
  auto source = std::make_unique<ProxyFilter>(1);
  auto target = std::make_unique<ProxyFilter>(2);
  source->connect(target.get());
  target->setRunning(true);
  source.reset();
  EXPECT_EQ(target->mode(), ProxyMode::unlinked);

  // The surviving target is linked a second time, so being unlinked must leave it fit for a new
  // connection.
  source = std::make_unique<ProxyFilter>(1);
  source->connect(target.get());
  EXPECT_EQ(source->mode(), ProxyMode::sending);
  target.reset();
  EXPECT_EQ(source->mode(), ProxyMode::unlinked);
  SideFrame frame(1, 64, {{MetaSlots::proxyCarriedFlag, box(true)}});
  frame.through(*source);  // records nowhere, touches nothing freed
}

TEST(ProxyFilter, ClonesRefuseSlotsAndKindsOutsideTheTable) {
  CameraWarp warp;
  // The value is a valid warp, so the slot alone causes the refusal; in the next check the slot is
  // right and the kind of value is wrong.
  EXPECT_RAISES(cloneProxyEntry(MetaSlots::pyramidImage, warp), "Implement the missing clone() for tag 10");
  MetaBox<int> wrongKind(3);
  EXPECT_RAISES(cloneProxyEntry(MetaSlots::lensCameraWarp, wrongKind), "Implement the missing clone() for tag 13");
  EXPECT_NE(cloneProxyEntry(MetaSlots::lensCameraWarp, warp), nullptr);
}

// A source far ahead of a target that takes nothing: the target keeps only the newest
// records and says so.
TEST(ProxyFilter, RecordsOfAStalledTargetAreBounded) {
  Link link;
  LogCapture log(4);
  const size_t sent = LocalProxyChannel::kMaxRecords + 10;
  for (size_t i = 0; i < sent; ++i) {
    // Keys are 1000000 ticks apart, ten times the match window, so no frame can match its
    // neighbour's record.
    SideFrame source(static_cast<int64_t>(1000000 * (i + 1)), 64, {{MetaSlots::proxyCarriedFlag, box(true)}});
    source.through(link.source);
  }
  EXPECT_EQ(link.target.pendingRecords(), LocalProxyChannel::kMaxRecords);
  // One message per dropped record: ten more were sent than the channel holds.
  EXPECT_EQ(log.countContaining("ProxyChannel: dropping the oldest source record"), 10);
  // The oldest went: the first frames find nothing, the newest still match.
  SideFrame newest(static_cast<int64_t>(1000000 * sent), 64);
  newest.through(link.target);
  EXPECT_NE(unbox<bool>(newest.entry(MetaSlots::proxyCarriedFlag)), nullptr);
}

// Source and target on their own threads, the source running ahead: records cross
// under the channel's lock, and the target's waits end when a record arrives or the
// source side closes the channel.
TEST(ProxyFilterStress, SourceAndTargetOnTwoThreads) {
  Link link(4);
  constexpr int kFrames = 400;
  std::atomic<int> matched{0};
  std::thread source([&] {
    for (int i = 0; i < kFrames; ++i) {
      // Widths alternate between 1920 and 1280 against a target of 1280, so matches occur both
      // with and without rescaling.
      SideFrame frame(int64_t{1000000} * (i + 1), 1920.0f - static_cast<float>(i % 2) * 640.0f,
                      {{MetaSlots::proxyCarriedFlag, box(true)},
                       {MetaSlots::trackedObjects, box(TrackedObjectList(2))}});
      frame.through(link.source);
    }
    // Without this, a target frame still waiting after the last record would have no arrival to
    // end its wait.
    link.target.closeChannel();
  });
  std::thread target([&] {
    // The target takes every third key, 134 frames in all, so each match also has skipped records
    // to drop.
    for (int i = 0; i < kFrames; i += 3) {
      SideFrame frame(int64_t{1000000} * (i + 1), 1280.0f);
      frame.through(link.target);
      matched += unbox<bool>(frame.entry(MetaSlots::proxyCarriedFlag)) != nullptr ? 1 : 0;
    }
  });
  // Both threads use link and matched by reference, so they must end before these locals go and
  // before the count is read.
  source.join();
  target.join();
  // Scheduling decides how many frames find their record, so no exact count can be expected.
  EXPECT_GT(matched.load(), 0);
  EXPECT_LE(link.target.pendingRecords(), LocalProxyChannel::kMaxRecords);
}

}  // namespace
}  // namespace stelmar
