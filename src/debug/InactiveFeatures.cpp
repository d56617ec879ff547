/*
 * Answers requests for optional features with no node. A factory first reports its class name
 * through asked() to the probe, if one is set, and then either clears the caller's out-values or
 * returns null; the settings it receives change nothing in the result. Separately, the module
 * builds a list of message texts and registers the closure that frees it.
 */
#include "debug/InactiveFeatures.h"

#include <utility>
#include <vector>

#include "settings/Settings.h"
#include "base/CleanupRegistry.h"
#include "base/Closure.h"
#include "base/Owner.h"

namespace stelmar {

namespace {

// Handles raw handles and control pointers. Only the caller's pointer is nulled; the object it
// pointed to is not deleted, because these out-values do not own it.
template <typename T>
void clear(T** out) {
  if (out != nullptr) *out = nullptr;
}

// A unique_ptr is not a raw pointer, so the template above cannot match it. Unlike that one, this
// overload destroys a node the caller still held.
void clear(std::unique_ptr<Node>* out) {
  if (out != nullptr) out->reset();
}

std::unique_ptr<std::vector<std::string>> gTexts;

// The function-local static is constructed on first use, so a probe can be set or asked during
// static initialisation of other sources without depending on their order.
InactiveFactoryProbe& probe() {
  static InactiveFactoryProbe instance;
  return instance;
}

// Calling an empty std::function throws std::bad_function_call, hence the test before the call.
void asked(const char* factory) {
  if (probe()) probe()(factory);
}

// Has the signature the cleanup closure expects; its argument is unused. Resetting an already
// empty gTexts does nothing.
void releaseTexts(void*) { gTexts.reset(); }

}  // namespace

void LumaMappingNode::create(std::unique_ptr<Node>* node, Node** handle, const LumaMappingSettings&) {
  asked("LumaMappingNode");
  clear(node);
  clear(handle);
}

void RegionOverlayNode::create(std::unique_ptr<Node>* node, Node** handle,
                               const RegionOverlaySettings& settings) {
  asked("RegionOverlayNode");
  (void)settings.isEnabled();
  clear(node);
  clear(handle);
}

std::unique_ptr<Node> InfoOverlayNode::create(const InfoOverlaySettings&, std::string&& versionText) {
  asked("InfoOverlayNode");
  // Moving into a local ends the text's life at return, even though the caller's string lives on.
  // A moved-from string has an unspecified value, so the clear below is what guarantees that the
  // caller sees it empty.
  std::string released = std::move(versionText);
  versionText.clear();
  return nullptr;
}

void PostStageNode::create(std::unique_ptr<Node>* node, Node** handle, const Settings&) {
  asked("PostStageNode");
  clear(node);
  clear(handle);
}

void TrackerNode::create(std::unique_ptr<Node>* node, TrackerControl** tracker, const Settings&) {
  asked("TrackerNode");
  clear(node);
  clear(tracker);
}

std::unique_ptr<Node> FocusObjectNode::create(const Settings&) {
  asked("FocusObjectNode");
  return nullptr;
}

void TrackerLinkedNode::create(std::unique_ptr<Node>* node, Node** handle, const TrackerLinkedSettings&,
                               TrackerControl*) {
  asked("TrackerLinkedNode");
  clear(node);
  clear(handle);
}

void AutoZoomNode::create(std::unique_ptr<Node>* node, AutoZoomControl** autoZoom, const Settings&) {
  asked("AutoZoomNode");
  clear(node);
  clear(autoZoom);
}

std::unique_ptr<Node> PlaceholderStage1::create(const Settings&, LookAheadFilter*) {
  asked("PlaceholderStage1");
  return nullptr;
}

std::unique_ptr<Node> PlaceholderStage2::create(const Settings&) {
  asked("PlaceholderStage2");
  return nullptr;
}

std::unique_ptr<Node> FrameDifferenceFilter::create(int32_t, int32_t) {
  asked("FrameDifferenceFilter");
  return nullptr;
}

void ParallelBranchNode::create(std::unique_ptr<Node>* node, Node** handle, const ParallelBranchSettings&) {
  asked("ParallelBranchNode");
  clear(node);
  clear(handle);
}

std::unique_ptr<BoxStartFilter> BoxStartFilter::create(const Settings&, TrackerControl*) {
  asked("BoxStartFilter");
  return nullptr;
}

std::unique_ptr<Node> PlaceholderStage3::create(const Settings&) {
  asked("PlaceholderStage3");
  return nullptr;
}
std::unique_ptr<Node> PlaceholderStage4::create(const AutoZoomSettings&) {
  asked("PlaceholderStage4");
  return nullptr;
}
std::unique_ptr<Node> PlaceholderStage5::create(const AutoZoomSettings&) {
  asked("PlaceholderStage5");
  return nullptr;
}
std::unique_ptr<Node> PlaceholderStage6::create(const AutoZoomSettings&) {
  asked("PlaceholderStage6");
  return nullptr;
}

// Replaces the previous probe; an empty function turns the reporting off again.
void setInactiveFactoryProbe(InactiveFactoryProbe next) { probe() = std::move(next); }

Module& inactiveFeaturesModule() {
  static Module module("inactiveFeatures", {}, [] {
    gTexts = std::make_unique<std::vector<std::string>>(std::vector<std::string>{
        // Information overlay.
        "Exposure time: %d\nSensitivity: %d\nExposure value: %.2f\nZoom: %.2f",
        "Lifetime: %d\nExposure time: %d\nSensitivity: %d\nRS: %d\nFocal length: %.1f\nZoom: %.2f",
        "Cannot get GPU image without a GPU context!",
        "Version ",
        // Tracker and auto zoom.
        "Invalid starting region for Tracker!",
        "Output minimum scaling not less than output maximum scaling in Auto Zoom!",
        // Auto zoom debug log.
        "Saving Auto Zoom debug data to: %s",
        "data/media/0/DCIM/Camera/",
        "AZ_%yy%MM%dd_%hh%mm%ss.txt",
        "status=%d",
        " Offset: %s, status=%s",
        " Target: %s, %.4f",
        "DTarget: %s, %.4f",
        "Current: %s, %.4f",
        "Framelength=%d, ForceZoomOut=%s",
        "false",
        "true",
        "---",
        "\n",
        // Luma sampling and indexed-set shader helpers.
        "Out of bounds: %s, %s",
        "Accessing index out of range in set operator",
        "Accessing index out of range in get operator",
    });
    // Registered in the same step that builds the list, so the release is in place whenever the
    // texts exist.
    CleanupRegistry::registerClosure(Closure<>{&releaseTexts, nullptr, Owner::Static}, 0);
  });
  return module;
}

}  // namespace stelmar
