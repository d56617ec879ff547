#pragma once

#include <cstdint>
#include <vector>

#include "analysis/FeatureList.h"
#include "analysis/LucasKanade.h"
#include "geometry/Box2D.h"

namespace stelmar {

class PyramidImage;

// The tracking parameters and the region features must stay in.
class FeatureHistory {
 public:
  virtual ~FeatureHistory() = default;

  // The region (border pixels in from level 0's edges) and the coarsest level from the
  // first pyramid of a track.
  virtual void setup(PyramidImage& pyramid);
  // Tracks the features from the previous to the current pyramid and prunes them. The
  // follower passes keepHistory and recover false; nothing else is supported.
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
  bool strict_;
  std::vector<int32_t> status_;
};

}  // namespace stelmar
