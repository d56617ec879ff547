#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/Box2D.h"
#include "geometry/Point2D.h"
#include "graph/Node.h"

namespace stelmar {

class Image;

// The polylines a node leaves for the point overlay (slot MetaSlots::debugPolylines).
using DebugPolylines = std::vector<std::vector<FloatPoint2D>>;
// The box lists a node leaves for the track overlay: list i is drawn in style i mod 5.
using DebugBoxLists = std::vector<std::vector<FloatBox2D>>;

// The recent path of the frame centre as each frame's camera model maps it, drawn on
// the rendered output: a white polyline of up to 60 points and a plus sign at the
// newest one, arms 3 % of the output width.
class StabilizerOverlayNode final : public FilterNode {
 public:
  static constexpr int32_t kTrailLimit = 60;

  // None unless on (the stabilizer overlay byte is 1 and the stabilize mode non-zero).
  static std::unique_ptr<StabilizerOverlayNode> create(bool on, int32_t cameraWarpSlot, int32_t flagsSlot);
  ~StabilizerOverlayNode() override;

  // Hands the frame's header a drawing of this frame for its output image.
  Frame apply(Frame frame) override;
  // Clears the trail, so the next drawing starts a new path.
  void flush() override;

  std::vector<FloatPoint2D> trail() const;
  int32_t cameraWarpSlot() const { return cameraWarpSlot_; }
  int32_t flagsSlot() const { return flagsSlot_; }

  // The trail and marker, shared with every drawing the node handed out: a header may
  // outlive the graph (a result the host still holds), and its drawing keeps the
  // state it draws from alive.
  struct State;

 private:
  StabilizerOverlayNode(int32_t cameraWarpSlot, int32_t flagsSlot);

  std::shared_ptr<State> state_;
  int32_t cameraWarpSlot_;
  int32_t flagsSlot_;  // kept as configured; nothing reads the frame flags here
};

// Draws the polylines of its slot on the frame's content, in opaque cyan.
class PointOverlayNode final : public FilterNode {
 public:
  // None for a slot below 1.
  static std::unique_ptr<PointOverlayNode> create(int32_t slot);
  Frame apply(Frame frame) override;

 private:
  explicit PointOverlayNode(int32_t slot) : slot_(slot) {}
  int32_t slot_;
};

// Draws the box lists of its slot on the frame's content, list i in style i mod 5.
class TrackOverlayNode final : public FilterNode {
 public:
  // None for a slot below 1.
  static std::unique_ptr<TrackOverlayNode> create(int32_t slot);
  Frame apply(Frame frame) override;

  static void drawBoxInStyle(Image* image, FloatBox2D box, int32_t style);

 private:
  explicit TrackOverlayNode(int32_t slot) : slot_(slot) {}
  int32_t slot_;
};

}  // namespace stelmar
