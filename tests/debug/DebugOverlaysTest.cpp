#include "debug/DebugOverlays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "camera/CameraWarp.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "graph/Frame.h"
#include "graph/FrameHeader.h"
#include "settings/MetaSlots.h"

namespace stelmar {
namespace {

// One frame of the main graph as the overlay sees it: an input of the size, the slot
// table with the camera model (identity unless given), held by the test.
struct OverlayFrame {
  OverlayFrame(int32_t width, int32_t height, CameraWarp* warp = nullptr) {
    header = Ref<FrameHeader>::share(FrameHeader::create(DateTime::fromTicks(1), TimeSpan::zero(), 1500.0f,
                                                         TimeSpan::zero(), 1.0f, 1.0f, 1.0f));
    // A new raster's pixels are whatever its memory held.
    image = RasterYuv420Semiplanar::create(width, height);
    image->fill(ColorRgba(0, 0, 0, 255));
    Meta* meta = Meta::create(MetaSlots::count());
    meta->setWritable();
    MetaValue* model = warp != nullptr ? warp : new CameraWarp();
    header->addMetaValue(model);
    meta->set(MetaSlots::lensCameraWarp, model);
    meta->clearWritable();
    frame = Frame::create(header.get(), image.get(), static_cast<float>(width), static_cast<float>(height),
                          FrameTransform{}, meta);
    frame.retain();
  }
  ~OverlayFrame() { frame.release(); }
  // The entry goes into a copy of the slot table: the held counts move to it.
  void setEntry(int32_t slot, MetaValue* value) {
    Frame changed = frame.setMetaEntry<MetaValue*>(slot, value);
    changed.retain();
    frame.release();
    frame = changed;
  }
  void through(FilterNode& node) {
    frame.retain();
    Frame result = node.process(frame);
    frame.release();
    frame = result;
  }
  // The output stage's notification with a rendered image of the size, all black.
  Ref<RasterYuv420Semiplanar> render(int32_t width, int32_t height) {
    Ref<RasterYuv420Semiplanar> out = RasterYuv420Semiplanar::create(width, height);
    out->fill(ColorRgba(0, 0, 0, 255));
    header->notifyFrameListeners(out.get());
    return out;
  }

