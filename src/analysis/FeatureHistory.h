#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "analysis/FeatureList.h"
#include "analysis/LucasKanade.h"
#include "analysis/PyramidImage.h"
#include "geometry/Box2D.h"

namespace stelmar {

// One past tracking step: the pyramid it tracked from, and the list as it left the
// step. The features' previous positions lie in that pyramid.
struct FeatureHistoryEntry {
  Ref<PyramidImage> pyramid;
  FeatureList features;
};

// The tracking parameters and the region features must stay in.
class FeatureHistory {
 public:
  virtual ~FeatureHistory() = default;

  // The region (border pixels in from level 0's edges) and the coarsest level from the
  // first pyramid of a track; the history of an earlier track is dropped.
  virtual void setup(PyramidImage& pyramid);
  // Tracks the features from the previous to the current pyramid and prunes them. With
  // keepHistory, each step is also kept (up to maxEntries, the oldest dropped) and
  // every entryStep-th older step is tracked straight into the current pyramid, which
  // corrects features that went astray in this step; with recover as well, features
  // the list lost are found again from those steps. The follower passes both false.
  virtual void update(PyramidImage& previous, PyramidImage& current, FeatureList& features, bool keepHistory,
                      bool recover) = 0;

  int32_t getLevels() const { return levels_; }
  void setLevels(int32_t levels) { levels_ = levels; }
  int32_t getBorder() const { return border_; }
  void setBorder(int32_t border) { border_ = border; }
  int32_t getHalfWindow() const { return halfWindow_; }
  void setHalfWindow(int32_t w) { halfWindow_ = w; }
  int32_t getIterations() const { return iterations_; }
  void setIterations(int32_t n) { iterations_ = n; }
  float getEpsilon() const { return epsilon_; }
  void setEpsilon(float epsilon) { epsilon_ = epsilon; }
  float getMinEigenvalue() const { return minEigenvalue_; }
  void setMinEigenvalue(float value) { minEigenvalue_ = value; }
  int32_t getMaxEntries() const { return maxEntries_; }
  void setMaxEntries(int32_t n) { maxEntries_ = n; }
  int32_t getEntryStep() const { return entryStep_; }
  void setEntryStep(int32_t n) { entryStep_ = n; }
  IntBox2D getRegion() const { return region_; }
  void setRegion(IntBox2D region) { region_ = region; }

  // Oldest first.
  const std::deque<FeatureHistoryEntry>& entries() const { return entries_; }

 protected:
  std::deque<FeatureHistoryEntry> entries_;

 private:
  int32_t levels_ = 0;
  int32_t border_ = 20;
  int32_t halfWindow_ = 4;
  int32_t iterations_ = 4;
  float epsilon_ = 0.03f;
  float minEigenvalue_ = 2.0f;
  int32_t maxEntries_ = 16;
  int32_t entryStep_ = 5;
  IntBox2D region_{};
};

// One tracking step per frame: every feature moved level by level, coarsest first, with
// the Lucas-Kanade kernel, then the weak, lost and escaped ones removed.
class TrackedFeatureHistory final : public FeatureHistory {
 public:
  // Strict also removes every feature lost at any level.
  explicit TrackedFeatureHistory(bool strict) : strict_(strict) {}

  void update(PyramidImage& previous, PyramidImage& current, FeatureList& features, bool keepHistory,
              bool recover) override;
  void track(PyramidImage& previous, PyramidImage& current, FeatureList& features);
  bool shouldRemove(const Feature& feature) const;
  bool isStrict() const { return strict_; }

 private:
  // The kernel level by level, coarsest first, over records whose position holds the
  // prepared start; predictedPosition becomes the result.
  void trackLevels(PyramidImage& previous, PyramidImage& current, Feature* records, int32_t n);
  void keepAndRetrack(PyramidImage& previous, PyramidImage& current, FeatureList& features, bool recover);

  bool strict_;
  std::vector<int32_t> status_;
  std::vector<int32_t> matches_;
};

}  // namespace stelmar
