// Patch grids and the geometry of the grid and mesh warpers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Raises.h"
#include "base/RefCounted.h"
#include "camera/CameraWarp.h"
#include "pipeline/CpuPatchProcessor.h"
#include "pipeline/PatchGrid.h"
#include "pipeline/WarpRenderTask.h"
#include "pipeline/Warper.h"

namespace stelmar {
namespace {

// count is a number of points, so 9 points make 8 steps: bound i is i * size / 8, truncated and
// then lowered to a multiple of the alignment. Over 1001 with alignment 8, bound 3 goes from
// 375.375 to 375 to 368. The last bound is the size itself, aligned or not, so the patches reach
// the output's edge.
TEST(PatchGrid, BoundsAreEvenStepsLoweredToTheAlignment) {
  struct Case {
    int32_t count;
    int32_t size;
    int32_t alignment;
    std::vector<int32_t> columns;
  };
  const Case cases[] = {
      {9, 1920, 2, {0, 240, 480, 720, 960, 1200, 1440, 1680, 1920}},
      // 125 per step: odd steps are lowered to even, the far edge is kept as it is.
      {9, 1000, 2, {0, 124, 250, 374, 500, 624, 750, 874, 1000}},
      {9, 1001, 8, {0, 120, 248, 368, 496, 624, 744, 872, 1001}},
      // An output smaller than the steps: inner bounds collapse and patches lose their width.
      {9, 3, 2, {0, 0, 0, 0, 0, 0, 2, 2, 3}},
      {2, 5, 2, {0, 5}},
  };
  for (const Case& c : cases) {
    // Two row points and a row alignment of 1 keep the rows out of the comparison.
    const PatchGrid grid = PatchGrid::create(c.count, 2, IntVector2D{c.size, 4}, IntVector2D{c.alignment, 1});
    EXPECT_EQ(grid.columnBounds(), c.columns) << c.count << " columns over " << c.size;
  }
  const PatchGrid grid = PatchGrid::create(9, 33, IntVector2D{1920, 1080}, IntVector2D{2, 2});
  EXPECT_EQ(grid.rowBounds()[1], 32);  // 33.75 truncated and lowered
  // Patch (7, 31) is the last in both directions. Row bound 31 is 31 * 33.75 = 1046.25, truncated
  // to 1046, and the patch takes what is left up to 1080: 34 pixels, where the first row has 32.
  EXPECT_EQ(IntBox2D::equals(grid.patchBox(8 - 1, 31), IntBox2D::createFromValues(1680, 1046, 240, 34)), true);
}

// A single point along an axis bounds no patch, and an alignment of 0 has no multiples to lower a
// bound to.
TEST(PatchGrid, RefusesGridsWithoutPatches) {
  EXPECT_RAISES(PatchGrid::create(1, 33, IntVector2D{16, 8}, IntVector2D{2, 2}),
                "PatchGrid: a grid of 1 x 33 points has no patch");
  EXPECT_RAISES(PatchGrid::create(9, 33, IntVector2D{16, 8}, IntVector2D{0, 2}),
                "PatchGrid: invalid output 16 x 8 or alignment (0, 2)");
}

// The reference cast throws std::bad_cast for a task of another kind, so a wrong task fails the
// test before a point is read.
FloatPoint2D gridPoint(const RenderTask& task, int32_t i, int32_t j) {
  return dynamic_cast<const CpuWarpRenderTask&>(task).getGrid().point(i, j);
}

TEST(GridWarper, IdentitySamplesEachGridPointAtItsOwnPosition) {
  GridWarper warper(std::make_unique<CpuPatchProcessor>(1), 9, 33);
  const CameraWarp identity;
  const std::unique_ptr<RenderTask> task =
      warper.createRenderTask(FloatVector2D{1920.0f, 1080.0f}, FloatVector2D{1920.0f, 1080.0f}, 1500.0f, 1.0f, identity);
  const PatchGrid& grid = dynamic_cast<const CpuWarpRenderTask&>(*task).getGrid();
  for (int32_t j = 0; j < grid.rows(); ++j) {
    for (int32_t i = 0; i < grid.columns(); ++i) {
      const FloatPoint2D p = grid.point(i, j);
      // The expected positions come from the grid's own lowered bounds, not from even steps, so
      // the check holds whatever alignment the warper picks.
      EXPECT_NEAR(p.x, static_cast<float>(grid.columnBounds()[static_cast<size_t>(i)]), 1e-3f);
      EXPECT_NEAR(p.y, static_cast<float>(grid.rowBounds()[static_cast<size_t>(j)]), 1e-3f);
    }
  }
}

// The output's aspect and the zoom decide which part of the frame the grid covers.
TEST(GridWarper, OutputAspectAndZoomCropTheFrameCentre) {
  GridWarper warper(std::make_unique<CpuPatchProcessor>(1), 3, 3);
  const CameraWarp identity;
  struct Case {
    const char* name;
    FloatVector2D output;
    float zoom;
    FloatPoint2D leftTop;      // where the output's left-top grid point samples the frame
    FloatPoint2D rightBottom;  // and its right-bottom one
  };
  // 1000 x 250 is wider than the frame's 2.5 : 1, so it takes the full width and 250 of the 400
  // rows, from (400 - 250) / 2 = 75 to 325. 200 x 400 takes the full height and the columns 400 to
  // 600. In the last case the aspects agree, and the zoom alone picks the middle half of each
  // side.
  const Case cases[] = {
      // A wider output shows a horizontal band: the vertical scale is reduced.
      {"wider output", {1000.0f, 250.0f}, 1.0f, {0.0f, 75.0f}, {1000.0f, 325.0f}},
      // A narrower output shows a vertical band.
      {"narrower output", {200.0f, 400.0f}, 1.0f, {400.0f, 0.0f}, {600.0f, 400.0f}},
      {"half size, zoom 0.5", {500.0f, 200.0f}, 0.5f, {250.0f, 100.0f}, {750.0f, 300.0f}},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<RenderTask> task =
        warper.createRenderTask(FloatVector2D{1000.0f, 400.0f}, c.output, 1000.0f, c.zoom, identity);
    const FloatPoint2D leftTop = gridPoint(*task, 0, 0);
    const FloatPoint2D rightBottom = gridPoint(*task, 2, 2);
    EXPECT_NEAR(leftTop.x, c.leftTop.x, 1e-2f) << c.name;
    EXPECT_NEAR(leftTop.y, c.leftTop.y, 1e-2f) << c.name;
    EXPECT_NEAR(rightBottom.x, c.rightBottom.x, 1e-2f) << c.name;
    EXPECT_NEAR(rightBottom.y, c.rightBottom.y, 1e-2f) << c.name;
  }
}

// Positions are in output pixels, texture coordinates run from 0 to 1. 11 columns make 10 steps of
// 1280 / 10 = 128 pixels, and 21 rows make 20 steps of 720 / 20 = 36. With the identity each
// vertex lies at the focal depth.
TEST(MeshWarper, IdentityMeshDrawsTheInputUnchanged) {
  MeshWarper warper(11, 21);
  const CameraWarp identity;
  const std::unique_ptr<RenderTask> task =
      warper.createRenderTask(FloatVector2D{1280.0f, 720.0f}, FloatVector2D{1280.0f, 720.0f}, 1000.0f, 1.0f, identity);
  const WarpMesh& mesh = dynamic_cast<const GpuWarpRenderTask&>(*task).getMesh();
  ASSERT_EQ(mesh.columns, 11);
  ASSERT_EQ(mesh.rows, 21);
  EXPECT_FLOAT_EQ(mesh.focalDepth, 1000.0f);
  for (int32_t j = 0; j < mesh.rows; ++j) {
    for (int32_t i = 0; i < mesh.columns; ++i) {
      const FloatPoint3D p = mesh.positions.get(i, j);
      const FloatPoint2D t = mesh.textureCoordinates.get(i, j);
      EXPECT_NEAR(p.x, 128.0f * static_cast<float>(i), 1e-2f);
      EXPECT_NEAR(p.y, 36.0f * static_cast<float>(j), 1e-2f);
      EXPECT_NEAR(p.z, 1000.0f, 1e-3f);
      EXPECT_FLOAT_EQ(t.x, static_cast<float>(i) / 10.0f);
      EXPECT_FLOAT_EQ(t.y, static_cast<float>(j) / 20.0f);
    }
  }
}

// Without a mesh size there are 3 columns, and the rows follow the warp's row samples. An output
// 320 wide for an input of 640 is a scale of 0.5, which turns 500 into a focal depth of 250. The
// zoom of 0 is not applied as a scale, so the texture does not collapse to a point.
TEST(MeshWarper, NoMeshSizeTakesOneRowPerRowSampleAndAZoomOfZeroLeavesTheTexture) {
  MeshWarper warper(0, 0);
  const CameraWarp identity;  // two row samples
  const std::unique_ptr<RenderTask> task =
      warper.createRenderTask(FloatVector2D{640.0f, 480.0f}, FloatVector2D{320.0f, 240.0f}, 500.0f, 0.0f, identity);
  const WarpMesh& mesh = dynamic_cast<const GpuWarpRenderTask&>(*task).getMesh();
  EXPECT_EQ(mesh.columns, 3);
  EXPECT_EQ(mesh.rows, 2);
  EXPECT_FLOAT_EQ(mesh.focalDepth, 250.0f);  // scaled by the output's 0.5
  EXPECT_TRUE(FloatTransform2D::equals(mesh.textureTransform, FloatTransform2D::identity()));
}

}  // namespace
}  // namespace stelmar
