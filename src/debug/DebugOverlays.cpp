/*
 * Draws debugging aids over video frames: the path of the frame centre under each frame's camera
 * model, and the polylines and boxes left in a frame's meta slots. The stabilizer overlay does not
 * draw in apply: it copies what it needs into a listener on the frame header, which draws once it
 * is notified with an image. Its trail sits in a mutex-guarded state shared by the node and those
 * listeners. The point and track overlays draw straight onto the frame's content in apply. A frame
 * that lacks what an overlay needs passes on undrawn.
 */
#include "debug/DebugOverlays.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "base/VectorList.h"
#include "camera/CameraWarp.h"
#include "draw/Image.h"
#include "draw/Pen.h"
#include "geometry/FloatTransform2D.h"
#include "geometry/FloatTransform3D.h"
#include "graph/Frame.h"
#include "graph/FrameHeader.h"
#include "graph/RenderTask.h"

namespace stelmar {

struct StabilizerOverlayNode::State {
  // Drawings run where the header's listeners are notified, the graph's worker, but a
  // header the host holds may notify after the node is gone.
  std::mutex mutex;
  std::vector<FloatPoint2D> trail;
  std::vector<FloatPoint2D> second;
  std::vector<FloatPoint2D> third;
};

namespace {

VectorList<FloatPoint2D> polyline(const std::vector<FloatPoint2D>& points) {
  VectorList<FloatPoint2D> list;
  for (const FloatPoint2D& p : points) list.add(p);
  return list;
}

// One frame's drawing: the values of the frame as the node saw it, copied, so nothing
// here refers to a part of the frame that may be gone by the time the output exists.
class StabilizerOverlayDrawing final : public FrameListener {
 public:
  StabilizerOverlayDrawing(std::shared_ptr<StabilizerOverlayNode::State> state, IntVector2D inputSize,
                           FloatTransform3D transform, float focalLength)
      : state_(std::move(state)), inputSize_(inputSize), transform_(transform), focalLength_(focalLength) {}

  void notify(Image* image) override {
    // Both input sides are divisors further down, so a side of zero or less ends the drawing
    // before the trail is touched.
    if (image == nullptr || inputSize_.x <= 0 || inputSize_.y <= 0) return;
    const IntVector2D out = image->size();
    // A quarter of the input size, in whole pixels, is added to the projected point: 1920 x 1080
    // gives 480 and 270.
    const FloatVector2D offset{static_cast<float>(inputSize_.x / 4), static_cast<float>(inputSize_.y / 4)};
    const FloatPoint2D projected = FloatTransform3D::projectPoint2D(transform_, FloatPoint2D{0.0f, 0.0f}, focalLength_);
    const FloatPoint2D p{projected.x + offset.x, projected.y + offset.y};
    // The larger ratio wins, so the scaled input covers the output on both axes: 1920 x 1080 into
    // 960 x 960 compares 0.89 with 0.5 and uses 0.89.
    const float s = std::max(static_cast<float>(out.y) / static_cast<float>(inputSize_.y),
                             static_cast<float>(out.x) / static_cast<float>(inputSize_.x));
    const FloatPoint2D q = FloatTransform2D::transform(FloatTransform2D::createUniformScaling(s), p);
    std::vector<FloatPoint2D> trail;
    {
      // The lock covers adding, trimming and copying. Drawing then works on the copy, so a flush
      // or a call to trail() need not wait for it.
      std::lock_guard<std::mutex> locked(state_->mutex);
      state_->trail.push_back(q);
      // Adding comes before trimming: the 61st point pushes out the oldest and leaves 60.
      if (state_->trail.size() > static_cast<size_t>(StabilizerOverlayNode::kTrailLimit)) {
        state_->trail.erase(state_->trail.begin());
      }
      trail = state_->trail;
    }
    image->drawLines(polyline(trail), Pen::initWithColor(ColorRgba::white()));
    // The copy holds at least the point added above, so there is a last one even right after a
    // flush.
    const FloatPoint2D last = trail.back();
    const float r = static_cast<float>(out.x) * 0.03f;
    // One stroke makes the plus sign: centre, both vertical ends, centre again, both horizontal
    // ends. Without the second visit to the centre a slanted line would join the two arms.
    const std::vector<FloatPoint2D> cross = {last,
                                             {last.x, last.y + r},
                                             {last.x, last.y - r},
                                             last,
                                             {last.x + r, last.y},
                                             {last.x - r, last.y}};
    image->drawLines(polyline(cross), Pen::initWithColor(ColorRgba::white()));
  }

