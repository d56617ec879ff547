// The warp node: the crop region it stores for a frame and the warper each render mode
// gets.
#include "pipeline/WarpNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/RefCounted.h"
#include "camera/CameraWarp.h"
#include "graph/Frame.h"
#include "graph/FrameHeader.h"
#include "graph/Meta.h"
#include "pipeline/GpuImagePatchProcessor.h"
#include "pipeline/CpuPatchProcessor.h"
#include "pipeline/WarpRenderTask.h"
#include "settings/MetaSlots.h"
#include "settings/Settings.h"

namespace stelmar {
namespace {

// Frames are created from the raw pointers of header_ and table_, so the fixture keeps both
// references while a test works with its frame. The node leaves its results in header_, which
// frameOf replaces on each call: what is read after apply belongs to the latest frame.
class WarpNodeTest : public ::testing::Test {
 protected:
  // size is the frame's own size and output the one set on the header; they differ only in the
  // aspect test. The table is made writable first because the tests add entries through
  // setMetaEntry.
  Frame frameOf(FloatVector2D size, IntVector2D output) {
    header_ = Ref<FrameHeader>::share(FrameHeader::create(DateTime::fromTicks(1000), TimeSpan::fromTicks(0), 1500.0f,
                                                          TimeSpan::fromTicks(0), 1.0f, 0.0f, 0.0f));
    header_->setOutputSize(output);
    table_ = Ref<Meta>::share(Meta::create(MetaSlots::count()));
    table_->setWritable();
    return Frame::create(header_.get(), nullptr, size.x, size.y, FrameTransform{}, table_.get());
  }
  void TearDown() override {
    if (table_) table_->clearWritable();
  }

