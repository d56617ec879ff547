/*
 * Sorts an input's commands by type and turns each into a call on the tracker, the box-start node
 * or the auto-zoom control.
 */
#include "context/InputCommand.h"

#include "base/Debug.h"
#include "base/Format.h"

namespace stelmar {

// The tracker check comes first, so without a tracker even pure zoom commands such as pan do
// nothing.
void InputCommand::execute(const CommandTargets& targets) const {
  if (targets.tracker == nullptr || type < 0 || type >= InputCommandType::count) {
    return;
  }
  AutoZoomControl* zoom = targets.autoZoom;
  switch (type) {
    case InputCommandType::force:
      if (zoom != nullptr) zoom->force();
      break;
    case InputCommandType::select:
      if (zoom != nullptr) zoom->select(id, selected);
      break;
    case InputCommandType::startBox:
      if (boxVariant != 0) {
        if (targets.boxStart != nullptr) targets.boxStart->start(box);
      } else {
        targets.tracker->start(box);
      }
      break;
    case InputCommandType::stop:
      break;
    case InputCommandType::pan:
      if (zoom != nullptr) zoom->pan(vector.x, vector.y);
      break;
    case InputCommandType::scale:
      // Only x is read; addScaleCommand stores the factor in both components.
      if (zoom != nullptr) zoom->scale(vector.x);
      break;
    case InputCommandType::flag:
      if (zoom != nullptr) zoom->setFlag(flag);
      break;
    default:
      break;
  }
}

void CommandList::add(std::unique_ptr<InputCommand> command) {
  if (!command) {
    return;
  }
  auto position = commands_.begin();
  // Passing equal types keeps insertion order: adding box A (2), scale (5), box B (2) gives scale,
  // A, B. With > instead, B would land ahead of A.
  while (position != commands_.end() && (*position)->type >= command->type) {
    ++position;
  }
  commands_.insert(position, std::move(command));
}

const InputCommand& CommandList::get(int32_t index) const {
  if (index < 0 || index >= count()) {
    Debug::error(format("CommandList get: index %d out of range (count %d)", index, count()));
  }
  return *commands_[static_cast<size_t>(index)];
}

}  // namespace stelmar
