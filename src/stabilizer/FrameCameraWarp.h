#pragma once

#include <cstdint>
#include <memory>

#include "camera/CameraWarp.h"
#include "graph/Frame.h"
#include "settings/MetaSlots.h"

namespace stelmar {

// Whether the frame's table reaches the camera-model slots.
inline bool hasCameraSlots(const Frame& frame) {
  return frame.getMeta() != nullptr && frame.getMeta()->count() > MetaSlots::lensCameraWarp;
}

// A copy of the camera model in the slot for a node to change and store back (an empty
// slot gives the identity). Frames that share a table keep the model they had.
inline std::unique_ptr<CameraWarp> copyCameraWarp(const Frame& frame, int32_t slot) {
  const auto* warp = frame.readMetaEntry<CameraWarp*>(slot, nullptr);
  return warp == nullptr ? std::make_unique<CameraWarp>() : CameraWarp::clone(*warp);
}

}  // namespace stelmar