  Ref<FrameHeader> header_;
  Ref<Meta> table_;
};

// For 1920 x 1080 the box centred on zero is (-960, -540, 1920, 1080). Times 0.999 it is (-959.04,
// -539.46, 1918.08, 1078.92), and truncation towards zero gives (-959, -539, 1918, 1078). Flooring
// would give -960 for the left edge, and rounding 1079 for the height.
TEST_F(WarpNodeTest, IdentityShowsTheCentredOutputBoxScaledBy0999) {
  struct Case {
    FloatVector2D size;
    IntBox2D region;
  };
  const Case cases[] = {
      {{1920.0f, 1080.0f}, IntBox2D::createFromValues(-959, -539, 1918, 1078)},
      {{1280.0f, 720.0f}, IntBox2D::createFromValues(-639, -359, 1278, 719)},
  };
  for (const Case& c : cases) {
    WarpNode node(GridWarper::createCpu(9, 33), 1.0f);
    Frame frame = frameOf(c.size, IntVector2D{static_cast<int32_t>(c.size.x), static_cast<int32_t>(c.size.y)});
    frame = frame.setMetaEntry<CameraWarp*>(MetaSlots::lensCameraWarp, new CameraWarp());
    node.apply(frame);
    const IntBox2D region = header_->getOutputCropRegion();
    EXPECT_TRUE(IntBox2D::equals(region, c.region))
        << region.leftTop.x << ", " << region.leftTop.y << ", " << region.size.x << ", " << region.size.y;
    // The cast gives null for a task of another kind, so this also checks which task the warper
    // left in the header.
    EXPECT_NE(dynamic_cast<CpuWarpRenderTask*>(header_->getRenderTask()), nullptr);
  }
}

// The flag makes the node map the frame's box instead of the output's, so the size stays at the
// full 1920 x 1080 without the 0.999 scale. The pan is along x alone: the left edge has to leave
// -960 while the top stays at -540.
TEST_F(WarpNodeTest, FrameBoxFlagShowsTheWholeFrameThroughTheWarp) {
  WarpNode node(std::make_unique<MeshWarper>(11, 21), 1.0f);
  Frame frame = frameOf({1920.0f, 1080.0f}, IntVector2D{1920, 1080});
  frame = frame.setMetaEntry<bool>(MetaSlots::autoZoomBoundsFlag, true);
  // A pan of 100 pixels: the region moves with the inverse of the model.
  frame = frame.setMetaEntry<CameraWarp*>(
      MetaSlots::lensCameraWarp, CameraWarp::fromSimilarity(FloatVector3D{100.0f, 0.0f, 0.0f}, Quaternion::identity(), 1.0f).release());
  node.apply(frame);
  const IntBox2D region = header_->getOutputCropRegion();
  EXPECT_EQ(region.size.x, 1920);
  EXPECT_EQ(region.size.y, 1080);
  EXPECT_NE(region.leftTop.x, -960);
  EXPECT_EQ(region.leftTop.y, -540);
  EXPECT_NE(dynamic_cast<GpuWarpRenderTask*>(header_->getRenderTask()), nullptr);
}

// An output of another aspect than the 64 x 48 frame: the region is the output's shape
// fitted into the frame, cropped to that aspect once. The output-sized box arrives fitted
// (and scaled by 0.999, then truncated); the frame box is cropped after the mapping.
TEST_F(WarpNodeTest, AnOutputOfAnotherAspectIsCroppedToItOnce) {
  struct Case {
    IntVector2D output;
    bool frameBox;
    IntBox2D region;
  };
  // For 16 x 96 the full height of 48 gives a width of 8, so the frame box becomes (-4, -24, 8,
  // 48). Times 0.999 that is (-3.996, -23.976, 7.992, 47.952), truncated to (-3, -23, 7, 47). For
  // 128 x 32 the width of 64 is the limit and the height becomes 16.
  const Case cases[] = {
      {{16, 96}, false, IntBox2D::createFromValues(-3, -23, 7, 47)},
      {{48, 48}, false, IntBox2D::createFromValues(-23, -23, 47, 47)},
      {{128, 32}, false, IntBox2D::createFromValues(-31, -7, 63, 15)},
      {{16, 96}, true, IntBox2D::createFromValues(-4, -24, 8, 48)},
      {{48, 48}, true, IntBox2D::createFromValues(-24, -24, 48, 48)},
      {{128, 32}, true, IntBox2D::createFromValues(-32, -8, 64, 16)},
  };
  for (const Case& c : cases) {
    WarpNode node(std::make_unique<MeshWarper>(11, 21), 1.0f);
    Frame frame = frameOf({64.0f, 48.0f}, c.output);
    if (c.frameBox) frame = frame.setMetaEntry<bool>(MetaSlots::autoZoomBoundsFlag, true);
    frame = frame.setMetaEntry<CameraWarp*>(MetaSlots::lensCameraWarp, new CameraWarp());
    node.apply(frame);
    const IntBox2D region = header_->getOutputCropRegion();
    EXPECT_TRUE(IntBox2D::equals(region, c.region))
        << c.output.x << " x " << c.output.y << (c.frameBox ? " frame box: " : ": ") << region.leftTop.x << ", "
        << region.leftTop.y << ", " << region.size.x << ", " << region.size.y;
  }
}

// Mode 4 gives the grid on the CPU, modes 0 and 3 the mesh on the GPU. A render output of 0 gives
// no node at all, even in mode 4.
TEST(WarpNode, RenderModeChoosesTheWarper) {
  struct Case {
    int32_t mode;
    int32_t renderOutput;
    const char* warper;  // none, grid or mesh
    int32_t columns;
    int32_t rows;
  };
  const Case cases[] = {
      {4, 1, "grid", 9, 33}, {0, 1, "mesh", 11, 21}, {3, 1, "mesh", 11, 21}, {4, 0, "none", 0, 0}};
  for (const Case& c : cases) {
    Settings settings;
    settings.setRenderMode(c.mode);
    settings.setRenderOutputImage(c.renderOutput);
    settings.getStabilizerSettings().setCropFactor(0.8f);
    const std::unique_ptr<WarpNode> node = WarpNode::create(settings);
    if (std::string(c.warper) == "none") {
      EXPECT_EQ(node, nullptr) << c.mode;
      continue;
    }
    ASSERT_NE(node, nullptr) << c.mode;
    EXPECT_FLOAT_EQ(node->getCropFactor(), 0.8f);
    if (std::string(c.warper) == "grid") {
      auto* grid = dynamic_cast<GridWarper*>(&node->getWarper());
      ASSERT_NE(grid, nullptr) << c.mode;
      EXPECT_EQ(grid->columns(), c.columns);
      EXPECT_EQ(grid->rows(), c.rows);
      // GridWarper hands out its processor by reference and MeshWarper by pointer, hence the
      // address taken here but not in the mesh branch.
      auto* processor = dynamic_cast<CpuPatchProcessor*>(&grid->getProcessor());
      ASSERT_NE(processor, nullptr);
      EXPECT_EQ(processor->threadCount(), 7);
    } else {
      auto* mesh = dynamic_cast<MeshWarper*>(&node->getWarper());
      ASSERT_NE(mesh, nullptr) << c.mode;
      EXPECT_EQ(mesh->columns(), c.columns);
      EXPECT_EQ(mesh->rows(), c.rows);
      EXPECT_NE(dynamic_cast<GpuImagePatchProcessor*>(mesh->getProcessor()), nullptr) << c.mode;
    }
  }
}

}  // namespace
}  // namespace stelmar
