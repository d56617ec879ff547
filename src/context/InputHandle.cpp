/*
 * Builds the input for one frame and collects its commands until they run. The factories all
 * funnel into fromFrame, which wires the header and takes the counts that the destructor gives
 * back. Commands pass through addCommand into one sorted list, and runCommands plays that list
 * after the script has had its turn.
 */
#include "context/InputHandle.h"

#include "context/CommandScript.h"
#include "base/Debug.h"
#include "draw/Image.h"
#include "graph/FrameHeader.h"

namespace stelmar {

std::unique_ptr<InputHandle> InputHandle::fromImage(Image* image) { return fromHeader(new FrameHeader(), image); }

std::unique_ptr<InputHandle> InputHandle::fromHeader(FrameHeader* header, Image* image) {
  // A header with a count above zero belongs to whoever holds it and is left alone; only an
  // uncounted one is dropped here.
  if (header == nullptr || image == nullptr) {
    // A header nobody counted yet is freed here rather than leaked.
    if (header != nullptr && header->referenceCount() == 0) {
      header->decrement();
    }
    Debug::error("An input needs a frame header and an image");
  }
  return fromFrame(Frame::fromImage(header, image));
}

std::unique_ptr<InputHandle> InputHandle::fromValues(Image* image, DateTime timestamp, TimeSpan rollingShutterTime,
                                                     float focalLength, TimeSpan exposureTime, float zoom,
                                                     float objectDistance, float focusDistance) {
  // Checked before the header is created, so a null image never leaves a new header to clean up.
  if (image == nullptr) {
    Debug::error("An input needs a frame header and an image");
  }
  return fromHeader(FrameHeader::create(timestamp, rollingShutterTime, focalLength, exposureTime, zoom,
                                        objectDistance, focusDistance),
                    image);
}

std::unique_ptr<InputHandle> InputHandle::fromFrame(const Frame& frame) {
  if (frame.getHeader() == nullptr) {
    Debug::error("An input needs a frame header and an image");
  }
  std::unique_ptr<InputHandle> input(new InputHandle());
  input->initialise(frame);
  return input;
}

// The frame must be stored first, because both retain and header() work on frame_. Clearing the
// render target last drops an output image that a header passed in by the caller may still carry,
// so each input starts without one.
void InputHandle::initialise(const Frame& frame) {
  setFrame(frame);
  frame_.retain();
  header().setInputImage(frame_.getContent());
  setRenderTarget(nullptr);
}

// Releases whatever frame_ holds now, which need not be the frame it started with. Code that swaps
// the frame through setFrame must move the counts itself, as ProcessingContext::process does when
// it hands over the copy's count and decrements the host image.
InputHandle::~InputHandle() { frame_.release(); }

Image* InputHandle::getRenderTarget() const { return header().getOutputImage(); }

void InputHandle::setRenderTarget(Image* image) { header().setOutputImage(image); }

// The list is created on first use, so an input without commands keeps a null list and getCommands
// returns null.
void InputHandle::addCommand(std::unique_ptr<InputCommand> command) {
  if (!commands_) {
    commands_ = std::make_unique<CommandList>();
  }
  commands_->add(std::move(command));
}

void InputHandle::addForceCommand() {
  auto command = std::make_unique<InputCommand>();
  command->type = InputCommandType::force;
  addCommand(std::move(command));
}

void InputHandle::addSelectCommand(int32_t id, uint8_t selected) {
  auto command = std::make_unique<InputCommand>();
  command->type = InputCommandType::select;
  command->id = id;
  command->selected = selected;
  addCommand(std::move(command));
}

void InputHandle::addBoxCommand(float left, float top, float width, float height) {
  auto command = std::make_unique<InputCommand>();
  command->type = InputCommandType::startBox;
  command->box = FloatBox2D::createFromValues(left, top, width, height);
  // Variant 0 makes execute start the box on the tracker itself.
  command->boxVariant = 0;
  addCommand(std::move(command));
}

void InputHandle::addAuxiliaryBoxCommand(float left, float top, float width, float height) {
  auto command = std::make_unique<InputCommand>();
  command->type = InputCommandType::startBox;
  command->box = FloatBox2D::createFromValues(left, top, width, height);
  // Same command type as a plain box, so both kinds share one place in the order and run as they
  // were added; only the variant picks the target.
  command->boxVariant = 1;
  addCommand(std::move(command));
}

void InputHandle::addStopCommand(int32_t id) {
  auto command = std::make_unique<InputCommand>();
  command->type = InputCommandType::stop;
  command->id = id < 1 ? 0 : id;
  addCommand(std::move(command));
}

void InputHandle::addStopAllCommand() { addStopCommand(0); }

void InputHandle::addPanCommand(float x, float y) {
  auto command = std::make_unique<InputCommand>();
  command->type = InputCommandType::pan;
  command->vector = FloatVector2D{x, y};
  addCommand(std::move(command));
}

void InputHandle::addScaleCommand(float factor) {
  auto command = std::make_unique<InputCommand>();
  command->type = InputCommandType::scale;
  command->vector = FloatVector2D{factor, factor};
  addCommand(std::move(command));
}

void InputHandle::addFlagCommand(uint8_t flag) {
  auto command = std::make_unique<InputCommand>();
  command->type = InputCommandType::flag;
  command->flag = flag;
  addCommand(std::move(command));
}

void InputHandle::runCommands(CommandScript* script, const CommandTargets& targets) {
  // The script goes first so that the lines it adds are sorted by type among the host's own
  // commands. A scripted scale (5) thus runs before a box (2) the host added earlier.
  if (script != nullptr) {
    script->advance(*this);
  }
  // Tested only after the script's turn, since the script may have added the very first command
  // and so created the list.
  if (commands_) {
    for (int32_t i = 0; i < commands_->count(); ++i) {
      commands_->get(i).execute(targets);
    }
  }
}

}  // namespace stelmar
