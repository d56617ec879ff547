/*
 * Checks how frames share and count their parts: metadata tables that copy on change, transforms,
 * and the header that owns values, images, a render task and listeners. A table is changed in
 * place while its writable flag is set; otherwise a change yields another table that the caller
 * must count. Raw pointers from the create calls start without a count, so the tests wrap them in
 * a Ref, or retain the frame, before anything releases them. Leak checks read the live counters of
 * the test classes before the work and compare them once the last count is gone.
 */
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "base/Exception.h"
#include "base/Format.h"
#include "draw/RasterMonochrome.h"
#include "GraphTestSupport.h"
#include "graph/Frame.h"
#include "graph/FrameHeader.h"
#include "graph/FrameTransform.h"
#include "graph/Meta.h"
#include "Raises.h"

namespace stelmar {
namespace {

using graph_test::newFrame;
using graph_test::TestHeader;
using graph_test::TestImage;
using graph_test::TestValue;

// The values live on the stack, so this test also relies on the table holding plain pointers and
// not freeing its entries.
TEST(MetaTest, SetCopiesUnlessWritable) {
  TestValue a(1), b(2);
  Meta* table = Meta::create(4);
  Ref<Meta> hold = Ref<Meta>::share(table);
  table->setWritable();
  EXPECT_EQ(table->set(1, &a), table);
  table->clearWritable();

  // With the flag cleared, set leaves the shared table alone and returns another one. The old
  // table still holds a in slot 1 and the new one holds b, so a caller that ignores the return
  // value loses the change.
  Meta* changed = table->set(1, &b);
  Ref<Meta> changedHold = Ref<Meta>::share(changed);
  EXPECT_NE(changed, table);
  EXPECT_EQ(table->get(1), &a);
  EXPECT_FALSE(table->isWritable());
  EXPECT_EQ(changed->get(1), &b);
  EXPECT_EQ(changed->count(), 4);
  // The single count is the one changedHold took, which shows that the copy was handed over
  // uncounted.
  EXPECT_EQ(changed->referenceCount(), 1);
  EXPECT_THROW(Meta::create(-1), Exception);
}

TEST(MetaTest, MergeOverlaysNonNullEntries) {
  TestValue mine[6] = {TestValue(0), TestValue(1), TestValue(2), TestValue(3), TestValue(4), TestValue(5)};
  TestValue two(20), five(50);
  Ref<Meta> table = Ref<Meta>::share(Meta::create(6));
  table->setWritable();
  for (int32_t i = 0; i < 6; ++i) table->set(i, &mine[i]);
  table->clearWritable();
  Ref<Meta> other = Ref<Meta>::share(Meta::create(6));
  other->setWritable();
  other->set(2, &two);
  other->set(5, &five);

  // table is no longer writable, so merge builds a new one. Only slots 2 and 5 are set in other,
  // so the result reads 0, 1, 20, 3, 4, 50; null slots in other do not erase entries.
  Ref<Meta> merged = Ref<Meta>::share(table->merge(*other));
  ASSERT_NE(merged.get(), table.get());
  for (int32_t i = 0; i < 6; ++i) {
    const MetaValue* expected = i == 2 ? &two : (i == 5 ? &five : &mine[i]);
    EXPECT_EQ(merged->get(i), expected) << i;
  }
  EXPECT_EQ(table->get(2), &mine[2]);

  // Unequal counts: the larger count, nothing read or written outside either table.
  Ref<Meta> small = Ref<Meta>::share(Meta::create(2));
  // A table of 2 merged with one of 6 gives 6 slots, and slot 5 comes from the larger table.
  Ref<Meta> grown = Ref<Meta>::share(small->merge(*other));
  EXPECT_EQ(grown->count(), 6);
  EXPECT_EQ(grown->get(5), &five);
  // The flag on other was never cleared, so the same pointer comes back and is then counted by two
  // Refs, each of which gives back its own count.
  Ref<Meta> shrunk = Ref<Meta>::share(other->merge(*small));
  EXPECT_EQ(shrunk.get(), other.get());  // writable: merged in place
}

TEST(FrameTransformTest, ConstructorsAndText) {
  // The offset is minus half the size, 640 / 2 = 320 and 480 / 2 = 240, which puts the origin in
  // the middle of the image.
  const FrameTransform centred = FrameTransform::centred(640, 480);
  EXPECT_FLOAT_EQ(centred.offsetX, -320.0f);
  EXPECT_FLOAT_EQ(centred.offsetY, -240.0f);

  // The sign of a scale moves into the flip flag: -2 becomes scale 2 with flipX set, although both
  // flip arguments are false.
  const FrameTransform scaled = FrameTransform::fromSignedScale(0, 0, 1, 1, false, false, -2.0f, 1.0f);
  EXPECT_FLOAT_EQ(scaled.scaleX, 2.0f);
  EXPECT_FLOAT_EQ(scaled.scaleY, 1.0f);
  EXPECT_TRUE(scaled.flipX);
  EXPECT_FALSE(scaled.flipY);

  FrameTransform onlyFlipY = FrameTransform::identity();
  onlyFlipY.flipY = true;
  EXPECT_EQ(FrameTransform::toString(onlyFlipY), "flipY offset 0.000000, 0.000000, scale 1.000000, 1.000000");

  FrameTransform nearly = centred;
  nearly.offsetX += 1e-8f;
  EXPECT_TRUE(FrameTransform::equals(centred, nearly));
  // Offsets and scales still match here, so a differing flip flag alone must make the transforms
  // unequal.
  nearly.flipX = true;
  EXPECT_TRUE(FrameTransform::notEquals(centred, nearly));
}

TEST(FrameTransformTest, FloatTransformMapsFlipOfScaledOffsetPoint) {
  const FrameTransform t = FrameTransform::create(10.0f, -4.0f, 2.0f, 0.5f, true, false);
  const FloatTransform2D m = FrameTransform::toFloatTransform2D(t);
  const FloatTransform2D back = FrameTransform::toInverseFloatTransform2D(t);
  // p = (6, 3): p / scale + offset = (13, 2), flipped in x: (-13, 2).
  const FloatPoint2D p = FloatTransform2D::transform(m, FloatPoint2D{6.0f, 3.0f});
  EXPECT_NEAR(p.x, -13.0f, 1e-5f);
  EXPECT_NEAR(p.y, 2.0f, 1e-5f);
  // The inverse undoes the steps in reverse order: unflip -13 to 13, then (13 - 10) * 2 = 6 in x,
  // and (2 + 4) * 0.5 = 3 in y.
  const FloatPoint2D q = FloatTransform2D::transform(back, p);
  EXPECT_NEAR(q.x, 6.0f, 1e-4f);
  EXPECT_NEAR(q.y, 3.0f, 1e-4f);
}

TEST(FrameTest, EmptyFromImageAndCounts) {
  const Frame empty = Frame::empty();
  EXPECT_TRUE(empty.isEmpty());
  // A frame with no parts must accept retain and release, so callers need not test for empty
  // first.
  empty.retain();
  empty.release();

  Ref<Image> image = makeRef<TestImage>(640, 480);
  const Frame frame = Frame::fromImage(nullptr, image.get());
  EXPECT_FALSE(frame.isEmpty());
  EXPECT_FLOAT_EQ(frame.getSize().x, 640.0f);
  EXPECT_FLOAT_EQ(frame.getSize().y, 480.0f);
  EXPECT_FLOAT_EQ(frame.getTransform().offsetX, -320.0f);
  EXPECT_FLOAT_EQ(frame.getTransform().scaleY, 1.0f);
  EXPECT_EQ(frame.getMeta(), nullptr);

  Ref<Meta> meta = Ref<Meta>::share(Meta::create(2));
  Ref<FrameHeader> header = makeRef<FrameHeader>();
  const Frame full = Frame::create(header.get(), image.get(), 1, 1, FrameTransform::identity(), meta.get());
  // Creating the frame counts nothing. Each part has 1 from its Ref and 1 from this retain; had
  // create counted too, the checks below would see 3.
  full.retain();
  EXPECT_EQ(meta->referenceCount(), 2);
  EXPECT_EQ(header->referenceCount(), 2);
  EXPECT_EQ(image->referenceCount(), 2);
  full.release();
  EXPECT_EQ(image->referenceCount(), 1);
}

TEST(FrameTest, SetMetaEntryRegistersObjectsOnceAndBoxesValues) {
  const int32_t before = TestValue::live;
  {
    Frame frame = newFrame(Meta::create(8));
    frame.retain();
    FrameHeader* header = frame.getHeader();
    // While the flag is set, setMetaEntry keeps the table that retain counted. Without it, each
    // assignment would swap in an uncounted copy, and the release at the end would no longer match
    // the retain.
    frame.getMeta()->setWritable();
    auto* object = new TestValue(7);
    frame = frame.setMetaEntry(3, object);
    frame = frame.setMetaEntry(3, object);
    EXPECT_EQ(header->metaValueCount(), 1);
    EXPECT_EQ(frame.readMetaEntry<TestValue*>(3, nullptr), object);

    // A plain value is wrapped in a new box on each call, even for an equal value. The replaced
    // box stays registered with the header, so the count is one object plus two boxes, 3.
    frame = frame.setMetaEntry(4, 2.5f);
    const MetaValue* firstBox = frame.getMetaEntry(4);
    frame = frame.setMetaEntry(4, 2.5f);
    EXPECT_NE(frame.getMetaEntry(4), firstBox);
    EXPECT_EQ(header->metaValueCount(), 3);
    EXPECT_FLOAT_EQ(frame.readMetaEntry<float>(4, 0.0f), 2.5f);
    EXPECT_EQ(frame.readMetaEntry<int32_t>(5, 42), 42);
    EXPECT_THROW(frame.readMetaEntry<int32_t>(4, 0), Exception);  // a float box read as int

    // The object comes back to its slot after another value took it: still one
    // registration, so the header frees it once (ASan reports a double free otherwise).
    auto* replacement = new TestValue(8);
    // Only the replacement is new to the header. Putting object back in slot 3 and also in slot 6
    // adds no registration, so the count goes from 3 to 4.
    frame = frame.setMetaEntry(3, replacement);
    frame = frame.setMetaEntry(3, object);
    frame = frame.setMetaEntry(6, object);
    EXPECT_EQ(header->metaValueCount(), 4);
    frame.getMeta()->clearWritable();

    // Outside apply every change makes a copy with count 0, other frames keep theirs.
    const Frame other = frame.setMetaEntry(5, int32_t{9});
    EXPECT_NE(other.getMeta(), frame.getMeta());
    EXPECT_EQ(other.getMeta()->referenceCount(), 0);
    EXPECT_EQ(frame.getMetaEntry(5), nullptr);
    // Sharing takes the copy's count from 0 to 1 and the reset takes it back to 0, which frees the
    // table. The box holding 9 belongs to the header and goes with it.
    Ref<Meta>::share(other.getMeta()).reset();
    frame.release();
  }
  EXPECT_EQ(TestValue::live, before);
}

TEST(FrameTest, OutputSizeAndCountsText) {
  Ref<FrameHeader> header = makeRef<FrameHeader>();
  header->setOutputSize(IntVector2D{320, 200});
  Frame frame = Frame::withHeader(header.get(), nullptr);
  EXPECT_FLOAT_EQ(frame.getOutputSize().x, 320.0f);
  // Once an output image is set, its size takes precedence over the size stored by setOutputSize.
  header->setOutputImage(new TestImage(100, 50));
  EXPECT_FLOAT_EQ(frame.getOutputSize().x, 100.0f);
  EXPECT_FLOAT_EQ(frame.getOutputSize().y, 50.0f);

  Ref<Image> image = makeRef<TestImage>(4, 4);
  frame.setContent(image.get());
  // The frame has no table, and a missing part is printed with address 0 and count -1, which tells
  // it apart from a part whose count is 0.
  const std::string text = frame.countsText();
  EXPECT_NE(text.find("meta (0) = -1, content ("), std::string::npos) << text;
  // Full-width addresses: the header's address appears whole.
  EXPECT_NE(text.find(format("header (%" PRIxPTR ") = 1", reinterpret_cast<uintptr_t>(header.get()))),
            std::string::npos)
      << text;
}

TEST(FrameHeaderTest, Defaults) {
  Ref<FrameHeader> header = makeRef<FrameHeader>();
  EXPECT_EQ(header->getRollingShutterTime().ticks(), 280000);
  EXPECT_EQ(header->getExposureTime().ticks(), 150000);
  EXPECT_FLOAT_EQ(header->getFocalLength(), 1500.0f);
  EXPECT_FLOAT_EQ(header->getZoom(), 1.0f);
  // isinf accepts either sign, so the sign is checked separately.
  EXPECT_TRUE(std::isinf(header->getObjectDistance()) && header->getObjectDistance() > 0);
  EXPECT_TRUE(std::isinf(header->getFocusDistance()) && header->getFocusDistance() > 0);
  EXPECT_EQ(header->getSerial(), 0);
  EXPECT_FALSE(header->isFlushed());
  EXPECT_EQ(header->getTimestamp().ticks(), 0u);
  EXPECT_TRUE(header->isValid());
  EXPECT_NE(dynamic_cast<DefaultRenderTask*>(header->getRenderTask()), nullptr);

  // Each argument has a different value, so two swapped parameters would show up in the checks
  // below.
  Ref<FrameHeader> created = Ref<FrameHeader>::share(FrameHeader::create(
      DateTime::fromTicks(5), TimeSpan::fromTicks(6), 7.0f, TimeSpan::fromTicks(8), 2.0f, 3.0f, 4.0f));
  EXPECT_EQ(created->getTimestamp().ticks(), 5u);
  EXPECT_EQ(created->getRollingShutterTime().ticks(), 6);
  EXPECT_FLOAT_EQ(created->getFocalLength(), 7.0f);
  EXPECT_EQ(created->getExposureTime().ticks(), 8);
  EXPECT_FLOAT_EQ(created->getZoom(), 2.0f);
  EXPECT_FLOAT_EQ(created->getObjectDistance(), 3.0f);
  EXPECT_FLOAT_EQ(created->getFocusDistance(), 4.0f);
}

TEST(FrameHeaderTest, ValidityBounds) {
  struct Case {
    double exposureMs;
    double rollingMs;
    float focal;
    bool valid;
  };
  // Each invalid row breaks one bound: exposure may be 100 ms but not 101, the rolling time may be
  // 0 but not negative, and a focal length of 1 passes while 0.5 and 1e6 fail.
  const Case cases[] = {{100.0, 28.0, 1500.0f, true}, {101.0, 28.0, 1500.0f, false}, {15.0, 0.0, 1.0f, true},
                        {15.0, -0.1, 1500.0f, false}, {15.0, 28.0, 0.5f, false},    {15.0, 28.0, 1e6f, false}};
  for (const Case& c : cases) {
    Ref<FrameHeader> header = makeRef<FrameHeader>();
    header->setExposureTime(TimeSpan::fromMilliseconds(c.exposureMs));
    header->setRollingShutterTime(TimeSpan::fromMilliseconds(c.rollingMs));
    header->setFocalLength(c.focal);
    EXPECT_EQ(header->isValid(), c.valid) << c.exposureMs << " " << c.rollingMs << " " << c.focal;
  }
}

// It never touches the images, so the test can run it with null pointers.
class CountingTask : public RenderTask {
 public:
  void run(Image*, Image*) override { ++runs; }
  int runs = 0;
};

TEST(FrameHeaderTest, RenderTaskReplacedOnce) {
  Ref<FrameHeader> header = makeRef<FrameHeader>();
  // The rejected null must leave the default task in place, so the header still has something to
  // run.
  EXPECT_RAISES(header->setRenderTask(nullptr), "Setting render task to null!");
  EXPECT_NE(dynamic_cast<DefaultRenderTask*>(header->getRenderTask()), nullptr);
  auto task = std::make_unique<CountingTask>();
  // Ownership moves to the header on the next line; this pointer is for looking only and is valid
  // while the header keeps the task.
  CountingTask* raw = task.get();
  header->setRenderTask(std::move(task));
  EXPECT_EQ(header->getRenderTask(), raw);
  // Only the default task may be replaced. A second attempt raises and the first task stays, as
  // its run count of 1 shows below.
  EXPECT_RAISES(header->setRenderTask(std::make_unique<CountingTask>()), "Overwriting renderTask!");
  header->runRenderTask(nullptr, nullptr);
  EXPECT_EQ(raw->runs, 1);
}

TEST(FrameHeaderTest, DefaultRenderTaskDrawsTheSourceUnchangedIntoTheTarget) {
  Ref<FrameHeader> header = makeRef<FrameHeader>();
  Ref<RasterMonochrome> source = RasterMonochrome::create(6, 4);
  Ref<RasterMonochrome> target = RasterMonochrome::create(6, 4);
  for (int32_t y = 0; y < 4; ++y) {
    // With x below 10, 10 * y + x is different for each pixel, and the largest, 35, fits a byte,
    // so a shifted row or column would be noticed.
    for (int32_t x = 0; x < 6; ++x) source->setPixel(x, y, static_cast<uint8_t>(10 * y + x));
  }
  header->runRenderTask(source.get(), target.get());
  // Same size, default state: every pixel arrives as it is.
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 6; ++x) {
      EXPECT_EQ(target->getPixel(x, y), 10 * y + x) << x << "," << y;
      EXPECT_EQ(source->getPixel(x, y), 10 * y + x);
    }
  }
}