  Ref<FrameHeader> header;
  Ref<RasterYuv420Semiplanar> image;
  Frame frame;
};

// The lit luma pixels of a row (y) or column (x) of the image, in centre-relative
// coordinates: the extent of a drawn arm.
std::pair<int, int> litExtent(const RasterYuv420Semiplanar& image, int fixed, bool row) {
  const int w = image.width();
  const int h = image.height();
  int lo = 1 << 30;
  int hi = -(1 << 30);
  const int n = row ? w : h;
  for (int i = 0; i < n; ++i) {
    const int x = row ? i : fixed + w / 2;
    const int y = row ? fixed + h / 2 : i;
    if (image.luma()->getPixel(x, y) > 128) {
      const int c = row ? i - w / 2 : i - h / 2;
      lo = std::min(lo, c);
      hi = std::max(hi, c);
    }
  }
  return {lo, hi};
}

TEST(StabilizerOverlay, BuiltOnlyWhenSwitchedOn) {
  EXPECT_EQ(StabilizerOverlayNode::create(false, MetaSlots::lensCameraWarp, MetaSlots::frameFlags), nullptr);
  auto node = StabilizerOverlayNode::create(true, MetaSlots::lensCameraWarp, MetaSlots::frameFlags);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->cameraWarpSlot(), 13);
  EXPECT_EQ(node->flagsSlot(), 5);
  EXPECT_EQ(PointOverlayNode::create(0), nullptr);
  EXPECT_EQ(TrackOverlayNode::create(0), nullptr);
  EXPECT_NE(PointOverlayNode::create(MetaSlots::debugPolylines), nullptr);
}

// An identity camera model marks the point a quarter of the input size from the centre
// (centre-relative drawing coordinates), scaled with the output; the plus sign's arms
// are 3 % of the output width. Arms are drawn from the truncated end points, so their
// lit extent is the arm length truncated.
TEST(StabilizerOverlay, IdentityModelPlusSignPositionsAndArms) {
  struct Case {
    int inW, inH, outW, outH;
    float x, y, arm;
  };
  const Case cases[] = {{1920, 1080, 1920, 1080, 480.0f, 270.0f, 57.6f}, {1920, 1080, 960, 540, 240.0f, 135.0f, 28.8f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outW);
    auto node = StabilizerOverlayNode::create(true, MetaSlots::lensCameraWarp, MetaSlots::frameFlags);
    OverlayFrame frame(c.inW, c.inH);
    frame.through(*node);
    Ref<RasterYuv420Semiplanar> out = frame.render(c.outW, c.outH);
    const std::vector<FloatPoint2D> trail = node->trail();
    ASSERT_EQ(trail.size(), 1u);
    EXPECT_FLOAT_EQ(trail[0].x, c.x);
    EXPECT_FLOAT_EQ(trail[0].y, c.y);
    const int x = static_cast<int>(c.x);
    const int y = static_cast<int>(c.y);
    EXPECT_EQ(litExtent(*out, y, true), std::make_pair(static_cast<int>(c.x - c.arm), static_cast<int>(c.x + c.arm)));
    EXPECT_EQ(litExtent(*out, x, false), std::make_pair(static_cast<int>(c.y - c.arm), static_cast<int>(c.y + c.arm)));
  }
}

TEST(StabilizerOverlay, TrailKeepsSixtyPointsAndAFlushStartsAgain) {
  auto node = StabilizerOverlayNode::create(true, MetaSlots::lensCameraWarp, MetaSlots::frameFlags);
  for (int i = 0; i < 61; ++i) {
    // A model that moves the centre by i pixels, so each frame's point is its own.
    auto* warp = CameraWarp::fromValues(1, 0, 0, 0, static_cast<float>(i), 0, 0, 1).release();
    OverlayFrame frame(64, 48, warp);
    frame.through(*node);
    frame.render(64, 48);
  }
  std::vector<FloatPoint2D> trail = node->trail();
  ASSERT_EQ(trail.size(), 60u);
  const float first = trail.front().x;
  const float last = trail.back().x;
  EXPECT_LT(first, last);  // the first frame's point went, the newest is last
  node->flush();
  OverlayFrame again(64, 48);
  again.through(*node);
  again.render(64, 48);
  EXPECT_EQ(node->trail().size(), 1u);
}

// A header can outlive the graph (a result the host still holds): its drawing must not
// need the node any more.
TEST(StabilizerOverlay, ADrawingOutlivesItsNode) {
  auto node = StabilizerOverlayNode::create(true, MetaSlots::lensCameraWarp, MetaSlots::frameFlags);
  OverlayFrame frame(1920, 1080);
  frame.through(*node);
  node.reset();
  Ref<RasterYuv420Semiplanar> out = frame.render(1920, 1080);
  EXPECT_EQ(litExtent(*out, 270, true), std::make_pair(422, 537));
}

TEST(PointOverlay, DrawsEachPolylineOfItsSlotInCyanAndNothingWithoutOne) {
  auto node = PointOverlayNode::create(MetaSlots::debugPolylines);
  OverlayFrame empty(64, 48);
  empty.through(*node);
  EXPECT_EQ(litExtent(*empty.image, 0, true), std::make_pair(1 << 30, -(1 << 30)));

  OverlayFrame frame(64, 48);
  auto* lines = new MetaBox<DebugPolylines>(DebugPolylines{{{-10.0f, 0.0f}, {10.0f, 0.0f}}});
  frame.setEntry(MetaSlots::debugPolylines, lines);
  frame.through(*node);
  // Cyan (0, 255, 255) has a luma of about 179 and chroma away from grey.
  EXPECT_EQ(litExtent(*frame.image, 0, true), std::make_pair(-10, 10));
  const ColorYuv pixel = frame.image->getPixel(32, 24);
  EXPECT_NEAR(pixel.y, 179, 2);
  EXPECT_LT(pixel.v, 128);
}

}  // namespace
}  // namespace stelmar
