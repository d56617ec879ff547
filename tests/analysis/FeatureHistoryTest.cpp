// The tracking step's history: steps kept, older steps tracked straight into the
// present frame, features corrected and found again from them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AnalysisTestSupport.h"
#include "analysis/FeatureHistory.h"
#include "analysis/PyramidImage.h"

namespace stelmar {
namespace {

using analysistest::texture;

constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;
constexpr float kPan = 1.5f;

// Frame k of a texture panning kPan px per frame to the right, with the given contrast.
Ref<RasterPyramidImage> frame(int32_t k, double contrast) {
  Ref<RasterMonochrome> image = texture(kWidth, kHeight, kPan * static_cast<float>(k), 0.0f, 0, 7, contrast);
  return RasterPyramidGenerator(kWidth, kHeight, 3).generateFrom(*image);
}

// 16 features on a grid in the middle of frame 0.
FeatureList grid() {
  FeatureList features;
  for (int32_t i = 0; i < 16; ++i) {
    features.add(Feature::create(90.0f + 45.0f * static_cast<float>(i % 4), 60.0f + 40.0f * static_cast<float>(i / 4)));
  }
  return features;
}

// Where a feature that started at x in frame 0 lies in frame k.
float truthX(float x, int32_t k) { return x + kPan * static_cast<float>(k); }

struct Track {
  explicit Track(const std::vector<Ref<RasterPyramidImage>>& frames) : frames(frames) {
    history.setup(*frames[0]);
  }
  // The step from frame k - 1 to frame k.
  void step(FeatureList& features, int32_t k, bool keepHistory, bool recover) {
    history.update(*frames[static_cast<size_t>(k - 1)], *frames[static_cast<size_t>(k)], features, keepHistory,
                   recover);
  }
  const std::vector<Ref<RasterPyramidImage>>& frames;
  TrackedFeatureHistory history{false};
};

// Frames 0 to count - 1, frame dim (if any) at a third less contrast.
std::vector<Ref<RasterPyramidImage>> frames(int32_t count, int32_t dim = -1) {
  std::vector<Ref<RasterPyramidImage>> all;
  for (int32_t k = 0; k < count; ++k) all.push_back(frame(k, k == dim ? 20.0 : 30.0));
  return all;
}

TEST(FeatureHistoryTest, AFeatureThatWentAstrayIsPulledBackByAnOlderStep) {
  // Frame 6 is dim, so the last step's templates have less quality than those of the
  // older frames.
  const std::vector<Ref<RasterPyramidImage>> clip = frames(8, 6);
  const FeatureList start = grid();
  FeatureList plain = start;
  FeatureList kept = start;
  Track without(clip);
  Track with(clip);
  for (int32_t k = 1; k < 8; ++k) {
    if (k == 7) {
      // A start far from the feature in the last step: the kernel settles elsewhere.
      for (FeatureList* list : {&plain, &kept}) {
        Feature f = list->get(5);
        f.predictedPosition.x += 40.0f;
        list->set(5, f);
      }
    }
    without.step(plain, k, false, false);
    with.step(kept, k, true, false);
  }
  const Feature origin = start.get(5);
  Feature astray;
  Feature corrected;
  ASSERT_GE(plain.findById(origin.id, &astray), 0);
  ASSERT_GE(kept.findById(origin.id, &corrected), 0);
  EXPECT_GT(std::fabs(astray.position.x - truthX(origin.position.x, 7)), 3.0f);
  // Tracked over six frames at once from a byte-rounded texture: within a few tenths.
  EXPECT_NEAR(corrected.position.x, truthX(origin.position.x, 7), 0.3f);
  EXPECT_NEAR(corrected.position.y, origin.position.y, 0.3f);
  EXPECT_EQ(corrected.predictedPosition.x, corrected.position.x);
  EXPECT_EQ(corrected.lostLevel, -1);
  EXPECT_GT(corrected.quality, astray.quality);
  // Every other feature keeps what the plain step gave it (the dim frame biases the
  // kernel by up to a few pixels) or took the older step's position near the truth.
  for (int32_t i = 0; i < 16; ++i) {
    if (i == 5) continue;
    Feature a;
    Feature b;
    ASSERT_GE(plain.findById(start.get(i).id, &a), 0);
    ASSERT_GE(kept.findById(start.get(i).id, &b), 0);
    const float truth = truthX(start.get(i).position.x, 7);
    EXPECT_TRUE(std::fabs(b.position.x - a.position.x) < 1e-4f || std::fabs(b.position.x - truth) < 0.3f)
        << i << " " << a.position.x << " " << b.position.x << " " << truth;
  }
}

TEST(FeatureHistoryTest, RecoverFindsALostFeatureAgainOnce) {
  const std::vector<Ref<RasterPyramidImage>> clip = frames(12);
  const FeatureList start = grid();
  const uint64_t lostId = start.get(9).id;
  for (const bool recover : {false, true}) {
    FeatureList features = start;
    Track track(clip);
    for (int32_t k = 1; k < 12; ++k) {
      // Lost just before the step in which two kept steps (5 and 10 back) still hold it.
      if (k == 11) features.removeIf([&](const Feature& f) { return f.id == lostId; });
      track.step(features, k, true, recover);
    }
    int32_t copies = 0;
    for (int32_t i = 0; i < features.count(); ++i) copies += features.get(i).id == lostId ? 1 : 0;
    if (!recover) {
      EXPECT_EQ(copies, 0);
      EXPECT_EQ(features.count(), 15);
      continue;
    }
    ASSERT_EQ(copies, 1);
    EXPECT_EQ(features.count(), 16);
    Feature again;
    // Found again: appended after the features that were never lost, starting afresh.
    EXPECT_EQ(features.findById(lostId, &again), 15);
    EXPECT_EQ(again.age, 0);
    EXPECT_EQ(again.lostLevel, -1);
    EXPECT_GE(again.quality, 2.0f);
    EXPECT_NEAR(again.position.x, truthX(start.get(9).position.x, 11), 0.3f);
    EXPECT_NEAR(again.position.y, start.get(9).position.y, 0.3f);
    EXPECT_EQ(again.previousPosition.x, again.position.x);
    EXPECT_EQ(again.predictedPosition.x, again.position.x);
  }
}

TEST(FeatureHistoryTest, TheHistoryKeepsTheNewestStepsUpToItsCapacity) {
  const std::vector<Ref<RasterPyramidImage>> clip = frames(21);
  {
    FeatureList features = grid();
    Track track(clip);
    EXPECT_EQ(track.history.getMaxEntries(), 16);
    EXPECT_EQ(track.history.getEntryStep(), 5);
    for (int32_t k = 1; k < 21; ++k) {
      track.step(features, k, true, true);
      EXPECT_LE(track.history.entries().size(), 16u) << k;
    }
    // Steps 5 to 20 remain, each with the pyramid it tracked from (frames 4 to 19).
    ASSERT_EQ(track.history.entries().size(), 16u);
    EXPECT_EQ(track.history.entries().front().pyramid.get(), clip[4].get());
    EXPECT_EQ(track.history.entries().back().pyramid.get(), clip[19].get());
    EXPECT_EQ(track.history.entries().back().features.count(), 16);
    EXPECT_EQ(features.count(), 16);
    // A new track starts without the old one's steps.
    track.history.setup(*clip[0]);
    EXPECT_TRUE(track.history.entries().empty());
  }
  {
    FeatureList features = grid();
    Track track(clip);
    track.history.setMaxEntries(3);
    for (int32_t k = 1; k < 8; ++k) track.step(features, k, true, false);
    EXPECT_EQ(track.history.entries().size(), 3u);
  }
  {
    // Without keepHistory nothing is kept; an empty list is neither tracked nor kept.
    FeatureList features = grid();
    Track track(clip);
    for (int32_t k = 1; k < 4; ++k) track.step(features, k, false, false);
    EXPECT_TRUE(track.history.entries().empty());
    FeatureList empty;
    track.step(empty, 4, true, true);
    EXPECT_TRUE(track.history.entries().empty());
    EXPECT_TRUE(empty.isEmpty());
  }
}

TEST(FeatureHistoryTest, MatchAgainstAndCentroidShiftPairFeaturesById) {
  FeatureList earlier;
  FeatureList later;
  const Feature a = Feature::create(10.0f, 10.0f);
  const Feature b = Feature::create(50.0f, 20.0f);
  const Feature c = Feature::create(90.0f, 30.0f);
  earlier.add(a);
  earlier.add(b);
  earlier.add(c);
  Feature movedB = b;
  movedB.position = FloatPoint2D{53.0f, 18.0f};
  Feature movedA = a;
  movedA.position = FloatPoint2D{15.0f, 10.0f};
  later.add(Feature::create(0.0f, 0.0f));
  later.add(movedB);
  later.add(movedA);
  std::vector<int32_t> indices;
  const FeatureList::Match match = earlier.matchAgainst(later, &indices);
  EXPECT_EQ(indices, (std::vector<int32_t>{2, 1, -1}));
  EXPECT_EQ(match.count, 2);
  EXPECT_FLOAT_EQ(match.meanOffset.x, 4.0f);
  EXPECT_FLOAT_EQ(match.meanOffset.y, -1.0f);
  const auto shift = earlier.centroidShift(later);
  ASSERT_TRUE(shift.has_value());
  EXPECT_FLOAT_EQ(shift->x, 4.0f);
  EXPECT_FLOAT_EQ(shift->y, -1.0f);
  FeatureList strangers;
  strangers.add(Feature::create(1.0f, 1.0f));
  EXPECT_FALSE(earlier.centroidShift(strangers).has_value());
  EXPECT_EQ(earlier.matchAgainst(strangers, &indices).count, 0);
  EXPECT_EQ(indices, (std::vector<int32_t>{-1, -1, -1}));
}

}  // namespace
}  // namespace stelmar
