#include "stabilizer/ReplayPathFilter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "TempDir.h"
#include "camera/CameraWarp.h"

namespace stelmar {
namespace {

// The filter reads its file from the working directory, so each test runs in a folder
// of its own.
class ReplayPathFilterTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }

  static void writeRecording(const std::string& text) { std::ofstream(ReplayPathFilter::kFileName) << text; }

  // One frame through PathFilter::apply with the given sensor motion; the previous
  // correction does not matter to a replay.
  FloatSimilarityTransform3D step(ReplayPathFilter& filter, FloatSimilarityTransform3D motion) {
    CameraWarp sensor;
    sensor.setRotation(motion.rotation);
    sensor.setTranslation(motion.translation);
    CameraWarp lens;
    CameraWarp previous;
    const FloatBox2D box = FloatBox2D::createAround({0.0f, 0.0f}, {1536.0f, 864.0f});
    filter.apply(sensor, lens, previous, 1920.0f, 1080.0f, box, 1500.0f, TimeSpan::fromTicks(333333));
    return lens.getSimilarity();
  }

  TempWorkingDir dir_;
};

// Half turns about the axes and small integers: every product, inverse and sum below is
// exact in float.
void expectTransform(FloatSimilarityTransform3D actual, Quaternion q, FloatVector3D t) {
  EXPECT_EQ(actual.rotation.w, q.w);
  EXPECT_EQ(actual.rotation.x, q.x);
  EXPECT_EQ(actual.rotation.y, q.y);
  EXPECT_EQ(actual.rotation.z, q.z);
  EXPECT_EQ(actual.translation.x, t.x);
  EXPECT_EQ(actual.translation.y, t.y);
  EXPECT_EQ(actual.translation.z, t.z);
  EXPECT_EQ(actual.scaling, 1.0f);
}

const FloatSimilarityTransform3D kStill = FloatSimilarityTransform3D::identity();
// A half turn about y and a shift of 10 px to the right.
const FloatSimilarityTransform3D kTurn =
    FloatSimilarityTransform3D::create({10.0f, 0.0f, 0.0f}, Quaternion::create(0.0f, 0.0f, 1.0f, 0.0f), 1.0f);

// Each frame gets the next recorded transform (read inverted) composed with the inverse
// of the real path so far; past the end, the inverse path alone; after a reset, with
// the recording dropped, the identity.
TEST_F(ReplayPathFilterTest, ReplaysTheRecordingInOrderThenTheIdentity) {
  writeRecording(
      "frame,w,x,y,z,tx,ty,tz\n"
      "0,0,1,0,0,1,2,3\n"
      "1,0,1,0,0,5,7,11\n");
  ReplayPathFilter filter;
  EXPECT_EQ(filter.remaining(), 2);
  expectTransform(step(filter, kStill), Quaternion::create(0, -1, 0, 0), {-1, -2, -3});
  // The path is now the turn: (-i) x (-j) = k, translations added.
  expectTransform(step(filter, kTurn), Quaternion::create(0, 0, 0, 1), {-15, -7, -11});
  EXPECT_EQ(filter.remaining(), 0);
  expectTransform(step(filter, kStill), Quaternion::create(0, 0, -1, 0), {-10, 0, 0});
  expectTransform(step(filter, kStill), Quaternion::create(0, 0, -1, 0), {-10, 0, 0});

  filter.reset();
  EXPECT_EQ(filter.remaining(), 0);
  expectTransform(step(filter, kStill), Quaternion::identity(), {0, 0, 0});
}

TEST_F(ReplayPathFilterTest, RelativeToTheFirstTransform) {
  writeRecording(
      "frame,w,x,y,z,tx,ty,tz\n"
      "0,0,1,0,0,1,2,3\n"
      "1,0,0,1,0,5,7,11\n");
  ReplayPathFilter filter(true);
  expectTransform(step(filter, kStill), Quaternion::identity(), {0, 0, 0});
  // j x (-i) = k, inverted: -k.
  expectTransform(step(filter, kStill), Quaternion::create(0, 0, 0, -1), {-4, -5, -8});
}

// A missing file and bad rows are reported, not fatal: the filter replays what it could
// read and then holds the identity.
TEST_F(ReplayPathFilterTest, MissingFileAndBadRowsAreReported) {
  {
    LogCapture log(4);
    ReplayPathFilter filter;
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               "ReplayPathFilter: cannot open absoluteStabilizerData.csv; the path stays at the "
                               "identity"});
    EXPECT_EQ(filter.remaining(), 0);
    expectTransform(step(filter, kTurn), Quaternion::create(0, 0, -1, 0), {-10, 0, 0});
  }
  writeRecording(
      "frame,w,x,y,z,tx,ty,tz\n"
      "0,0,1,0\n"
      "1,0,1,0,0,x,0,0\n"
      "2,0,1,0,0,1,2,3\n");
  LogCapture log(4);
  ReplayPathFilter filter;
  EXPECT_EQ(log.lines().size(), 2u);
  ASSERT_EQ(filter.remaining(), 1);
  expectTransform(step(filter, kStill), Quaternion::create(0, -1, 0, 0), {-1, -2, -3});
  expectTransform(step(filter, kStill), Quaternion::identity(), {0, 0, 0});
}

}  // namespace
}  // namespace stelmar
