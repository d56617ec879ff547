#pragma once

#include <cstdint>
#include <memory>

#include "debug/FeatureControls.h"
#include "context/InputCommand.h"
#include "base/DateTime.h"
#include "base/TimeSpan.h"
#include "graph/Frame.h"

namespace stelmar {

class CommandScript;
class FrameHeader;
class Image;

// What the host hands over for one camera frame: a frame whose header carries the
// capture metadata, an opaque user-data pointer that comes back with the result, and
// the per-frame commands. The input holds one count on each of the frame's parts.
class InputHandle {
 public:
  // A new header with every default and a frame over the image; the image stays the
  // host's and the input holds counts on it. A null image is refused.
  static std::unique_ptr<InputHandle> fromImage(Image* image);
  static std::unique_ptr<InputHandle> fromFrame(const Frame& frame);
  static std::unique_ptr<InputHandle> fromHeader(FrameHeader* header, Image* image);
  static std::unique_ptr<InputHandle> fromValues(Image* image, DateTime timestamp, TimeSpan rollingShutterTime,
                                                 float focalLength, TimeSpan exposureTime, float zoom,
                                                 float objectDistance, float focusDistance);

  InputHandle(const InputHandle&) = delete;
  InputHandle& operator=(const InputHandle&) = delete;
  ~InputHandle();

  Frame getFrame() const { return frame_; }
  // Stores the frame without counting it; the constructors count it once.
  void setFrame(const Frame& frame) { frame_ = frame; }
  FrameHeader& header() const { return *frame_.getHeader(); }

  void* getUserData() const { return userData_; }
  void setUserData(void* userData) { userData_ = userData; }

  // The header's output image: the header holds a count on it.
  Image* getRenderTarget() const;
  void setRenderTarget(Image* image);

  void addForceCommand();
  void addSelectCommand(int32_t id, uint8_t selected);
  void addBoxCommand(float left, float top, float width, float height);
  void addAuxiliaryBoxCommand(float left, float top, float width, float height);
  // Ids below 1 become 0, which stops every object.
  void addStopCommand(int32_t id);
  void addStopAllCommand();
  void addPanCommand(float x, float y);
  void addScaleCommand(float factor);
  void addFlagCommand(uint8_t flag);

  // None until the first command is added.
  const CommandList* getCommands() const { return commands_.get(); }

  // Lets the script add the commands due for this input, then runs every command in
  // list order against the context's targets. The commands stay with the input.
  void runCommands(CommandScript* script, const CommandTargets& targets);

 private:
  InputHandle() = default;
  void initialise(const Frame& frame);
  void addCommand(std::unique_ptr<InputCommand> command);

  Frame frame_;
  void* userData_ = nullptr;
  std::unique_ptr<CommandList> commands_;
};

}  // namespace stelmar
