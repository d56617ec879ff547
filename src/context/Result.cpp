/*
 * Builds what the host receives for an input: a factory sets status and image, then fillFromFrame
 * copies the frame's data over. Waiting and signalling go through a promise that exists only for
 * some results; without it both return at once.
 */
#include "context/Result.h"

#include "context/CommandScript.h"
#include "settings/MetaSlots.h"
#include "draw/Image.h"
#include "graph/Frame.h"
#include "graph/FrameHeader.h"

namespace stelmar {

// The promise depends on the starting status alone. A result created as ok keeps it when a flushed
// frame later turns the status to placeholder, so signal still reaches a waiter.
Result::Result(int32_t status) : status_(status) {
  if (status != ResultStatus::placeholder) {
    completion_ = ConditionPromise::create();
  }
}

Ref<Result> Result::createPlaceholder(int32_t status) { return Ref<Result>::share(new Result(status)); }

Ref<Result> Result::create(Image* image, int32_t status) {
  Ref<Result> result = createPlaceholder(status);
  result->setOutputImage(image);
  return result;
}

void Result::setOutputImage(Image* image) { outputImage_ = Ref<Image>::share(image); }

void Result::setFence(std::unique_ptr<ResultFence> fence) {
  // A null fence becomes an empty one, because getFence dereferences the pointer unchecked.
  fence_ = fence ? std::move(fence) : std::make_unique<ResultFence>();
}

void Result::fillFromFrame(const Frame& frame, const ResultFillContext& context) {
  FrameHeader* header = frame.getHeader();
  if (header != nullptr) {
    inputImage_ = Ref<Image>::share(header->getInputImage());
    exposureTime_ = header->getOutputExposureTime();
    sensitivity_ = header->getOutputSensitivity();
    // The header's crop region is relative to the image centre; the host wants it
    // from the left-top corner.
    const IntVector2D size = inputImage_ ? inputImage_->size() : IntVector2D::zero();
    const IntPoint2D half = IntVector2D::toIntPoint2D(size / 2);
    // For a 4000x3000 input the shift is (2000, 1500), so a corner at (-1000, -750) lands on
    // (1000, 750). Without an input image the shift is zero.
    cropRegion_ = IntBox2D::translate(header->getOutputCropRegion(), half);
    if (header->isFlushed()) {
      status_ = ResultStatus::placeholder;
    }
  }
  if (context.hasMainGraphHolder) {
    const bool carriesTrackedObjects =
        frame.getMeta() != nullptr && frame.getMeta()->count() > MetaSlots::trackedObjects &&
        frame.getMetaEntry(MetaSlots::trackedObjects) != nullptr;
    // The frame's entry only decides whether a container exists; its content is not copied here.
    trackedObjects_ = carriesTrackedObjects || context.proxyTargetBit0 ? std::make_unique<TrackedObjectsResult>()
                                                                       : nullptr;
    autoZoom_ = context.hasAutoZoomNode ? std::make_unique<AutoZoomResult>() : nullptr;
  }
  if (context.commandScript != nullptr) {
    context.commandScript->replayAutoZoom(*this);
  }
}

void Result::signal() {
  if (completion_) {
    completion_->signal();
  }
}

bool Result::wait() { return completion_ ? completion_->wait() : true; }

}  // namespace stelmar
