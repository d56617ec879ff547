/*
 * Drives the two stabilizer nodes over synthetic frames and checks their windows, intervals,
 * camera models and zooms. A test builds settings, then pushes frames through a Stream: make
 * creates a frame, pass sends it through the optional delay, and run hands what comes out to the
 * node. Metadata and zoom have to be set between make and pass, because a node reads later frames
 * from the delay's queue. While the delay fills, pass gives a frame without a header, which the
 * tests skip. Stream also owns the frames and balances their reference counts when it is
 * destroyed.
 */
#include "stabilizer/StabilizerNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "LogCapture.h"
#include "NodeFrames.h"
#include "camera/CameraWarp.h"
#include "camera/TransformSequence.h"
#include "graph/DelayFilter.h"
#include "math/FloatVectorList.h"
#include "settings/Settings.h"
#include "stabilizer/PathFilter.h"
#include "stabilizer/StabilizerStepTwoNode.h"

namespace stelmar {
namespace {

constexpr uint64_t kStart = 5000000;
// Step between the timestamps of most streams here, and also the interval the node is expected to
// report for a frame without a predecessor.
constexpr int64_t kFrameTicks = 333333;

std::unique_ptr<Settings> settingsOf(int32_t mode, int32_t latency) {
  auto settings = std::make_unique<Settings>();
  settings->setRenderMode(4);
  settings->getStabilizerSettings().setMode(mode);
  settings->getStabilizerSettings().setLatency(latency);
  return settings;
}

// A stream of frames pushed through an optional delay into a node, the way the graph
// delivers them (the delay's queue already holds the newest frame when the node runs).
class Stream {
 public:
  explicit Stream(int32_t delay) : delay_(DelayFilter::create(delay)) {}

  NodeFrame& make(uint64_t timestamp) {
    // The frame number is the index in the list. Each frame is allocated separately, so references
    // returned earlier stay valid when the vector grows.
    frames_.push_back(std::make_unique<NodeFrame>(static_cast<int64_t>(frames_.size()), timestamp));
    return *frames_.back();
  }
  // The frame the delay emits for this input, or none while it fills.
  Frame pass(const Frame& input) {
    // Without a delay the input comes straight back, neither retained nor recorded in held_.
    if (delay_ == nullptr) return input;
    input.retain();
    const Frame out = delay_->process(input);
    // Recorded even when the delay gave no frame, so the destructor also calls release on empty
    // frames.
    held_.push_back(out);
    return out;
  }
  // The node's step with the counts the graph keeps: the result is held until the end.
  Frame run(FilterNode& node, const Frame& frame) {
    frame.retain();
    const Frame out = node.process(frame);
    held_.push_back(out);
    return out;
  }
  // Borrowed pointer, null without a delay. A node built with it has to go before the stream, so
  // such tests declare the stream first.
  LookAheadFilter* delay() const { return delay_.get(); }
  // Runs before the members are destroyed, so the frames in frames_ still exist when their counts
  // drop.
  ~Stream() {
    for (const Frame& f : held_) f.release();
  }

