#include "stabilizer/MotionCsvNode.h"

#include "settings/GeneralSettings.h"
#include "settings/MetaSlots.h"
#include "camera/CameraWarp.h"
#include "graph/FrameHeader.h"
#include "graph/Meta.h"

namespace stelmar {

std::unique_ptr<MotionCsvNode> MotionCsvNode::create(const GeneralSettings& settings) {
  return create(settings, kFileName);
}

std::unique_ptr<MotionCsvNode> MotionCsvNode::create(const GeneralSettings& settings, const std::string& path) {
  if (settings.getMotionCsvEnabled() != 1) return nullptr;
  return std::unique_ptr<MotionCsvNode>(new MotionCsvNode(MotionCsvWriter::open(path), settings));
}

Frame MotionCsvNode::apply(Frame frame) {
  // Every graph frame carries a header and a table whose slot holds a camera model;
  // anything else has no line to give rather than a line of made-up values.
  const Meta* table = frame.getMeta();
  if (frame.getHeader() == nullptr || table == nullptr || table->count() <= MetaSlots::sensorCameraWarp) return frame;
  const auto* warp = dynamic_cast<const CameraWarp*>(frame.getMetaEntry(MetaSlots::sensorCameraWarp));
  if (warp == nullptr) return frame;
  writer_->writeRow(*warp, *frame.getHeader(), frame.getSize());
  return frame;
}

}  // namespace stelmar
