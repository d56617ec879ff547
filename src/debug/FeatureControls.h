#pragma once

#include <cstdint>

#include "geometry/Box2D.h"

namespace stelmar {

// The entry points that the per-frame commands reach. The tracking and auto-zoom
// features implement them in their nodes; this system builds no such node, so every
// target a context hands over is null and the commands change nothing.
class TrackerControl {
 public:
  virtual ~TrackerControl() = default;
  virtual void start(FloatBox2D box) = 0;
};

class BoxStartControl {
 public:
  virtual ~BoxStartControl() = default;
  virtual void start(FloatBox2D box) = 0;
};

class AutoZoomControl {
 public:
  virtual ~AutoZoomControl() = default;
  virtual void force() = 0;
  virtual void select(int32_t id, uint8_t selected) = 0;
  virtual void pan(float x, float y) = 0;
  virtual void scale(float factor) = 0;
  virtual void setFlag(uint8_t flag) = 0;
};

// What a context offers the commands of one input: its tracker node, and the main
// graph's auto-zoom and box-start nodes. Commands run only when the tracker exists.
struct CommandTargets {
  TrackerControl* tracker = nullptr;
  AutoZoomControl* autoZoom = nullptr;
  BoxStartControl* boxStart = nullptr;
};

}  // namespace stelmar
