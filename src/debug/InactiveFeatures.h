#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "debug/FeatureControls.h"
#include "base/Module.h"
#include "geometry/Box2D.h"
#include "graph/LookAheadFilter.h"
#include "graph/Node.h"

namespace stelmar {

class Settings;
class LumaMappingSettings;
class RegionOverlaySettings;
class InfoOverlaySettings;
class TrackerLinkedSettings;
class ParallelBranchSettings;
class AutoZoomSettings;

// The optional features of this library that are not built: their factories exist so the
// graph assembly keeps its places for them, and every factory answers none. Factories
// with out-values clear each one the caller gave (a null out-value is skipped), so the
// fields the assembly keeps for the feature's node and control stay null.
//
// The node classes stay abstract: nothing constructs them.

class LumaMappingNode : public FilterNode {
 public:
  static void create(std::unique_ptr<Node>* node, Node** handle, const LumaMappingSettings& settings);
};

class RegionOverlayNode : public FilterNode {
 public:
  static void create(std::unique_ptr<Node>* node, Node** handle, const RegionOverlaySettings& settings);

 protected:
  RegionOverlayNode() = default;

 private:
  int32_t value_ = 0;
};

class InfoOverlayNode : public FilterNode {
 public:
  // Takes the version text over and releases it before returning.
  static std::unique_ptr<Node> create(const InfoOverlaySettings& settings, std::string&& versionText);
};

class PostStageNode : public FilterNode {
 public:
  static void create(std::unique_ptr<Node>* node, Node** handle, const Settings& settings);
};

class TrackerNode : public FilterNode, public TrackerControl {
 public:
  static void create(std::unique_ptr<Node>* node, TrackerControl** tracker, const Settings& settings);
};

class Tracker {};

class FocusObjectNode : public FilterNode {
 public:
  static std::unique_ptr<Node> create(const Settings& settings);
};

class TrackerLinkedNode : public FilterNode {
 public:
  static void create(std::unique_ptr<Node>* node, Node** handle, const TrackerLinkedSettings& settings,
                     TrackerControl* tracker);
};

class AutoZoomNode : public FilterNode, public AutoZoomControl {
 public:
  static void create(std::unique_ptr<Node>* node, AutoZoomControl** autoZoom, const Settings& settings);
};

class PlaceholderStage1 : public FilterNode {
 public:
  // The stage would read the frames the delay of the auto-zoom latency holds (the
  // delay, none when that latency is 0, stays in the delayed chain).
  static std::unique_ptr<Node> create(const Settings& settings, LookAheadFilter* delay);
};

class PlaceholderStage2 : public FilterNode {
 public:
  static std::unique_ptr<Node> create(const Settings& settings);
};

class FrameDifferenceFilter : public FilterNode {
 public:
  static std::unique_ptr<Node> create(int32_t differenceSlot, int32_t cameraWarpSlot);
};

class RadialCorrectionFilter : public FilterNode {};

class ParallelBranchNode : public FilterNode {
 public:
  static void create(std::unique_ptr<Node>* node, Node** handle, const ParallelBranchSettings& settings);
};

class BoxStartFilter : public FilterNode, public BoxStartControl {
 public:
  static std::unique_ptr<BoxStartFilter> create(const Settings& settings, TrackerControl* tracker);
};

class PlaceholderStage3 : public FilterNode {
 public:
  static std::unique_ptr<Node> create(const Settings& settings);
};

class PlaceholderStage4 : public FilterNode {
 public:
  static std::unique_ptr<Node> create(const AutoZoomSettings& settings);
};

class PlaceholderStage5 : public FilterNode {
 public:
  static std::unique_ptr<Node> create(const AutoZoomSettings& settings);
};

class PlaceholderStage6 : public FilterNode {
 public:
  static std::unique_ptr<Node> create(const AutoZoomSettings& settings);
};

// Told the class of each factory above as it is asked ("LumaMappingNode", ...): with no
// node to show for it, this is how a test of the graph assembly sees where the factory
// was asked. None by default; set it only while no graph is assembled on another thread.
using InactiveFactoryProbe = std::function<void(const char* factory)>;
void setInactiveFactoryProbe(InactiveFactoryProbe probe);

// Builds the texts the features' messages and logs would use; nothing reads them.
Module& inactiveFeaturesModule();

}  // namespace stelmar
