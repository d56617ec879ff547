/*
 * Turns the graph's push-style output into one answer per call. The handler registered by the
 * constructor parks delivered frames in a bounded queue, and process pushes its input and then
 * takes the oldest parked frame. A parked frame carries one count, taken in the handler and given
 * back on dequeue or eviction.
 */
#include "context/QueueContext.h"

#include "settings/Settings.h"
#include "context/ImageContexts.h"
#include "context/InputHandle.h"
#include "context/Result.h"
#include "draw/Image.h"
#include "draw/ImageContext.h"
#include "graph/Graph.h"
#include "graph/FrameHeader.h"

namespace stelmar {

// A latency of 2 gives room for 3 frames. The latency is read through this->settings() because the
// parameter of that name has already been moved into the base.
QueueContext::QueueContext(std::unique_ptr<Settings> settings, ImageContext* imageContext)
    : StelmarContext(std::move(settings)),
      outputFrames_(this->settings().getLatency() + 1, [](Frame& evicted) { evicted.release(); }) {
  initFromSettings(imageContext);
  addOutputCallback(&QueueContext::outputHandler, this, Owner::Unknown, false);
}

std::unique_ptr<QueueContext> QueueContext::createOnOpenGl(std::unique_ptr<Settings> settings,
                                                           ImageContextFactory imageContexts) {
  const ImageContextFactory factory = ImageContexts::factoryOr(
      std::move(imageContexts), RenderPlan::derive(static_cast<int32_t>(RenderMode::openGl)));
  std::unique_ptr<ImageContext> imageContext(factory(nullptr));
  auto context = std::make_unique<QueueContext>(std::move(settings), imageContext.get());
  context->getGraph()->setOwnsContext(true);
  // Let go only once the graph owns the image context; if building the queue context raises, the
  // unique_ptr still frees it.
  imageContext.release();
  return context;
}

QueueContext::~QueueContext() {
  // The frames go before the graph whose nodes made them.
  outputFrames_.clear();
}

void QueueContext::outputHandler(Frame frame, void* context) {
  frame.retain();
  static_cast<QueueContext*>(context)->outputFrames_.enqueue(frame);
}

Ref<Result> QueueContext::process(std::unique_ptr<InputHandle> input) {
  const Frame frame = input->getFrame();
  frame.retain();
  frame.getHeader()->setOutputSize(FloatVector2D::toIntVector2D(frame.getSize()));
  input->runCommands(commandScript(), commandTargets());
  push(frame);
  Ref<Result> result;
  // Checked after the push, so a frame delivered during that push can already answer this call.
  if (outputFrames_.count() == 0) {
    // Nothing has left the graph yet: there is no image to answer with.
    result = Result::createPlaceholder(ResultStatus::placeholder);
  } else {
    Frame output;
    outputFrames_.dequeue(&output, Frame::empty());
    result = Result::create(output.getContent(), ResultStatus::ok);
    ResultFillContext fill;
    fill.hasMainGraphHolder = mainGraphHolder() != nullptr;
    fill.hasAutoZoomNode = autoZoomNode() != nullptr;
    fill.proxyTargetBit0 = settings().getProxyTargetBit0();
    fill.commandScript = commandScript();
    result->fillFromFrame(output, fill);
    // Gives back the handler's count, and only now, because fillFromFrame still reads the frame's
    // header and meta entries.
    output.release();
  }
  result->setUserData(input->getUserData());
  frame.release();
  input.reset();
  ++frameCounter_;
  return result;
}

void QueueContext::send(std::unique_ptr<InputHandle> input) {
  const Frame frame = input->getFrame();
  FrameHeader* header = frame.getHeader();
  header->setInputImage(frame.getContent());
  Image* target = input->getRenderTarget();
  // Without a render target the input's own image is also the output image.
  header->setOutputImage(target != nullptr ? target : frame.getContent());
  pushInput(std::move(input));
  ++frameCounter_;
}

}  // namespace stelmar
