#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "api/settings/MetaSlots.h"
#include "base/Module.h"

namespace stelmar {

class Graph;
class LookAheadFilter;
class Node;
class Settings;

// Every optional stage of the processing graph. The stages live in the folders above
// this one (calibration, pipeline adapters and output, pyramids, stabilizer, overlays),
// which register a factory for each stage they build when their module loads. The
// assembly asks for a stage only where the settings want it; a stage without factory,
// or whose factory answers none, is left out, and frames pass on to the next stage.
enum class Stage : int32_t {
  // The root graph's chain, in order.
  calibration,
  movementAnalyzer,
  toGpu,
  inputConverter,
  pyramid,
  lumaMapping,
  regionOverlay,
  infoOverlay,
  outputStage,
  notifyListeners,
  debugImage,
  outputConverter,
  toRasterOutput,
  postStage,
  fence,
  // The main graph's stages, in the order it asks for them.
  tracker,
  focusObject,
  proxyTarget,
  translationRegulator,
  lensShiftRows,
  stabilizer,
  blurAnalyzer,
  stabilizerStepTwo,
  motionCsv,
  trackerLinked,
  autoZoom,
  autoZoomFollower,
  stabilizerOverlay,
  frameDifference,
  parallelBranch,
  lensCorrection,
  gyroOrientation,
  gyroRows,
  opticalFlowAnalyzer,
  boxStart,
  trackOverlay,
  pointOverlay,
  overlayPlaceholder,
  proxySource,
  warp,
  count
};

// What a factory is told about the stage wanted. Only the fields its stage uses are set.
struct StageRequest {
  Settings* settings = nullptr;
  Graph* graph = nullptr;
  // The delay the stage reads ahead in: the stabilizer over the look-ahead delay, its
  // second step over the post delay, the auto-zoom follower over the auto-zoom delay.
  LookAheadFilter* delay = nullptr;
  // Coordinate systems of a converter.
  int32_t fromSystem = 0;
  int32_t toSystem = 0;
  // The meta slots an overlay draws from (0 when it has none: such overlays make no node).
  int32_t metaSlot = 0;
  int32_t secondMetaSlot = 0;
  // Frames a proxy node keeps.
  int32_t capacity = 0;
  // Which one of several placeholders of one kind is asked for (0 first).
  int32_t index = 0;
  // The tracker node made earlier in the same main graph (its control), or none: the
  // tracker-linked stage and the box-start filter work with it.
  Node* tracker = nullptr;
  // The short version text the info overlay shows.
  std::string versionText;
};

using StageFactory = std::function<std::unique_ptr<Node>(const StageRequest& request)>;

// Builds the factory table; imported by the api module.
Module& stageFactoriesModule();

// The process-wide table of stage factories. Factories are registered while the
// library loads (or, in tests, before any context is built) and only read afterwards.
class StageFactories {
 public:
  // Replaces the stage's factory; an empty function removes it.
  static void set(Stage stage, StageFactory factory);
  static bool has(Stage stage);
  // The factory's node, or none when the stage has no factory.
  static std::unique_ptr<Node> make(Stage stage, const StageRequest& request);

  // The identity camera model the per-frame tables start with. While none is
  // registered the graph keeps its default table allocator (all entries empty).
  static void setCameraWarpFactory(MetaSlots::CameraWarpFactory factory);
  static MetaSlots::CameraWarpFactory cameraWarpFactory();

  // Forgets every registration (tests restore the state they found).
  static void clear();
};

}  // namespace stelmar
