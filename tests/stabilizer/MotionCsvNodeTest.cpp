/*
 * Hands hand-built frames to the CSV node and compares the text it leaves on disk with the
 * expected rows, character for character. Each test that writes creates the node on a path in its
 * own temporary directory, may pass frames through apply, and ends the file with flush or by
 * destroying the node before reading it back. The frames keep their header and model alive
 * themselves, so the node works on data the test still owns and can change.
 */
#include "stabilizer/MotionCsvNode.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "settings/GeneralSettings.h"
#include "settings/MetaSlots.h"
#include "base/Exception.h"
#include "base/RefCounted.h"
#include "camera/CameraWarp.h"
#include "graph/Frame.h"
#include "graph/FrameHeader.h"
#include "graph/Meta.h"
#include "TempDir.h"

namespace stelmar {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
// Ends with a newline, so it equals the whole file when no frame was written. In the rows, sizes
// and focal length have two decimals, times are whole ticks, and model values have ten decimals.
const std::string kColumns =
    "width,height,timestamp,lifetime,rollingShutterTime,focalLength,exposureTime,translationX,translationY,"
    "translationZ,rotationQuaternionW,rotationQuaternionX,rotationQuaternionY,rotationQuaternionZ,scaling\n";

// Binary mode keeps line endings as written. A file that cannot be opened reads as an empty
// string, so the comparison fails instead of throwing.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A frame as the graph hands it over: a header and a table whose slot holds the model.
class GraphFrame {
 public:
  // The table gets a raw pointer to the model while warp_ keeps ownership, so this object must
  // outlive the use of its frames.
  GraphFrame(uint64_t timestamp, float width, float height, std::unique_ptr<CameraWarp> warp)
      : header_(Ref<FrameHeader>::share(FrameHeader::create(DateTime::fromTicks(timestamp), TimeSpan::fromTicks(280000),
                                                            1500.0f, TimeSpan::fromTicks(150000), 1.0f, kInf,
                                                            kInf))),
        warp_(std::move(warp)) {
    Meta* table = Meta::create(MetaSlots::count());
    table->setWritable();
    table->set(MetaSlots::sensorCameraWarp, warp_.get());
    table->clearWritable();
    table_ = Ref<Meta>::share(table);
    frame_ = Frame::create(header_.get(), nullptr, width, height, FrameTransform{}, table);
  }
  Frame frame() const { return frame_; }
  // The frame was built on this same header, so a change made here before apply shows up in the
  // row.
  FrameHeader& header() { return *header_; }

 private:
  Ref<FrameHeader> header_;
  std::unique_ptr<CameraWarp> warp_;
  Ref<Meta> table_;
  Frame frame_;
};

class MotionCsvNodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.ok());
    settings_.setMotionCsvEnabled(1);
  }

  TempDir dir_;
  // Declared after dir_ because its initializer calls it, and members are initialized in
  // declaration order.
  const std::string path_ = dir_.file("motion.csv");
  GeneralSettings settings_;
};

TEST_F(MotionCsvNodeTest, IdentityModelLine) {
  std::unique_ptr<MotionCsvNode> node = MotionCsvNode::create(settings_, path_);
  ASSERT_NE(node, nullptr);
  GraphFrame input(0, 1920.0f, 1080.0f, std::make_unique<CameraWarp>());
  const Frame out = node->apply(input.frame());
  EXPECT_EQ(out.getMeta(), input.frame().getMeta());
  EXPECT_EQ(out.getHeader(), input.frame().getHeader());
  node->flush();
  EXPECT_EQ(readAll(path_), kColumns +
                                "1920.00,1080.00,0,0,280000,1500.00,150000,0.0000000000,0.0000000000,0.0000000000,"
                                "1.0000000000,0.0000000000,0.0000000000,0.0000000000,1.0000000000\n");
}

TEST_F(MotionCsvNodeTest, OneLinePerFrameUntilTheFlush) {
  std::unique_ptr<MotionCsvNode> node = MotionCsvNode::create(settings_, path_);
  ASSERT_NE(node, nullptr);
  // fromValues takes the quaternion first, but the row prints the translation first; distinct
  // values expose a swap. The fractions are exact in binary, so only the focal length rounds,
  // 1234.567 to 1234.57.
  GraphFrame first(637000000000000000ull, 640.5f, 480.25f,
                   CameraWarp::fromValues(0.5f, -0.5f, 0.5f, -0.5f, 1.25f, -2.5f, 0.125f, 1.5f));
  first.header().setRollingShutterTime(TimeSpan::fromTicks(-3));
  first.header().setFocalLength(1234.567f);
  GraphFrame second(1, 640.0f, 480.0f, std::make_unique<CameraWarp>());
  node->apply(first.frame());
  node->apply(second.frame());
  // A frame without its table gives no line.
  node->apply(Frame::withHeader(&second.header(), nullptr));
  const std::string lines =
      kColumns +
      "640.50,480.25,637000000000000000,0,-3,1234.57,150000,1.2500000000,-2.5000000000,0.1250000000,"
      "0.5000000000,-0.5000000000,0.5000000000,-0.5000000000,1.5000000000\n"
      "640.00,480.00,1,0,280000,1500.00,150000,0.0000000000,0.0000000000,0.0000000000,"
      "1.0000000000,0.0000000000,0.0000000000,0.0000000000,1.0000000000\n";
  node->flush();
  EXPECT_EQ(readAll(path_), lines);
  // The file is complete after the flush; later frames still pass.
  const Frame late = node->apply(second.frame());
  EXPECT_EQ(late.getHeader(), &second.header());
  // Neither a second flush nor the destructor may add to or truncate the finished file.
  node->flush();
  node.reset();
  EXPECT_EQ(readAll(path_), lines);
}

TEST_F(MotionCsvNodeTest, ReleaseWithoutFlushLeavesTheWholeFile) {
  std::unique_ptr<MotionCsvNode> node = MotionCsvNode::create(settings_, path_);
  ASSERT_NE(node, nullptr);
  GraphFrame input(5, 2.0f, 2.0f, std::make_unique<CameraWarp>());
  node->apply(input.frame());
  node.reset();
  EXPECT_EQ(readAll(path_), kColumns +
                                "2.00,2.00,5,0,280000,1500.00,150000,0.0000000000,0.0000000000,0.0000000000,"
                                "1.0000000000,0.0000000000,0.0000000000,0.0000000000,1.0000000000\n");
}

TEST_F(MotionCsvNodeTest, SwitchAndFileErrors) {
  GeneralSettings off;
  EXPECT_EQ(MotionCsvNode::create(off, path_), nullptr);
  EXPECT_FALSE(std::ifstream(path_).good());
  // A path that cannot be opened throws; null is the answer for the switch being off.
  EXPECT_THROW(MotionCsvNode::create(settings_, dir_.file("missing/motion.csv")), Exception);

  // The default file name lies in the current directory.
  char previous[4096];
  ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
  std::unique_ptr<MotionCsvNode> node = MotionCsvNode::create(settings_);
  // The working directory belongs to the whole process, so it is restored before the next
  // assertion can leave the test. The later flush must still reach the file opened in the
  // temporary directory.
  ASSERT_EQ(::chdir(previous), 0);
  ASSERT_NE(node, nullptr);
  node->flush();
  EXPECT_EQ(readAll(dir_.file("estimatedMotion.csv")), kColumns);
}

}  // namespace
}  // namespace stelmar
