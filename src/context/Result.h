#pragma once

#include <cstdint>
#include <memory>

#include "context/ResultFence.h"
#include "context/TrackedObjects.h"
#include "base/Promise.h"
#include "base/RefCounted.h"
#include "base/TimeSpan.h"
#include "geometry/Box2D.h"

namespace stelmar {

class CommandScript;
class Frame;
class Image;

struct ResultStatus {
  static constexpr int32_t ok = 0;
  // A placeholder, or a result completed while the context flushed its graph.
  static constexpr int32_t placeholder = 1;
};

// What the context offers a result being filled from its output frame.
struct ResultFillContext {
  bool hasMainGraphHolder = false;
  bool hasAutoZoomNode = false;
  // Bit 0 of the settings' proxy target word.
  bool proxyTargetBit0 = false;
  CommandScript* commandScript = nullptr;
};

// What the host gets back for an input. Counted: the host's stelmar_result_free gives
// back the hold it received, and a context may keep its own while the result is pending.
class Result : public RefCounted {
 public:
  // A result without output image; it has a completion promise unless the status is 1.
  static Ref<Result> createPlaceholder(int32_t status);
  // A result for the image (which it holds a count on).
  static Ref<Result> create(Image* image, int32_t status);

  int32_t getStatus() const { return status_; }
  void setStatus(int32_t status) { status_ = status; }
  TimeSpan getExposureTime() const { return exposureTime_; }
  void setExposureTime(TimeSpan time) { exposureTime_ = time; }
  int32_t getSensitivity() const { return sensitivity_; }
  void setSensitivity(int32_t sensitivity) { sensitivity_ = sensitivity; }
  IntBox2D getCropRegion() const { return cropRegion_; }
  void setCropRegion(IntBox2D region) { cropRegion_ = region; }
  Image* getOutputImage() const { return outputImage_.get(); }
  // The result holds a count on the new image and gives back the one on the old.
  void setOutputImage(Image* image);
  void* getUserData() const { return userData_; }
  void setUserData(void* userData) { userData_ = userData; }
  Image* getInputImage() const { return inputImage_.get(); }

  ResultFence& getFence() const { return *fence_; }
  // Closes the current descriptor and keeps the new fence.
  void setFence(std::unique_ptr<ResultFence> fence);

  const TrackedObjectsResult* getTrackedObjects() const { return trackedObjects_.get(); }
  // For a stage that reports tracked objects; nothing in this system has one.
  void setTrackedObjects(std::unique_ptr<TrackedObjectsResult> objects) { trackedObjects_ = std::move(objects); }
  const AutoZoomResult* getAutoZoom() const { return autoZoom_.get(); }
  bool hasCompletion() const { return completion_ != nullptr; }

  // Takes over what the frame leaving the graph says: input image, proposed exposure
  // and sensitivity, the crop region moved from the image centre to its left-top
  // corner, the flushed status, the feature containers, and the script's auto-zoom
  // replay.
  void fillFromFrame(const Frame& frame, const ResultFillContext& context);

  void signal();
  // True at once without a completion promise, else the untimed wait.
  bool wait();

 private:
  explicit Result(int32_t status);
  ~Result() override = default;

  int32_t status_;
  TimeSpan exposureTime_;
  int32_t sensitivity_ = 0;
  IntBox2D cropRegion_ = IntBox2D::empty();
  Ref<Image> outputImage_;
  void* userData_ = nullptr;
  Ref<Image> inputImage_;
  std::unique_ptr<ConditionPromise> completion_;
  std::unique_ptr<TrackedObjectsResult> trackedObjects_;
  std::unique_ptr<AutoZoomResult> autoZoom_;
  std::unique_ptr<ResultFence> fence_ = std::make_unique<ResultFence>();
};

}  // namespace stelmar
