/*
 * Checks what a Result hands out after being created as a placeholder or filled from a frame, and
 * how it owns its images and its fence descriptor. The frame tests build a header and frame over
 * one image, set values on the header, and pass the frame to fillFromFrame() with a context that
 * decides which feature containers exist. The fence tests use real file descriptors, so ownership
 * shows in whether a descriptor is still open once the Result or fence is gone.
 */
#include "context/Result.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "settings/MetaSlots.h"
#include "LogCapture.h"
#include "base/Exception.h"
#include "draw/RasterMonochrome.h"
#include "graph/Frame.h"
#include "graph/FrameHeader.h"

namespace stelmar {
namespace {

// A frame over a header whose input image has the given size.
class FrameFixture {
 public:
  // One image serves as both the header's input image and the frame's content, so tests can
  // compare input and output against the same pointer. The image is held by a Ref member, which is
  // released only after the destructor body has given up the header.
  FrameFixture(int32_t width, int32_t height) : image_(RasterMonochrome::create(width, height)) {
    header_ = new FrameHeader();
    // The header is kept as a raw pointer, so its count is taken by hand here and given back in
    // the destructor.
    header_->increment();
    header_->setInputImage(image_.get());
    frame_ = Frame::fromImage(header_, image_.get());
  }
  ~FrameFixture() { header_->decrement(); }
  FrameHeader& header() { return *header_; }
  const Frame& frame() const { return frame_; }
  Image* image() const { return image_.get(); }

