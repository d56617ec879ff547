#pragma once

#include <cstdint>
#include <vector>

namespace stelmar {

class Meta;
class MetaValue;

// The indices under which the graph's nodes hand per-frame objects to each other
// through a frame's Meta table. Nodes use these names, never bare numbers. Slots 8 and
// 9 are used only in the graph-wide Meta.
struct MetaSlots {
  static constexpr int32_t debugBoxes = 0;
  static constexpr int32_t debugPolylines = 1;
  static constexpr int32_t trackedObjects = 2;
  static constexpr int32_t frameDifference = 4;
  static constexpr int32_t frameFlags = 5;
  static constexpr int32_t motionClassScores = 6;
  static constexpr int32_t opticalFlowMotion = 7;
  static constexpr int32_t opticalFlowReset = 8;
  static constexpr int32_t opticalFlowGraphList = 9;
  static constexpr int32_t pyramidImage = 10;
  static constexpr int32_t sensorCameraWarp = 11;
  static constexpr int32_t orientation = 12;
  static constexpr int32_t lensCameraWarp = 13;
  static constexpr int32_t opticalFlowValueA = 14;
  static constexpr int32_t opticalFlowValueB = 15;
  static constexpr int32_t autoZoomBoundsSecondary = 16;
  static constexpr int32_t autoZoomBounds = 17;
  static constexpr int32_t autoZoomFlags = 18;
  static constexpr int32_t proxyCarriedList = 19;
  static constexpr int32_t proxyCarriedFlag = 20;
  static constexpr int32_t autoZoomBoundsFlag = 21;
  static constexpr int32_t focusObject = 22;
  static constexpr int32_t renderFence = 23;

  // The proxy records cloned entries in a Meta of this size plus one; not a slot.
  static constexpr int32_t proxyTagLimit = 24;

  // Number of per-frame slots; the root graph raises the per-frame Meta size to it.
  static constexpr int32_t count() { return 24; }
  // The slot indices 0 to count() - 1, ascending.
  static std::vector<int32_t> all();

  // Makes a new identity camera model. The camera model lives above this layer, so the
  // pipeline that installs the allocator supplies it.
  using CameraWarpFactory = MetaValue* (*)();

  // What a slot holds in a new frame: a new identity camera model for slots 11 and 13,
  // a boxed identity orientation (scaling 1.0) for slot 12, null elsewhere.
  static MetaValue* defaultValue(int32_t slot, CameraWarpFactory newIdentityCameraWarp);

  // A table of the given size (the graph's per-frame size) holding every slot's
  // default value; not writable. The caller's frame header takes the values over.
  static Meta* createMeta(int32_t size, CameraWarpFactory newIdentityCameraWarp);
};

}  // namespace stelmar
