#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "geometry/Box2D.h"
#include "geometry/Point2D.h"

namespace stelmar {

class CameraWarp;

// Region codes of a point against a box; they combine by OR.
struct BoxOutcode {
  static constexpr uint32_t inside = 0;
  static constexpr uint32_t left = 1;
  static constexpr uint32_t right = 2;
  static constexpr uint32_t above = 4;
  static constexpr uint32_t below = 8;

  static uint32_t of(FloatPoint2D p, FloatBox2D box);
};

// Points around the border of the box at the spacing of a columns x rows mesh: from the
// left-top corner down the left edge, along the bottom, up the right edge and back
// along the top, each corner once; 2 x (columns + rows) - 4 points. A mesh of fewer
// than 2 columns or rows has no spacing and gives the four corners.
std::vector<FloatPoint2D> borderPoints(int32_t columns, int32_t rows, FloatBox2D box);

// Whether the directed edge a -> b leaves the box's nearest corner on its inner side
// (for an outline in the border points' order).
bool edgeClearOfBox(FloatPoint2D a, FloatPoint2D b, FloatBox2D box);
// Whether the outline, in the border points' order, surrounds the box.
bool polygonContainsBox(std::span<const FloatPoint2D> polygon, FloatBox2D box);

// Keeps the output crop inside the corrected input: when the crop does not fit, the
// correction is scaled toward identity by bisection until it does. The kind follows the
// renderer, since the GPU mesh and the CPU patches sample the frame differently; both
// test the border at the mesh's spacing.
class CropLimiter {
 public:
  static constexpr int32_t kBisectionSteps = 7;
  // Pixels kept free between the crop and the frame's edge.
  static constexpr float kBorder = 3.0f;

  CropLimiter(int32_t meshColumns, int32_t meshRows) : meshColumns_(meshColumns), meshRows_(meshRows) {}
  CropLimiter(const CropLimiter&) = delete;
  CropLimiter& operator=(const CropLimiter&) = delete;
  virtual ~CropLimiter() = default;

  // The GPU kind for the OpenGL render modes, else the CPU kind.
  static std::unique_ptr<CropLimiter> create(bool gpuRenderMode, int32_t meshColumns, int32_t meshRows);

  // Whether the crop box (frame pixels, centred) is covered by the frame under the model.
  virtual bool fits(const CameraWarp& model, float frameWidth, float frameHeight, float focalLength,
                    FloatBox2D crop) const = 0;

  // Scales the model's correction in place until the crop fits; answers the factor
  // applied, in [0, 1] on a grid of 1/256. With no correction left (0) the rotation rows
  // become identity too.
  float limit(CameraWarp& model, float frameWidth, float frameHeight, FloatBox2D crop, float focalLength) const;

  // Scales the correction by t: translation and translation rows linearly, rotation by
  // slerp from identity; scaling and rotation rows stay.
  static void interpolate(CameraWarp& model, float t);

  int32_t meshColumns() const { return meshColumns_; }
  int32_t meshRows() const { return meshRows_; }

 protected:
  int32_t bisectionSteps_ = kBisectionSteps;
  int32_t meshColumns_;
  int32_t meshRows_;
};

// The OpenGL renderers draw the frame's mesh forward: the mapped frame outline must
// surround the crop padded by the border.
class GpuRenderCropLimiter : public CropLimiter {
 public:
  using CropLimiter::CropLimiter;
  bool fits(const CameraWarp& model, float frameWidth, float frameHeight, float focalLength,
            FloatBox2D crop) const override;
};

// The CPU renderer samples backward: the crop's border (at the frame's aspect ratio),
// mapped back into the input, must land inside the frame less the border.
class CpuRenderCropLimiter : public CropLimiter {
 public:
  using CropLimiter::CropLimiter;
  bool fits(const CameraWarp& model, float frameWidth, float frameHeight, float focalLength,
            FloatBox2D crop) const override;
};

}  // namespace stelmar