 private:
  std::unique_ptr<DelayFilter> delay_;
  std::vector<std::unique_ptr<NodeFrame>> frames_;
  std::vector<Frame> held_;
};

// The null default is dereferenced if the slot is empty, so call this just for frames that carry a
// lens model.
const CameraWarp& lensOf(const Frame& frame) {
  return *frame.readMetaEntry<CameraWarp*>(MetaSlots::lensCameraWarp, nullptr);
}

TEST(StabilizerNode, NoNodeInModeZero) {
  const auto settings = settingsOf(0, 0);
  EXPECT_EQ(StabilizerNode::create(*settings, nullptr), nullptr);
  EXPECT_NE(StabilizerNode::create(*settingsOf(2, 0), nullptr), nullptr);
}

TEST(StabilizerNode, FirstFrameIntervalThenTheTimestampDifference) {
  const auto settings = settingsOf(2, 0);
  StabilizerNode node(*settings, nullptr);
  Stream stream(0);
  // Backward and repeated timestamps are used as they are: they only stop adaptation.
  const uint64_t stamps[] = {kStart, kStart + 400000, kStart + 400000, kStart + 100000};
  // Differences to the previous stamp, as signed values: 400000 - 0, then 400000 - 400000 = 0,
  // then 100000 - 400000 = -300000. The first frame has no previous stamp and gets the default.
  const int64_t expected[] = {kFrameTicks, 400000, 0, -300000};
  for (size_t i = 0; i < 4; ++i) {
    const Frame out = stream.run(node, stream.make(stamps[i]).frame());
    EXPECT_EQ(node.lastInterval().ticks(), expected[i]) << i;
    EXPECT_TRUE(isFinite(lensOf(out).getSimilarity()));
  }
  // With no look-ahead delay the node collects no history.
  EXPECT_TRUE(node.history().isEmpty());
  node.reset();
  stream.run(node, stream.make(kStart + 9000000).frame());
  // The stamp jumped by 8900000, so the default interval here shows that reset forgot the previous
  // timestamp.
  EXPECT_EQ(node.lastInterval().ticks(), kFrameTicks);
}

TEST(StabilizerNode, HistoryHoldsTwoDPlusOneFramesCentredOnTheCurrentOne) {
  const int32_t d = 17;
  // The latency is three frames longer than the look-ahead: 20 for a delay of 17.
  const auto settings = settingsOf(2, d + 3);
  Stream stream(d);
  StabilizerNode node(*settings, stream.delay());
  ASSERT_EQ(node.history().windowSize(), 2 * d + 1);
  std::vector<float> yaw;
  int32_t emitted = 0;
  for (int32_t i = 0; i < 3 * d; ++i) {
    NodeFrame& input = stream.make(kStart + static_cast<uint64_t>(i) * kFrameTicks);
    // Each frame gets its own angle, 0.001 apart, so a window that is off by one frame misses the
    // 1e-6 tolerance below by far.
    yaw.push_back(0.001f * static_cast<float>(i));
    input.set(MetaSlots::orientation,
              FloatSimilarityTransform3D::createRigid(FloatVector3D::zero(), Quaternion::createRotationY(yaw.back())));
    const Frame out = stream.pass(input.frame());
    if (out.getHeader() == nullptr) continue;
    stream.run(node, out);
    // Full from the first emitted frame on: frame 0 comes out when frames 0 to 17 exist, just 18
    // of the 35 places, so the places before it have to be filled as well.
    EXPECT_EQ(node.history().count(), 2 * d + 1);
    const FloatSimilarityTransform3D centre = node.history().orientation(node.history().centreIndex());
    EXPECT_NEAR(Quaternion::getAngleY(centre.rotation), yaw[static_cast<size_t>(emitted)], 1e-6f) << emitted;
    ++emitted;
  }
  // 51 inputs go in and the first 17 yield nothing, which leaves 34.
  EXPECT_EQ(emitted, 2 * d);
  // After a reset the next frame fills the window from the delay's queue again.
  node.reset();
  const Frame out = stream.pass(stream.make(kStart + 99 * kFrameTicks).frame());
  stream.run(node, out);
  EXPECT_EQ(node.history().count(), 2 * d + 1);
  EXPECT_EQ(node.lastInterval().ticks(), kFrameTicks);
}

TEST(StabilizerNode, NonFiniteSensorModelIsTakenAsIdentity) {
  const auto settings = settingsOf(2, 0);
  StabilizerNode node(*settings, nullptr);
  Stream stream(0);
  NodeFrame& input = stream.make(kStart);
  // release() gives up the unique_ptr's ownership, as the slot stores a raw pointer.
  input.set<CameraWarp*>(MetaSlots::sensorCameraWarp,
                         CameraWarp::fromValues(NAN, NAN, NAN, NAN, 0.0f, 0.0f, 0.0f, 1.0f).release());
  LogCapture log;
  const Frame out = stream.run(node, input.frame());
  EXPECT_TRUE(log.contains("StabilizerNode: the sensor camera model is not a finite number; the identity is used"));
  EXPECT_TRUE(isFinite(lensOf(out).getSimilarity()));
  // The path carries over from frame to frame, so a NaN that got into it would spoil later frames
  // even if this output were finite.
  EXPECT_TRUE(isFinite(node.core().pathFilter().getPath()));
  // The next, sound frame stabilizes from an intact path.
  NodeFrame& next = stream.make(kStart + kFrameTicks);
  next.set<CameraWarp*>(MetaSlots::sensorCameraWarp,
                        CameraWarp::fromSimilarity(FloatVector3D::zero(), Quaternion::createRotationY(0.001f), 1.0f)
                            .release());
  EXPECT_TRUE(isFinite(lensOf(stream.run(node, next.frame())).getSimilarity()));
}

TEST(StabilizerStepTwoNode, WindowsFromTheLatency) {
  struct Case {
    int32_t mode, latency, window;
    bool smoothsOrientation;
  };
  // The window is twice the post delay plus one: 11 reaches five frames to each side, 7 reaches
  // three. Mode 0 still smooths the zoom but has no orientation smoother.
  for (const Case c : {Case{0, 5, 11, false}, Case{2, 5, 11, true}, Case{2, 25, 7, true}}) {
    const auto settings = settingsOf(c.mode, c.latency);
    const int32_t delay = settings->getStabilizerSettings().getPostDelay();
    Stream stream(delay);
    StabilizerStepTwoNode node(*settings, stream.delay());
    EXPECT_EQ(node.zoomSmoother().windowSize(), c.window);
    EXPECT_EQ(node.orientationSmoother() != nullptr, c.smoothsOrientation);
  }
  // Latency 0 gives no step-two node, even in a mode that stabilizes.
  EXPECT_EQ(StabilizerStepTwoNode::create(*settingsOf(2, 0), nullptr), nullptr);
}

// Runs a step-two node of the latency over frames with the given zooms; answers each
// emitted frame's smoothed zoom.
std::vector<float> smoothZooms(int32_t mode, int32_t latency, const std::vector<float>& zooms) {
  const auto settings = settingsOf(mode, latency);
  Stream stream(settings->getStabilizerSettings().getPostDelay());
  StabilizerStepTwoNode node(*settings, stream.delay());
  std::vector<float> out;
  for (size_t i = 0; i < zooms.size(); ++i) {
    NodeFrame& input = stream.make(kStart + i * kFrameTicks);
    input.header().setZoom(zooms[i]);
    const Frame emitted = stream.pass(input.frame());
    if (emitted.getHeader() == nullptr) continue;
    stream.run(node, emitted);
    // The node writes the smoothed zoom into the header of the frame it was given. The result is
    // shorter than the input by the delay: 30 zooms at latency 25 give 27.
    out.push_back(emitted.getHeader()->getZoom());
  }
  return out;
}

TEST(StabilizerStepTwoNode, ZoomIsAGaussianMeanCentredOnTheFrame) {
  // Constant zoom stays constant (the kernel sums to 1).
  for (float z : smoothZooms(0, 5, std::vector<float>(30, 1.25f))) EXPECT_NEAR(z, 1.25f, 1e-6f);

  // Latency 25: window 7, sigma 7/3; a zoom ramp is smoothed around each frame.
  std::vector<float> ramp;
  // Evaluates as (i * i) % 7, so the zooms repeat 1.00, 1.01, 1.04, 1.02, 1.02, 1.04, 1.01.
  for (int i = 0; i < 30; ++i) ramp.push_back(1.0f + 0.01f * static_cast<float>(i * i % 7));
  const std::vector<float> smoothed = smoothZooms(2, 25, ramp);
  const FloatVectorList kernel = FloatVectorList::gaussianKernel(7, 7.0f / 3.0f);
  // From k = 10 the window lies well inside the input: it covers ramp[7] to ramp[13], and at the
  // last k = 26 it ends at ramp[29], the final element.
  for (size_t k = 10; k < smoothed.size(); ++k) {
    float expected = 0.0f;
    for (int j = 0; j < 7; ++j) expected += kernel.get(j) * ramp[k - 3 + static_cast<size_t>(j)];
    EXPECT_NEAR(smoothed[k], expected, 1e-5f) << k;
  }

  // The first frame is the centre of its window from the start: a zoom step right
  // after it moves its smoothed zoom less than half way.
  std::vector<float> step(20, 2.0f);
  step[0] = 1.0f;
  // With the first frame in the centre, 2.0 can stand just in the three later places, and in a
  // symmetric kernel these weigh less than half together.
  EXPECT_LT(smoothZooms(2, 25, step)[0], 1.5f);
}

TEST(StabilizerStepTwoNode, ModeZeroLeavesTheCameraModel) {
  const auto settings = settingsOf(0, 5);
  Stream stream(5);
  StabilizerStepTwoNode node(*settings, stream.delay());
  for (int i = 0; i < 12; ++i) {
    NodeFrame& input = stream.make(kStart + static_cast<uint64_t>(i) * kFrameTicks);
    input.set<CameraWarp*>(MetaSlots::lensCameraWarp,
                           CameraWarp::fromSimilarity({2.0f, 0.0f, 0.0f}, Quaternion::createRotationZ(0.01f), 1.0f)
                               .release());
    const Frame emitted = stream.pass(input.frame());
    if (emitted.getHeader() == nullptr) continue;
    const CameraWarp* before = &lensOf(emitted);
    const Frame out = stream.run(node, emitted);
    // The same address shows that the model was not replaced, the translation below that it was
    // not edited in place.
    EXPECT_EQ(&lensOf(out), before);
    EXPECT_EQ(lensOf(out).getTranslation().x, 2.0f);
  }
}

TEST(StabilizerStepTwoNode, PrimingLeavesTheOldestFramesModelUnchanged) {
  const auto settings = settingsOf(2, 25);
  Stream stream(3);
  StabilizerStepTwoNode node(*settings, stream.delay());
  Frame first;
  // A delay of 3 emits its first frame on the fourth input, so `first` is frame 0, with yaw 0.
  for (int i = 0; i < 4 && first.getHeader() == nullptr; ++i) {
    NodeFrame& input = stream.make(kStart + static_cast<uint64_t>(i) * kFrameTicks);
    auto lens = CameraWarp::fromSimilarity({1.0f, 0.0f, 0.0f}, Quaternion::createRotationY(0.003f * i), 1.0f);
    // Two differing row rotations, so that a change to the rows would show as well as one to the
    // similarity.
    lens->setRotationRows(TransformSequence::fromRotations(
        {Quaternion::createRotationX(0.002f), Quaternion::createRotationX(-0.002f)}, 1920.0f, 1080.0f));
    input.set<CameraWarp*>(MetaSlots::lensCameraWarp, lens.release());
    first = stream.pass(input.frame());
  }
  ASSERT_NE(first.getHeader(), nullptr);
  const CameraWarp& model = lensOf(first);
  // `model` refers to the frame's own object, so the comparison needs a separate copy taken before
  // priming.
  const std::unique_ptr<CameraWarp> before = CameraWarp::clone(model);
  node.prime(first);
  EXPECT_TRUE(FloatSimilarityTransform3D::equals(model.getSimilarity(), before->getSimilarity()));
  ASSERT_EQ(model.getRotationRows().count(), before->getRotationRows().count());
  for (uint32_t i = 0; i < model.getRotationRows().count(); ++i) {
    EXPECT_TRUE(Quaternion::equals(model.getRotationRows().sample(i).rotation,
                                   before->getRotationRows().sample(i).rotation));
  }
  // The window waits only for the newest frame: 2n values, this frame at index n.
  EXPECT_EQ(node.zoomSmoother().count(), 6);
  ASSERT_NE(node.orientationSmoother(), nullptr);
  EXPECT_EQ(node.orientationSmoother()->count(), 6);
  EXPECT_NEAR(Quaternion::getAngleY(node.orientationSmoother()->values().get(3).rotation), 0.0f, 1e-6f);
  // Index 3 is frame 0, so index 5 is frame 2 with yaw 2 * 0.003. Frame 3, the newest, is the
  // seventh value still to come.
  EXPECT_NEAR(Quaternion::getAngleY(node.orientationSmoother()->values().get(5).rotation), 0.006f, 1e-6f);
}

}  // namespace
}  // namespace stelmar
