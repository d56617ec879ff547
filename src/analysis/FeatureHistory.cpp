/*
 * Moves a feature list from one image pyramid to the next and prunes it, optionally checking the
 * result against older frames. A new track starts with setup, which fixes the region and top level
 * and empties the history. In update, track ages the records and saves where they were,
 * trackLevels runs the kernel over the levels, and keepAndRetrack stores the step and repeats the
 * tracking from older ones. status_ and matches_ are scratch buffers refilled by these calls.
 */
#include "analysis/FeatureHistory.h"

#include <algorithm>
#include <cmath>

#include "analysis/PyramidImage.h"
#include "base/Debug.h"
#include "base/Format.h"
#include "draw/RasterMonochrome.h"

namespace stelmar {

// A 640 x 480 level 0 with border 20 gives a region of 600 x 440 at (20, 20). The top level set
// here replaces the value of an earlier setLevels.
void FeatureHistory::setup(PyramidImage& pyramid) {
  const Image* level0 = pyramid.level0();
  region_ = IntBox2D::createFromValues(border_, border_, level0->width() - 2 * border_, level0->height() - 2 * border_);
  levels_ = pyramid.topLevel();
  entries_.clear();
}

void TrackedFeatureHistory::update(PyramidImage& previous, PyramidImage& current, FeatureList& features, bool keepHistory,
                                   bool recover) {
  if (!features.isEmpty()) {
    track(previous, current, features);
    if (keepHistory) keepAndRetrack(previous, current, features, recover);
  }
  // Pruning comes last: keepAndRetrack can still correct a feature lost in this step, and those it
  // adds back are held to the same tests.
  features.removeIf([this](const Feature& f) { return shouldRemove(f); });
}

namespace {

// A level as the kernel reads it: its own width, height and stride.
LumaLevel lumaLevel(PyramidImage& pyramid, int32_t level) {
  auto* raster = dynamic_cast<RasterMonochrome*>(pyramid.getLevel(level));
  if (raster == nullptr) Debug::error(format("TrackedFeatureHistory: level %d is not a monochrome raster", level));
  return LumaLevel{raster->data(), raster->width(), raster->height(), raster->stride()};
}

void requireLevels(int32_t top, const PyramidImage& previous, const PyramidImage& current) {
  if (top < 0 || top > previous.topLevel() || top > current.topLevel()) {
    Debug::error(format("TrackedFeatureHistory: level %d is not in both pyramids", top));
  }
}

}  // namespace

void TrackedFeatureHistory::track(PyramidImage& previous, PyramidImage& current, FeatureList& features) {
  requireLevels(getLevels(), previous, current);
  const int32_t n = features.count();
  Feature* records = features.storage();
  for (int32_t i = 0; i < n; ++i) {
    Feature& f = records[i];
    f.age += 1;
    // Saved before trackLevels overwrites position with its scaled start; the displacement of this
    // step is measured from here.
    f.previousPosition = f.position;
  }
  trackLevels(previous, current, records, n);
}

void TrackedFeatureHistory::trackLevels(PyramidImage& previous, PyramidImage& current, Feature* records, int32_t n) {
  const int32_t top = getLevels();
  requireLevels(top, previous, current);
  status_.assign(static_cast<size_t>(n), 1);
  // Half the top level's own scale, 1 / 2^(top + 1): with top 3 an x of 160 starts as 10.
  const float start = 1.0f / std::ldexp(1.0f, top + 1);
  for (int32_t i = 0; i < n; ++i) {
    Feature& f = records[i];
    f.position = FloatPoint2D{f.predictedPosition.x * start, f.predictedPosition.y * start};
  }
  LucasKanadeParameters parameters;
  parameters.maxIterations = getIterations();
  parameters.epsilonSquared = getEpsilon() * getEpsilon();
  parameters.halfWindow = getHalfWindow();
  parameters.minEigenvalue = getMinEigenvalue();
  for (int32_t level = top; level >= 0; --level) {
    trackFeaturesPyramidalLK(records, status_.data(), n, parameters, level, lumaLevel(previous, level),
                             lumaLevel(current, level));
  }
  for (int32_t i = 0; i < n; ++i) records[i].predictedPosition = records[i].position;
}

void TrackedFeatureHistory::keepAndRetrack(PyramidImage& previous, PyramidImage& current, FeatureList& features,
                                           bool recover) {
  const int32_t capacity = getMaxEntries();
  if (capacity < 1) {
    entries_.clear();
    return;
  }
  // Stored before pruning, so the entry also holds features that update is about to drop; a later
  // step can recover these. The shared reference keeps the old pyramid for that.
  entries_.push_back(FeatureHistoryEntry{Ref<PyramidImage>::share(&previous), FeatureList(features.count())});
  entries_.back().features.addAll(features);
  while (static_cast<int32_t>(entries_.size()) > capacity) entries_.pop_front();
  const int32_t step = getEntryStep();
  const int32_t count = static_cast<int32_t>(entries_.size());
  // The newest entry is the step just made, so at least step + 1 entries are needed. With 16
  // entries and step 5 the loop below visits indices 10, 5 and 0.
  if (step < 1 || count <= step) return;

  // Where a present feature should be: where it was plus the motion of the whole list.
  const FloatPoint2D drift = features.meanDisplacement();
  // A lost feature is carried forward by the mean motion of the tracked set per step.
  FloatPoint2D perStep{0.0f, 0.0f};
  if (recover) {
    double x = 0.0;
    double y = 0.0;
    int32_t shifts = 0;
    for (int32_t i = 0; i + 1 < count; ++i) {
      const std::optional<FloatPoint2D> shift =
          entries_[static_cast<size_t>(i)].features.centroidShift(entries_[static_cast<size_t>(i + 1)].features);
      if (!shift) continue;
      x += shift->x;
      y += shift->y;
      shifts += 1;
    }
    if (shifts > 0) perStep = FloatPoint2D{static_cast<float>(x / shifts), static_cast<float>(y / shifts)};
  }

  std::vector<Feature> found;
  Feature* present = features.storage();
  for (int32_t back = step; back < count; back += step) {
    FeatureHistoryEntry& entry = entries_[static_cast<size_t>(count - 1 - back)];
    const FeatureList::Match match = entry.features.matchAgainst(features, &matches_);
    // The records to track: the entry's features with their template where the entry's
    // pyramid saw them, started where the present list puts them; matches_ keeps the
    // present index of each (or -1 for a lost one).
    std::vector<Feature> records;
    std::vector<int32_t> targets;
    for (int32_t i = 0; i < entry.features.count(); ++i) {
      const int32_t target = matches_[static_cast<size_t>(i)];
      if (target < 0 && !recover) continue;
      Feature r = entry.features.get(i);
      // With perStep (2, 1), a lost feature from an entry 5 steps back starts (10, 5) away from
      // its old position; a matched one uses the mean offset of the features both lists hold.
      const FloatPoint2D offset = target >= 0 ? match.meanOffset
                                              : FloatPoint2D{perStep.x * static_cast<float>(back),
                                                             perStep.y * static_cast<float>(back)};
      r.predictedPosition = FloatPoint2D{r.position.x + offset.x, r.position.y + offset.y};
      // Cleared so that the old step's score and loss mark are not taken for results of this run.
      r.quality = 0.0f;
      r.lostLevel = -1;
      records.push_back(r);
      targets.push_back(target);
    }
    if (records.empty()) continue;
    trackLevels(*entry.pyramid, current, records.data(), static_cast<int32_t>(records.size()));
    for (size_t i = 0; i < records.size(); ++i) {
      const Feature& r = records[i];
      if (r.lostLevel != -1) continue;
      if (targets[i] >= 0) {
        Feature& f = present[targets[i]];
        const FloatPoint2D expected{f.previousPosition.x + drift.x, f.previousPosition.y + drift.y};
        // The retracked place has to win on both counts. With expected (100, 50), a present x of
        // 108 and a retracked x of 101, the distances are 8 and 1, yet the quality must also be
        // strictly higher.
        if (FloatPoint2D::distance(r.position, expected) < FloatPoint2D::distance(f.position, expected) &&
            r.quality > f.quality) {
          f.position = r.position;
          f.predictedPosition = r.position;
          f.quality = r.quality;
          f.lostLevel = -1;
        }
        continue;
      }
      // Found again: a feature starting afresh where it was seen, one copy per id.
      Feature again = r;
      again.previousPosition = r.position;
      again.age = 0;
      const auto same = std::find_if(found.begin(), found.end(), [&](const Feature& g) { return g.id == r.id; });
      // back grows, so on equal quality the copy from the newer step stays.
      if (same == found.end()) {
        found.push_back(again);
      } else if (again.quality > same->quality) {
        *same = again;
      }
    }
  }
  // Added only after the loop: growing the list could move its storage and leave present dangling.
  // The ids are new to the list, as their target was -1.
  for (const Feature& f : found) features.add(f);
}

bool TrackedFeatureHistory::shouldRemove(const Feature& feature) const {
  // Without strict, a lost feature survives if its quality and place still pass.
  if (strict_ && feature.lostLevel != -1) return true;
  if (feature.quality < getMinEigenvalue()) return true;
  return !IntBox2D::containsFloatPoint(getRegion(), feature.position);
}

}  // namespace stelmar