 private:
  Ref<RasterMonochrome> image_;
  FrameHeader* header_;
  Frame frame_;
};

// A placeholder still returns a usable fence object: its descriptor is -1, and duplicating that
// yields -1 as well. With no completion to wait for, wait() returns true at once.
TEST(ResultTest, PlaceholderAnswersEmptyValues) {
  Ref<Result> result = Result::createPlaceholder(ResultStatus::placeholder);
  EXPECT_EQ(result->getStatus(), 1);
  EXPECT_EQ(result->getOutputImage(), nullptr);
  EXPECT_EQ(result->getCropRegion().size.x, 0);
  EXPECT_EQ(result->getExposureTime().ticks(), 0);
  EXPECT_EQ(result->getSensitivity(), 0);
  EXPECT_EQ(result->getFence().fd(), -1);
  EXPECT_EQ(result->getFence().duplicate(), -1);
  EXPECT_FALSE(result->hasCompletion());
  EXPECT_TRUE(result->wait());
}

// The header's left top is shifted by half the input size, in integer division, while the size
// passes through. For 1920 x 1080, -320 + 960 = 640 and -180 + 540 = 360. The odd 1921 x 1081
// halves to the same 960 and 540, and 1 x 1 halves to 0, so the negative corner stays.
TEST(ResultTest, CropRegionMovesByHalfTheInputSize) {
  struct Row {
    int32_t width, height, left, top;
  };
  const Row rows[] = {{1920, 1080, 640, 360}, {1921, 1081, 640, 360}, {1, 1, -320, -180}};
  for (const Row& row : rows) {
    FrameFixture fixture(row.width, row.height);
    fixture.header().setOutputCropRegion(IntBox2D::createFromValues(-320, -180, 640, 360));
    fixture.header().setOutputExposureTime(TimeSpan::fromTicks(1234));
    fixture.header().setOutputSensitivity(400);
    Ref<Result> result = Result::create(fixture.image(), ResultStatus::ok);
    result->fillFromFrame(fixture.frame(), ResultFillContext{});
    EXPECT_EQ(result->getCropRegion().leftTop.x, row.left) << row.width;
    EXPECT_EQ(result->getCropRegion().leftTop.y, row.top) << row.height;
    EXPECT_EQ(result->getCropRegion().size.x, 640);
    EXPECT_EQ(result->getCropRegion().size.y, 360);
    EXPECT_EQ(result->getExposureTime().ticks(), 1234);
    EXPECT_EQ(result->getSensitivity(), 400);
    EXPECT_EQ(result->getStatus(), 0);
    EXPECT_EQ(result->getInputImage(), fixture.image());
  }
}

// The header's flushed flag overrides the ok status given at creation. Status 1 is also what a
// placeholder reports, so the output image is what tells the two apart here.
TEST(ResultTest, FlushedFrameGivesStatusOneWithAnOutputImage) {
  FrameFixture fixture(64, 32);
  fixture.header().setFlushed(true);
  Ref<Result> result = Result::create(fixture.image(), ResultStatus::ok);
  result->fillFromFrame(fixture.frame(), ResultFillContext{});
  EXPECT_EQ(result->getStatus(), 1);
  EXPECT_EQ(result->getOutputImage(), fixture.image());
}

// The same image is both input and output, so a filled result adds two counts. The starting count
// is read instead of assumed because the fixture holds counts of its own.
TEST(ResultTest, ResultHoldsCountsOnItsImagesWhileItLives) {
  FrameFixture fixture(16, 16);
  const int32_t before = fixture.image()->referenceCount();
  {
    Ref<Result> result = Result::create(fixture.image(), ResultStatus::ok);
    result->fillFromFrame(fixture.frame(), ResultFillContext{});
    EXPECT_EQ(fixture.image()->referenceCount(), before + 2);
  }
  EXPECT_EQ(fixture.image()->referenceCount(), before);
}

// One result is filled three times with different contexts, which shows that a fill decides anew
// which containers exist.
TEST(ResultTest, FeatureContainersFollowTheContext) {
  FrameFixture fixture(16, 16);
  Ref<Result> result = Result::create(fixture.image(), ResultStatus::ok);
  result->fillFromFrame(fixture.frame(), ResultFillContext{});
  EXPECT_EQ(result->getTrackedObjects(), nullptr);
  EXPECT_EQ(result->getAutoZoom(), nullptr);

  ResultFillContext context;
  context.hasMainGraphHolder = true;
  context.proxyTargetBit0 = true;
  context.hasAutoZoomNode = true;
  result->fillFromFrame(fixture.frame(), context);
  ASSERT_NE(result->getTrackedObjects(), nullptr);
  ASSERT_NE(result->getAutoZoom(), nullptr);
  EXPECT_EQ(result->getTrackedObjects()->count(), 0);
  // Identifier lookups answer -1 for an index without an object, whereas the bounds lookups below
  // throw once an index leaves its range. Index 2 is still accepted in both positions of
  // getBounds() and yields an empty box; 3 in the first or -1 in the second is refused.
  EXPECT_EQ(result->getTrackedObjects()->idAt(0), -1);
  EXPECT_FALSE(result->getTrackedObjects()->isSelected(3));
  EXPECT_EQ(result->getAutoZoom()->idAt(-1), -1);
  EXPECT_FLOAT_EQ(result->getAutoZoom()->getBounds(2, 2).size.x, 0.0f);
  EXPECT_THROW(result->getAutoZoom()->getBounds(3, 0), Exception);
  EXPECT_THROW(result->getAutoZoom()->getBounds(0, -1), Exception);
  EXPECT_THROW(result->getAutoZoom()->getObjectBounds(1, 5), Exception);

  // A main graph without proxy target and without tracked-object entry: none.
  ResultFillContext plain;
  plain.hasMainGraphHolder = true;
  // This refill must drop the containers created by the previous one, not keep them.
  result->fillFromFrame(fixture.frame(), plain);
  EXPECT_EQ(result->getTrackedObjects(), nullptr);
  EXPECT_EQ(result->getAutoZoom(), nullptr);
}

// An ok placeholder has a completion, unlike one with placeholder status. The signal has to come
// before the wait, since no other thread could deliver it.
TEST(ResultTest, CompletionIsSignalledOnce) {
  Ref<Result> result = Result::createPlaceholder(ResultStatus::ok);
  EXPECT_TRUE(result->hasCompletion());
  result->signal();
  EXPECT_TRUE(result->wait());
}

int openDescriptor() { return ::open("/dev/null", O_RDONLY); }

// F_GETFD only reads the descriptor's flags, so the probe changes nothing and fails with -1 on a
// closed number. The system may reuse a closed number, so nothing should be opened between the
// close and the probe.
bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(ResultFenceTest, DuplicatesAreDistinctAndOwnedByTheCaller) {
  const int fd = openDescriptor();
  ASSERT_GE(fd, 0);
  int first = -1;
  int second = -1;
  {
    Ref<Result> result = Result::createPlaceholder(ResultStatus::placeholder);
    // The fence takes over the descriptor, which is why the test never closes fd itself.
    result->setFence(std::make_unique<ResultFence>(fd));
    first = result->getFence().duplicate();
    second = result->getFence().duplicate();
    EXPECT_GE(first, 0);
    EXPECT_NE(first, second);
    EXPECT_NE(first, fd);
  }
  // Releasing the result closed only its own descriptor.
  EXPECT_FALSE(isOpen(fd));
  EXPECT_TRUE(isOpen(first));
  EXPECT_TRUE(isOpen(second));
  ::close(first);
  ::close(second);
}

TEST(ResultFenceTest, ReplacingTheFenceClosesTheOldDescriptor) {
  const int fd = openDescriptor();
  Ref<Result> result = Result::createPlaceholder(ResultStatus::placeholder);
  result->setFence(std::make_unique<ResultFence>(fd));
  // Null is a valid argument: the old fence is destroyed, closing its descriptor, and getFence()
  // still returns an object, now reporting -1.
  result->setFence(nullptr);
  EXPECT_FALSE(isOpen(fd));
  EXPECT_EQ(result->getFence().fd(), -1);
}

// A failing close used to raise, which ended the host process from stelmar_result_free.
// It is a level-4 warning: printed at level 4, dropped at the error level.
TEST(ResultFenceTest, FailingCloseIsOnlyAWarning) {
  for (int32_t filter : {4, 5}) {
    LogCapture log(filter);
    const int fd = openDescriptor();
    ::close(fd);  // the fence's descriptor is already gone
    // The fence is destroyed at the end of the inner block, so the failing close happens inside
    // the macro and before the log is read.
    EXPECT_NO_THROW({ ResultFence fence(fd); });
    const std::vector<std::string> lines = log.lines();
    if (filter == 4) {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], "ResultFence: Error returned when closing file descriptor");
    } else {
      EXPECT_TRUE(lines.empty());
    }
  }
}

}  // namespace
}  // namespace stelmar