 private:
  std::shared_ptr<StabilizerOverlayNode::State> state_;
  IntVector2D inputSize_;
  FloatTransform3D transform_;
  float focalLength_;
};

}  // namespace

StabilizerOverlayNode::StabilizerOverlayNode(int32_t cameraWarpSlot, int32_t flagsSlot)
    : state_(std::make_shared<State>()), cameraWarpSlot_(cameraWarpSlot), flagsSlot_(flagsSlot) {
  // One more than the limit, since a new point goes in before the oldest is removed.
  state_->trail.reserve(kTrailLimit + 1);
}

StabilizerOverlayNode::~StabilizerOverlayNode() = default;

std::unique_ptr<StabilizerOverlayNode> StabilizerOverlayNode::create(bool on, int32_t cameraWarpSlot,
                                                                     int32_t flagsSlot) {
  if (!on) return nullptr;
  return std::unique_ptr<StabilizerOverlayNode>(new StabilizerOverlayNode(cameraWarpSlot, flagsSlot));
}

Frame StabilizerOverlayNode::apply(Frame frame) {
  FrameHeader* header = frame.getHeader();
  const Meta* meta = frame.getMeta();
  if (header == nullptr || meta == nullptr || cameraWarpSlot_ < 0 || cameraWarpSlot_ >= meta->count()) return frame;
  // In a main graph the slot always holds a camera model (identity by default).
  const auto* warp = dynamic_cast<const CameraWarp*>(meta->get(cameraWarpSlot_));
  // An entry that is not a CameraWarp counts as the identity, so the frame still adds a point to
  // the trail.
  const FloatTransform3D transform = warp != nullptr ? warp->toFloatTransform3D() : FloatTransform3D::identity();
  const IntVector2D inputSize = frame.getContent() != nullptr ? frame.getContent()->size() : IntVector2D{};
  header->addFrameListener(
      std::make_unique<StabilizerOverlayDrawing>(state_, inputSize, transform, header->getFocalLength()));
  return frame;
}

void StabilizerOverlayNode::flush() {
  // Drawings already handed to headers share this state, so one that is notified after the flush
  // adds its point to the new path.
  std::lock_guard<std::mutex> locked(state_->mutex);
  state_->trail.clear();
  state_->second.clear();
  state_->third.clear();
}

std::vector<FloatPoint2D> StabilizerOverlayNode::trail() const {
  std::lock_guard<std::mutex> locked(state_->mutex);
  // Returned as a copy made under the lock; a reference would let the caller read while a drawing
  // changes the vector.
  return state_->trail;
}

std::unique_ptr<PointOverlayNode> PointOverlayNode::create(int32_t slot) {
  if (slot < 1) return nullptr;
  return std::unique_ptr<PointOverlayNode>(new PointOverlayNode(slot));
}

Frame PointOverlayNode::apply(Frame frame) {
  const Meta* meta = frame.getMeta();
  Image* content = frame.getContent();
  // create refuses slots below 1, so only the upper end is checked here.
  if (meta == nullptr || content == nullptr || slot_ >= meta->count()) return frame;
  const auto* lines = dynamic_cast<const MetaBox<DebugPolylines>*>(meta->get(slot_));
  // The cast also gives null for an entry of another type, which is then left alone.
  if (lines == nullptr) return frame;
  const Pen cyan = Pen::initWithColor(ColorRgba::init(0, 255, 255, 255));
  for (const std::vector<FloatPoint2D>& line : lines->value) content->drawLines(polyline(line), cyan);
  return frame;
}

std::unique_ptr<TrackOverlayNode> TrackOverlayNode::create(int32_t slot) {
  if (slot < 1) return nullptr;
  return std::unique_ptr<TrackOverlayNode>(new TrackOverlayNode(slot));
}

void TrackOverlayNode::drawBoxInStyle(Image* image, FloatBox2D box, int32_t style) {
  const Pen white = Pen::initWithColor(ColorRgba::white());
  const Pen blue = Pen::initWithColor(ColorRgba::init(0, 0, 255, 255));
  const Pen green = Pen::initWithColor(ColorRgba::init(0, 255, 0, 255));
  // A box at (10, 20) of size 40 x 20 gives l 10, r 50, t 20, b 40 and the centre (30, 30).
  const float l = box.leftTop.x;
  const float t = box.leftTop.y;
  const float r = l + box.size.x;
  const float b = t + box.size.y;
  const float cx = l + box.size.x / 2.0f;
  const float cy = t + box.size.y / 2.0f;
  switch (style) {
    case 0: image->drawBox(box, white); break;
    case 1: {
      // The midpoints of the four edges; the top one is repeated to close the outline.
      const std::vector<FloatPoint2D> diamond = {{cx, t}, {r, cy}, {cx, b}, {l, cy}, {cx, t}};
      image->drawLines(polyline(diamond), blue);
      break;
    }
    case 2:
      image->drawLine({l, t}, {r, b}, green);
      image->drawLine({r, t}, {l, b}, green);
      image->drawLine({l, cy}, {r, cy}, white);
      image->drawLine({cx, t}, {cx, b}, white);
      break;
    case 3:
      image->drawLine({l, t}, {r, b}, green);
      image->drawLine({r, t}, {l, b}, green);
      break;
    // Style 4 ends here, as does a number without a case of its own: one horizontal line through
    // the middle.
    default: image->drawLine({l, cy}, {r, cy}, white); break;
  }
}

Frame TrackOverlayNode::apply(Frame frame) {
  const Meta* meta = frame.getMeta();
  Image* content = frame.getContent();
  if (meta == nullptr || content == nullptr || slot_ >= meta->count()) return frame;
  const auto* lists = dynamic_cast<const MetaBox<DebugBoxLists>*>(meta->get(slot_));
  if (lists == nullptr) return frame;
  for (size_t i = 0; i < lists->value.size(); ++i) {
    // List 5 looks like list 0 again. An empty list draws nothing but still uses up its style
    // number.
    for (const FloatBox2D& box : lists->value[i]) drawBoxInStyle(content, box, static_cast<int32_t>(i % 5));
  }
  return frame;
}

}  // namespace stelmar
