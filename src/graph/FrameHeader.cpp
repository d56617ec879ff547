/*
 * Keeps the record shared by the frames of one input and ends the life of what it owns. Values
 * arrive as raw pointers and are deleted with the header, while images are held through counted
 * references. A mutex guards the list of values only; the other fields and the listeners are
 * accessed without it.
 */
#include "graph/FrameHeader.h"

#include <algorithm>
#include <cinttypes>

#include "base/Debug.h"
#include "base/Format.h"
#include "draw/Image.h"

namespace stelmar {

// The reserved 32 entries spare the two lists from reallocating for typical counts; they are no
// upper limit.
FrameHeader::FrameHeader()
    : rollingShutterTime_(TimeSpan::fromMilliseconds(28.0)),
      exposureTime_(TimeSpan::fromMilliseconds(15.0)),
      renderTask_(std::make_unique<DefaultRenderTask>()) {
  metaValues_.reserve(32);
  frameListeners_.reserve(32);
}

// The new header has count 0, so the caller must take a count to hold it.
FrameHeader* FrameHeader::create(DateTime timestamp, TimeSpan rollingShutterTime, float focalLength,
                                 TimeSpan exposureTime, float zoom, float objectDistance, float focusDistance) {
  auto* header = new FrameHeader();
  header->exposureTime_ = exposureTime;
  header->focalLength_ = focalLength;
  header->rollingShutterTime_ = rollingShutterTime;
  header->timestamp_ = timestamp;
  header->zoom_ = zoom;
  header->objectDistance_ = objectDistance;
  header->focusDistance_ = focusDistance;
  return header;
}

// Registered values must come from new and have no other owner. No lock is taken, since nobody may
// still use the header at this point.
FrameHeader::~FrameHeader() {
  // The release order: registered values, render task, input and output image,
  // listeners.
  for (MetaValue* value : metaValues_) delete value;
  metaValues_.clear();
  renderTask_.reset();
  setInputImage(nullptr);
  setOutputImage(nullptr);
  frameListeners_.clear();
}

void FrameHeader::setInputImage(Image* image) { inputImage_ = Ref<Image>::share(image); }

void FrameHeader::setOutputImage(Image* image) { outputImage_ = Ref<Image>::share(image); }

void FrameHeader::setRenderTask(std::unique_ptr<RenderTask> task) {
  if (task == nullptr) Debug::error("Setting render task to null!");
  // The test looks at the type of the present task, so a DefaultRenderTask set here can itself be
  // replaced again.
  if (dynamic_cast<DefaultRenderTask*>(renderTask_.get()) == nullptr) Debug::error("Overwriting renderTask!");
  renderTask_ = std::move(task);
}

void FrameHeader::addMetaValue(MetaValue* value) {
  if (value == nullptr) return;
  std::lock_guard<std::mutex> lock(metaValuesMutex_);
  // An object stored again after another value took its slot would otherwise be
  // registered twice and freed twice with the header.
  if (std::find(metaValues_.begin(), metaValues_.end(), value) != metaValues_.end()) return;
  metaValues_.push_back(value);
}

// After this the header no longer frees the value, so the caller has to. An unregistered value is
// ignored.
void FrameHeader::removeMetaValue(MetaValue* value) {
  std::lock_guard<std::mutex> lock(metaValuesMutex_);
  const auto found = std::find(metaValues_.begin(), metaValues_.end(), value);
  if (found != metaValues_.end()) metaValues_.erase(found);
}

int32_t FrameHeader::metaValueCount() const {
  std::lock_guard<std::mutex> lock(metaValuesMutex_);
  return static_cast<int32_t>(metaValues_.size());
}

void FrameHeader::addFrameListener(std::unique_ptr<FrameListener> listener) {
  frameListeners_.push_back(std::move(listener));
}

// Listeners run in the order they were added. A listener must not add another to this header from
// notify, as that would invalidate the iteration.
void FrameHeader::notifyFrameListeners(Image* image) {
  for (const auto& listener : frameListeners_) listener->notify(image);
}

// Times are printed in ticks, and Lifetime is a constant 0.
std::string FrameHeader::toString() const {
  return format("Serial=%" PRId64 " Timestamp=%" PRIu64 " Lifetime=%" PRId64 " RollingShutterTime=%" PRId64
                " FocalLength=%f ExposureTime=%" PRId64,
                serial_, timestamp_.ticks(), int64_t{0}, rollingShutterTime_.ticks(),
                static_cast<double>(focalLength_), exposureTime_.ticks());
}

// The default times of 28 ms and 15 ms and focal length 1500 pass. A focal length of 0 or NaN
// fails the comparisons.
bool FrameHeader::isValid() const {
  const TimeSpan limit = TimeSpan::fromMilliseconds(100.0);
  return TimeSpan::isBetween(rollingShutterTime_, TimeSpan::zero(), limit) &&
         TimeSpan::isBetween(exposureTime_, TimeSpan::zero(), limit) && focalLength_ >= 1.0f &&
         focalLength_ < 1000000.0f;
}

}  // namespace stelmar
