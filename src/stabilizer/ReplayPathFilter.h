#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "geometry/FloatSimilarityTransform3DVectorList.h"
#include "stabilizer/PathFilter.h"

namespace stelmar {

// Replays a recorded absolute path of the virtual camera, one transform per frame, read
// at construction from "absoluteStabilizerData.csv" in the working directory. Each
// correction takes the accumulated real path to the next recorded transform; once the
// recording is used up (or was never read) the virtual camera stays at the identity.
// The library itself never builds one: it is a tool for comparing stabilizers on a
// path recorded elsewhere.
class ReplayPathFilter : public PathFilter {
 public:
  static constexpr const char* kFileName = "absoluteStabilizerData.csv";

  // relativeToFirst replays the path relative to its first transform.
  explicit ReplayPathFilter(bool relativeToFirst = false);

  FloatSimilarityTransform3D filter(FloatSimilarityTransform3D previousVirtual, float frameWidth, float frameHeight,
                                    FloatBox2D box, float focalLength, TimeSpan dt, const CameraWarp& lens) override;
  // Also drops the recording: the replay does not start over.
  void reset() override;

  // Transforms not yet replayed.
  int32_t remaining() const { return transforms_.count() - position_; }

 private:
  std::string fileName_ = kFileName;
  FloatSimilarityTransform3DVectorList transforms_;
  int32_t position_ = 0;
};

}  // namespace stelmar
