#pragma once

#include <cstdint>
#include <vector>

#include "geometry/Box2D.h"

namespace stelmar {

// One object that a tracker follows.
struct TrackedObject {
  int32_t id = -1;
  FloatBox2D box{};
  FloatBox2D smoothedBox{};
  bool selected = false;
};

// The tracked objects of a result. Nothing in this system adds any, so the queries
// answer their empty values.
class TrackedObjectsResult {
 public:
  int32_t count() const { return static_cast<int32_t>(objects_.size()); }
  // -1 for an index outside the list.
  int32_t idAt(int32_t index) const;
  // The empty box for an unknown id.
  FloatBox2D boxOf(int32_t id) const;
  bool isSelected(int32_t id) const;

  void add(const TrackedObject& object) { objects_.push_back(object); }

 private:
  const TrackedObject* find(int32_t id) const;
  std::vector<TrackedObject> objects_;
};

// The automatic-zoom containers of a result. Nothing fills them in this system.
class AutoZoomResult {
 public:
  int32_t count() const { return static_cast<int32_t>(ids_.size()); }
  int32_t idAt(int32_t index) const;
  // View and type 0 to 2; any other value raises. The empty box while nothing is
  // recorded.
  FloatBox2D getBounds(int32_t view, int32_t type) const;
  // State 0 to 2; any other value raises.
  FloatBox2D getObjectBounds(int32_t id, int32_t state) const;
  bool isSelected(int32_t id) const;

 private:
  std::vector<int32_t> ids_;
};

}  // namespace stelmar