TEST(FrameHeaderTest, ImagesCountedAndEverythingFreedWithHeader) {
  const int32_t images = TestImage::live;
  const int32_t values = TestValue::live;
  int listenerContexts = 0;
  {
    auto* header = new TestHeader();
    header->increment();
    auto* input = new TestImage(4, 4);
    header->setInputImage(input);
    EXPECT_EQ(input->referenceCount(), 1);
    // Setting the same image again must keep its count at 1. Giving up the old count before taking
    // the new one would free the image in between.
    header->setInputImage(input);
    EXPECT_EQ(input->referenceCount(), 1);
    header->setOutputImage(new TestImage(2, 2));
    header->addMetaValue(new TestValue());
    header->addMetaValue(new TestValue());
    auto* removed = new TestValue();
    header->addMetaValue(removed);
    // Removal hands the value back to the caller, so the test deletes it; if it were still
    // registered, the header would free it a second time.
    header->removeMetaValue(removed);
    delete removed;

    // Two listeners, in order, each with its own malloc'd context freed with the header.
    struct Context {
      int* order;
      int* contexts;
      int id;
    };
    // Static because the callback captures nothing and could not reach a local vector. It outlives
    // the test run, hence the clear.
    static std::vector<int> order;
    order.clear();
    const auto notify = [](Image* image, void* context) {
      auto* c = static_cast<Context*>(context);
      EXPECT_NE(image, nullptr);
      order.push_back(c->id);
      ++*c->contexts;
    };
    for (int id = 1; id <= 2; ++id) {
      auto* c = static_cast<Context*>(std::malloc(sizeof(Context)));
      *c = Context{nullptr, &listenerContexts, id};
      header->addFrameListener(std::make_unique<ClosureFrameListener>(notify, c, Owner::Receiver));
    }
    header->notifyFrameListeners(input);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    // This drops the only count on the header, which must free both images, the two values still
    // registered and the listener contexts.
    header->decrement();
  }
  // Counts callbacks that ran, one per listener, not contexts that were freed.
  EXPECT_EQ(listenerContexts, 2);
  EXPECT_EQ(TestImage::live, images);
  EXPECT_EQ(TestValue::live, values);
}

TEST(FrameHeaderTest, ToStringPrintsFullWidthValues) {
  Ref<FrameHeader> header = makeRef<FrameHeader>();
  // 2^40 and the timestamp below both exceed 32 bits, so a formatter that narrowed either would
  // print other digits.
  header->setSerial(int64_t{1} << 40);
  header->setTimestamp(DateTime::fromTicks(12345678901234ULL));
  EXPECT_EQ(header->toString(),
            "Serial=1099511627776 Timestamp=12345678901234 Lifetime=0 RollingShutterTime=280000 "
            "FocalLength=1500.000000 ExposureTime=150000");
}

}  // namespace
}  // namespace stelmar
