#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "base/RefCounted.h"
#include "base/TimeSpan.h"
#include "geometry/Box2D.h"
#include "geometry/Point2D.h"
#include "graph/MetaValue.h"
#include "graph/RenderTask.h"

namespace stelmar {

class Image;

// The record of one camera input as it travels through the graph: the host's capture
// metadata, the values proposed back to the camera, the input and output images, the
// render task and listeners of the output, and the serial the graph gave the input.
// Every frame of one input shares it. It owns every value stored in those frames' Meta
// tables and lives while some frame or holder counts it (count 0 when new).
class FrameHeader : public RefCounted {
 public:
  FrameHeader();
  // The seven given values, every other field at its default.
  static FrameHeader* create(DateTime timestamp, TimeSpan rollingShutterTime, float focalLength, TimeSpan exposureTime,
                             float zoom, float objectDistance, float focusDistance);

  int64_t getSerial() const { return serial_; }
  void setSerial(int64_t serial) { serial_ = serial; }
  DateTime getTimestamp() const { return timestamp_; }
  void setTimestamp(DateTime timestamp) { timestamp_ = timestamp; }
  TimeSpan getRollingShutterTime() const { return rollingShutterTime_; }
  void setRollingShutterTime(TimeSpan time) { rollingShutterTime_ = time; }
  float getFocalLength() const { return focalLength_; }
  void setFocalLength(float focalLength) { focalLength_ = focalLength; }
  TimeSpan getExposureTime() const { return exposureTime_; }
  void setExposureTime(TimeSpan time) { exposureTime_ = time; }
  int32_t getSensitivity() const { return sensitivity_; }
  void setSensitivity(int32_t sensitivity) { sensitivity_ = sensitivity; }
  TimeSpan getOutputExposureTime() const { return outputExposureTime_; }
  void setOutputExposureTime(TimeSpan time) { outputExposureTime_ = time; }
  int32_t getOutputSensitivity() const { return outputSensitivity_; }
  void setOutputSensitivity(int32_t sensitivity) { outputSensitivity_ = sensitivity; }
  float getZoom() const { return zoom_; }
  void setZoom(float zoom) { zoom_ = zoom; }
  IntBox2D getAppliedCropRegion() const { return appliedCropRegion_; }
  void setAppliedCropRegion(IntBox2D region) { appliedCropRegion_ = region; }
  float getObjectDistance() const { return objectDistance_; }
  void setObjectDistance(float distance) { objectDistance_ = distance; }
  float getFocusDistance() const { return focusDistance_; }
  void setFocusDistance(float distance) { focusDistance_ = distance; }
  bool isFlushed() const { return flushed_; }
  void setFlushed(bool flushed) { flushed_ = flushed; }
  IntBox2D getOutputCropRegion() const { return outputCropRegion_; }
  void setOutputCropRegion(IntBox2D region) { outputCropRegion_ = region; }
  IntVector2D getOutputSize() const { return outputSize_; }
  void setOutputSize(IntVector2D size) { outputSize_ = size; }
  IntVector2D getMasterResolution() const { return masterResolution_; }
  void setMasterResolution(IntVector2D size) { masterResolution_ = size; }
  IntVector2D getActiveArraySize() const { return activeArraySize_; }
  void setActiveArraySize(IntVector2D size) { activeArraySize_ = size; }
  int32_t getSensorModeIndex() const { return sensorModeIndex_; }
  void setSensorModeIndex(int32_t index) { sensorModeIndex_ = index; }
  int32_t getCameraId() const { return cameraId_; }
  void setCameraId(int32_t id) { cameraId_ = id; }

  // The setters count the new image before they let go of the old one, so storing the
  // image already held leaves its count as it was.
  Image* getInputImage() const { return inputImage_.get(); }
  void setInputImage(Image* image);
  Image* getOutputImage() const { return outputImage_.get(); }
  void setOutputImage(Image* image);

  RenderTask* getRenderTask() const { return renderTask_.get(); }
  // Replaces the default task once: a null task raises "Setting render task to null!",
  // a second replacement "Overwriting renderTask!" (the refused task is freed).
  void setRenderTask(std::unique_ptr<RenderTask> task);
  void runRenderTask(Image* source, Image* target) { renderTask_->run(source, target); }

  // The header owns the value from now on and frees it with itself; a value already
  // registered is kept once. Safe from any thread.
  void addMetaValue(MetaValue* value);
  // Forgets the first registration of the value without freeing it.
  void removeMetaValue(MetaValue* value);
  int32_t metaValueCount() const;

  void addFrameListener(std::unique_ptr<FrameListener> listener);
  void notifyFrameListeners(Image* image);

  std::string toString() const;
  // Rolling-shutter and exposure time within [0, 100 ms], focal length in [1, 1e6).
  bool isValid() const;

 protected:
  ~FrameHeader() override;

 private:
  int64_t serial_ = 0;
  mutable std::mutex metaValuesMutex_;
  std::vector<MetaValue*> metaValues_;
  DateTime timestamp_;
  TimeSpan rollingShutterTime_;
  float focalLength_ = 1500.0f;
  TimeSpan exposureTime_;
  Ref<Image> inputImage_;
  Ref<Image> outputImage_;
  std::vector<std::unique_ptr<FrameListener>> frameListeners_;
  int32_t sensitivity_ = 0;
  TimeSpan outputExposureTime_;
  int32_t outputSensitivity_ = 0;
  float zoom_ = 1.0f;
  IntBox2D appliedCropRegion_{};
  float objectDistance_ = std::numeric_limits<float>::infinity();
  float focusDistance_ = std::numeric_limits<float>::infinity();
  bool flushed_ = false;
  IntBox2D outputCropRegion_{};
  IntVector2D outputSize_{};
  IntVector2D masterResolution_{};
  IntVector2D activeArraySize_{};
  int32_t sensorModeIndex_ = 0;
  int32_t cameraId_ = 0;
  std::unique_ptr<RenderTask> renderTask_;
};

}  // namespace stelmar
