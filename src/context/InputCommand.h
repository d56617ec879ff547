#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "debug/FeatureControls.h"
#include "geometry/Box2D.h"
#include "geometry/Point2D.h"

namespace stelmar {

struct InputCommandType {
  static constexpr int32_t force = 0;
  static constexpr int32_t select = 1;
  static constexpr int32_t startBox = 2;
  static constexpr int32_t stop = 3;
  static constexpr int32_t pan = 4;
  static constexpr int32_t scale = 5;
  static constexpr int32_t flag = 6;
  static constexpr int32_t count = 7;
};

// One per-frame command for the tracking and auto-zoom features.
struct InputCommand {
  int32_t type = InputCommandType::startBox;
  int32_t id = -1;
  FloatBox2D box{};
  FloatVector2D vector{0.0f, 0.0f};
  // 0: the box goes to the tracker; 1: to the auxiliary box-start node.
  uint8_t boxVariant = 0;
  uint8_t selected = 1;
  uint8_t flag = 0;

  int32_t getType() const { return type; }

  // Runs the command against the context's targets; nothing happens without a
  // tracker, for a missing target, or for stop commands.
  void execute(const CommandTargets& targets) const;
};

// Commands ordered by descending type; commands of one type keep the order they were
// added in.
class CommandList {
 public:
  void add(std::unique_ptr<InputCommand> command);
  const InputCommand& get(int32_t index) const;
  int32_t count() const { return static_cast<int32_t>(commands_.size()); }

 private:
  std::vector<std::unique_ptr<InputCommand>> commands_;
};

}  // namespace stelmar
