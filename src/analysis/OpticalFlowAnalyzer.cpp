/*
 * Turns one frame's image pyramid into a motion estimate stored in that frame's metadata. apply
 * reads and clears the graph-wide inputs, lets the follower drop features and then track, and
 * writes the result back entry by entry. The follower carries its features from frame to frame, so
 * frames must arrive in order, with flush between unrelated runs.
 */
#include "analysis/OpticalFlowAnalyzer.h"

#include "analysis/PyramidImage.h"
#include "base/Debug.h"
#include "camera/CameraWarp.h"
#include "graph/FrameHeader.h"
#include "settings/MetaSlots.h"
#include "settings/OpticalFlowMeta.h"
#include "settings/Settings.h"

namespace stelmar {

namespace {

bool strictFor(const Settings& settings) {
  return settings.getStabilizerSettings().getMode() == StabilizeMode::gyroTranslation;
}

std::unique_ptr<Follower> newFollower(Settings* settings) {
  // One strict value goes to both the history and the estimation, so the two cannot disagree.
  const bool strict = strictFor(*settings);
  return std::make_unique<Follower>(std::make_unique<TrackedFeatureHistory>(strict),
                                    std::make_unique<Estimation>(strict, 1), std::make_unique<CornerPointGenerator>(),
                                    settings);
}

template <typename List>
Frame appendShapes(Frame frame, int32_t slot, const List& shapes) {
  // Starts from the list already in the slot, so shapes put there earlier are kept.
  List lists = frame.readMetaEntry<List>(slot, List{});
  lists.insert(lists.end(), shapes.begin(), shapes.end());
  return frame.setMetaEntry<List>(slot, lists);
}

}  // namespace

std::unique_ptr<OpticalFlowAnalyzer> OpticalFlowAnalyzer::create(Settings* settings) {
  if (settings == nullptr || settings->getGeneralSettings().getFeatureFlags() == 0 || !settings->needsImageMotion()) {
    return nullptr;
  }
  return std::make_unique<OpticalFlowAnalyzer>(settings);
}

// The settings are dereferenced while the follower is built, so they must not be null here; create
// checks that first.
OpticalFlowAnalyzer::OpticalFlowAnalyzer(Settings* settings) : OpticalFlowAnalyzer(settings, newFollower(settings)) {}

// The mode is read at construction, so a later change of mode leaves strict_ as it was.
OpticalFlowAnalyzer::OpticalFlowAnalyzer(Settings* settings, std::unique_ptr<Follower> follower)
    : settings_(settings), strict_(strictFor(*settings)), follower_(std::move(follower)) {}

void OpticalFlowAnalyzer::flush() { follower_->reset(); }

Frame OpticalFlowAnalyzer::apply(Frame frame) {
  const bool active = readGraphMeta<bool>(MetaSlots::opticalFlowReset, true);
  // Cleared as soon as it is read, so a false flag skips this frame alone.
  clearGraphMeta(MetaSlots::opticalFlowReset);
  if (active) {
    for (const FloatBox2D& box : readGraphMeta<OpticalFlowBoxList>(MetaSlots::opticalFlowGraphList, {})) {
      // Removal comes before track, so features in these boxes take no part in this frame's
      // motion.
      follower_->removeInBox(box);
    }
    MetaValue* entry = frame.getMeta() != nullptr ? frame.getMetaEntry(MetaSlots::pyramidImage) : nullptr;
    auto* holder = dynamic_cast<PyramidImageHolder*>(entry);
    if (holder == nullptr || frame.getHeader() == nullptr) {
      Debug::error("OpticalFlowAnalyzer: PyramidImage is not in Meta!");
    }
    auto warp = std::make_unique<CameraWarp>();
    const FloatTransform2D m = FrameTransform::toFloatTransform2D(frame.getTransform());
    const float focalLength = frame.getHeader()->getFocalLength();
    const float diagonal = FloatVector2D::norm(frame.getSize());
    const FollowerResult result =
        follower_->track(Ref<PyramidImage>::share(holder->pyramid()), m, focalLength, diagonal, *warp);
    // Without a valid result the warp gets no motion, yet it is still stored below with both
    // values.
    if (result.valid) {
      warp->setRotation(result.motion.rotation);
      warp->setTranslation(result.motion.translation);
      warp->setScaling(result.motion.scaling);
    }
    // release gives up ownership, so warp is null from here on.
    frame = frame.setMetaEntry(MetaSlots::opticalFlowMotion, static_cast<MetaValue*>(warp.release()));
    frame = frame.setMetaEntry<float>(MetaSlots::opticalFlowValueA, result.consistency);
    frame = frame.setMetaEntry<float>(MetaSlots::opticalFlowValueB, result.fill);
    const GeneralSettings& general = settings_->getGeneralSettings();
    // Either flag adds both lists; the tracks flag counts when nonzero, the boxes flag only when
    // exactly 1.
    if (general.getDebugTracksFlag() != 0 || general.getDebugBoxesFlag() == 1) {
      const FollowerShapes shapes = follower_->trackPolylines(m);
      frame = appendShapes(frame, MetaSlots::debugBoxes, shapes.boxes);
      frame = appendShapes(frame, MetaSlots::debugPolylines, shapes.tracks);
    }
  }
  // Also cleared for a skipped frame, so its boxes are not applied to a later one.
  clearGraphMeta(MetaSlots::opticalFlowGraphList);
  return frame;
}

}  // namespace stelmar
