#include "context/ProcessingContext.h"

#include <vector>

#include "settings/Settings.h"
#include "context/ImageContexts.h"
#include "context/InputCopies.h"
#include "gpu/RenderFence.h"
#include "context/InputHandle.h"
#include "context/Result.h"
#include "pipeline/OutputStage.h"
#include "settings/MetaSlots.h"
#include "base/Debug.h"
#include "base/Format.h"
#include "base/Promise.h"
#include "draw/Image.h"
#include "graph/FrameHeader.h"
#include "graph/Graph.h"
#include "graph/Meta.h"

namespace stelmar {
namespace {

// The promise of the GPU work behind the frame, taken out of its entry, or none.
std::unique_ptr<Promise> takeRenderPromise(const Frame& frame) {
  const Meta* meta = frame.getMeta();
  if (meta == nullptr || meta->count() <= MetaSlots::renderFence) return nullptr;
  auto* entry = dynamic_cast<RenderFenceEntry*>(frame.getMetaEntry(MetaSlots::renderFence));
  return entry == nullptr ? nullptr : entry->takePromise();
}

void reportMixedCall(const char* refused, const char* taken, const char* answer) {
  Debug::print(format("%s: the context takes its inputs through %s since it was made or last flushed, and with a "
                      "latency the two cannot be mixed; the input is freed and %s",
                      refused, taken, answer),
               4);
}

}  // namespace

ProcessingContext::ProcessingContext(std::unique_ptr<Settings> settings) : StelmarContext(std::move(settings)) {}

std::unique_ptr<ProcessingContext> ProcessingContext::create(std::unique_ptr<Settings> settings,
                                                             ContextParts parts) {
  std::unique_ptr<ProcessingContext> context(new ProcessingContext(std::move(settings)));
  context->initialise(std::move(parts));
  return context;
}

void ProcessingContext::initialise(ContextParts parts) {
  const ImageContextFactory imageContexts =
      ImageContexts::factoryOr(std::move(parts.imageContexts), settings().getRenderPlan());
  workerA_ = GpuWorker::create(imageContexts, nullptr);
  workerB_ = GpuWorker::create(imageContexts, workerA_->imageContext());
  rendersNothing_ = workerB_->imageContext() == nullptr;
  settings().setOutputAllocator([this](const Frame& frame) { return allocateOutput(frame); });
  Graph* graph = nullptr;
  ImageContext* shared = workerB_->imageContext();
  workerB_->runAndWaitChecked([this, &graph, shared, &parts] { graph = buildGraph(settings(), shared, parts.warpStage); });
  init(graph, false);
  addOutputCallback(&ProcessingContext::outputHandler, this, Owner::Unknown, false);
  latency_ = settings().getLatency();
  // On the CPU the copies are only ever read as pixels, so they can be handed out again;
  // the GPU modes keep fresh copies, whose uploads nothing could mistake for another
  // frame's. Kept: the frames the graph holds back and a few in flight.
  inputCopies_ = std::make_unique<InputCopies>(settings().getRenderPlan().imageContext == ImageContextKind::cpu,
                                               latency_ + kInputCopiesInFlight);
}

ProcessingContext::~ProcessingContext() {
  if (workerB_ != nullptr && getGraph() != nullptr) {
    flush();
    Graph* graph = getGraph();
    GraphHost::init(nullptr, false);
    workerB_->runAndWait([graph] { delete graph; });
  }
  // A graph that failed half-way was never handed over; nothing else is left to free.
  pendingResults_.clear();
  workerB_.reset();
  workerA_.reset();
}

void ProcessingContext::checkCaller(const char* operation) const {
  if ((workerA_ != nullptr && workerA_->isCurrentThread()) || (workerB_ != nullptr && workerB_->isCurrentThread())) {
    Debug::error(format("%s: called from the context's own result callback, which runs on the context's worker "
                        "and would wait for itself",
                        operation));
  }
}

Ref<Image> ProcessingContext::allocateOutput(const Frame& frame) {
  {
    std::lock_guard<std::mutex> lock(pendingMutex_);
    if (!pendingResults_.empty()) return Ref<Image>::share(pendingResults_.front().result->getOutputImage());
  }
  // A held frame that the flush drains has no host target by design: in process mode
  // its answer was due from a later call. Only outside a flush is a missing target a
  // fault worth the output stage's warning.
  if (flushing_) return OutputStage::scratchOutput(frame);
  return nullptr;
}

int32_t ProcessingContext::pendingCount() const {
  std::lock_guard<std::mutex> lock(pendingMutex_);
  return static_cast<int32_t>(pendingResults_.size());
}

void ProcessingContext::start() {
  checkCaller("stelmar_context_start");
  Debug::print("Enter stelmar_context_start", 0);
  StelmarContext::start();
  {
    std::lock_guard<std::mutex> lock(apiMutex_);
    workerA_->waitForAll();
    frameCounter_ = 0;
  }
  Debug::print("Exit stelmar_context_start", 0);
}

void ProcessingContext::stop() {
  checkCaller("stelmar_context_stop");
  Debug::print("Enter stelmar_context_stop", 0);
  StelmarContext::stop();
  flush();
  Debug::print("Exit stelmar_context_stop", 0);
}

void ProcessingContext::flush() {
  checkCaller("stelmar_context_flush");
  Debug::print("Enter stelmar_context_flush", 0);
  {
    std::lock_guard<std::mutex> lock(apiMutex_);
    StelmarContext::flush();
    // The flush emptied the graph's delays: a later process must answer placeholders
    // until they are full again, or it would wait for an output that only further
    // inputs, which its own caller cannot make while it waits, could push out.
    frameCounter_ = 0;
    takenBy_ = InputCall::none;
    ImageContext* imageContext = workerB_->imageContext();
    workerB_->run([imageContext] { ImageContexts::invalidateBuffers(imageContext); });
  }
  Debug::print("Exit stelmar_context_flush", 0);
}

void ProcessingContext::flushGraph() {
  StelmarContext::flushGraph();
  std::vector<Pending> leftovers;
  workerB_->runAndWaitChecked([this, &leftovers] {
    flushing_ = true;
    GraphHost::flush();
    flushing_ = false;
    std::lock_guard<std::mutex> lock(pendingMutex_);
    leftovers.assign(pendingResults_.begin(), pendingResults_.end());
    pendingResults_.clear();
  });
  // No frame is left to fill these: they complete as flushed, after the results the
  // flush itself completed, so the callback still sees them in input order and a
  // caller of process waiting on one of them wakes.
  for (Pending& pending : leftovers) {
    pending.result->setStatus(ResultStatus::placeholder);
    workerA_->run([this, pending] {
      pending.result->signal();
      deliverResult(pending.result, pending.fromSend);
    });
  }
  workerA_->waitForAll();
}

bool ProcessingContext::takeFor(InputCall call) {
  // Without a latency every frame leaves the graph during its own push, before the
  // next call can queue a result, so the two calls may alternate freely.
  if (latency_ <= 0) return true;
  if (takenBy_ == InputCall::none) takenBy_ = call;
  return takenBy_ == call;
}

void ProcessingContext::answerSendWithPlaceholder(std::unique_ptr<InputHandle> input) {
  Ref<Result> placeholder = Result::createPlaceholder(ResultStatus::placeholder);
  placeholder->setUserData(input->getUserData());
  InputHandle* handed = input.release();
  // Through worker B, so the callback sees it after the results of the earlier inputs.
  workerB_->run([this, handed, placeholder] {
    delete handed;
    workerA_->run([this, placeholder] { deliverResult(placeholder, true); });
  });
}

Ref<Result> ProcessingContext::process(std::unique_ptr<InputHandle> input) {
  checkCaller("stelmar_context_process");
  Debug::print("Enter stelmar_context_process", 0);
  void* userData = input->getUserData();
  if (rendersNothing_) {
    Ref<Result> placeholder = Result::createPlaceholder(ResultStatus::placeholder);
    placeholder->setUserData(userData);
    input.reset();
    Debug::print("Exit stelmar_context_process", 0);
    return placeholder;
  }
  Frame frame = input->getFrame();
  Image* target = input->getRenderTarget();
  // Held until the result has counted it: clearing the render target below may give
  // back the last other hold on it.
  Ref<Image> output = Ref<Image>::share(target != nullptr ? target : frame.getContent());
  if (target == nullptr || hasLatency()) {
    // The graph reads a copy, so the host's image is free to receive output.
    Image* host = frame.getContent();
    Ref<Image> copy = inputCopies_->copyOf(host);
    frame.setContent(copy.release());
    host->decrement();
    input->setFrame(frame);
    input->setRenderTarget(nullptr);
  }
  Ref<Result> result;
  bool refused = false;
  {
    std::lock_guard<std::mutex> lock(apiMutex_);
    if (!takeFor(InputCall::process)) {
      refused = true;
      result = Result::createPlaceholder(ResultStatus::placeholder);
      result->setUserData(userData);
      InputHandle* handed = input.release();
      workerB_->run([handed] { delete handed; });
    } else if (frameCounter_ < latency_) {
      result = Result::createPlaceholder(ResultStatus::placeholder);
    } else {
      result = Result::create(output.get(), ResultStatus::ok);
      std::lock_guard<std::mutex> pendingLock(pendingMutex_);
      pendingResults_.push_back(Pending{result, false});
    }
    if (!refused) {
      result->setUserData(userData);
      frame.getHeader()->setOutputSize(output->size());
      ++frameCounter_;
      InputHandle* handed = input.release();
      workerB_->run([this, handed] { pushInput(std::unique_ptr<InputHandle>(handed)); });
    }
  }
  if (refused) reportMixedCall("stelmar_context_process", "stelmar_context_send", "a placeholder (status 1) answered");
  output.reset();
  result->wait();
  Debug::print("Exit stelmar_context_process", 0);
  return result;
}

void ProcessingContext::send(std::unique_ptr<InputHandle> input) {
  checkCaller("stelmar_context_send");
  Debug::print("Enter stelmar_context_send", 0);
  bool refused = false;
  {
    std::lock_guard<std::mutex> lock(apiMutex_);
    if (rendersNothing_) {
      answerSendWithPlaceholder(std::move(input));
    } else if (!takeFor(InputCall::send)) {
      refused = true;
      answerSendWithPlaceholder(std::move(input));
    } else {
      if (input->getRenderTarget() == nullptr) input->setRenderTarget(input->getFrame().getContent());
      Ref<Result> result = Result::create(input->getRenderTarget(), ResultStatus::ok);
      result->setUserData(input->getUserData());
      {
        std::lock_guard<std::mutex> pendingLock(pendingMutex_);
        pendingResults_.push_back(Pending{std::move(result), true});
      }
      ++frameCounter_;
      InputHandle* handed = input.release();
      workerB_->run([this, handed] { pushInput(std::unique_ptr<InputHandle>(handed)); });
    }
  }
  if (refused) {
    reportMixedCall("stelmar_context_send", "stelmar_context_process", "the callback gets a placeholder (status 1)");
  }
  Debug::print("Exit stelmar_context_send", 0);
}

void ProcessingContext::preregister(Image* image, const char* enter, const char* exit) {
  Debug::print(enter, 0);
  {
    std::lock_guard<std::mutex> lock(apiMutex_);
    ImageContext* imageContext = workerB_->imageContext();
    workerB_->run([imageContext, image] {
      ImageContexts::preregister(imageContext, image);
      image->decrement();
    });
  }
  Debug::print(exit, 0);
}

void ProcessingContext::preregisterInput(Image* image) {
  checkCaller("stelmar_context_preregister_input");
  preregister(image, "Enter stelmar_context_preregister_input", "Exit stelmar_context_preregister_input");
}

void ProcessingContext::preregisterOutput(Image* image) {
  checkCaller("stelmar_context_preregister_output");
  preregister(image, "Enter stelmar_context_preregister_output", "Exit stelmar_context_preregister_output");
}

void ProcessingContext::invalidateBuffers() {
  checkCaller("stelmar_context_invalidate_buffers");
  Debug::print("Enter stelmar_context_invalidate_buffers", 0);
  {
    std::lock_guard<std::mutex> lock(apiMutex_);
    ImageContext* imageContext = workerB_->imageContext();
    // Waited for: the host frees or reallocates its buffers once this returns, and a
    // cached GPU view must not outlive the memory it shows.
    workerB_->runAndWaitChecked([imageContext] { ImageContexts::invalidateBuffers(imageContext); });
  }
  Debug::print("Exit stelmar_context_invalidate_buffers", 0);
}

void ProcessingContext::outputHandler(Frame frame, void* context) {
  static_cast<ProcessingContext*>(context)->onGraphOutput(frame);
}

void ProcessingContext::onGraphOutput(const Frame& frame) {
  Pending pending;
  {
    std::lock_guard<std::mutex> lock(pendingMutex_);
    if (pendingResults_.empty()) return;
    pending = std::move(pendingResults_.front());
    pendingResults_.pop_front();
  }
  std::shared_ptr<Promise> promise = takeRenderPromise(frame);
  if (promise == nullptr) promise = CompletedPromise::create();
  ResultFillContext fill;
  fill.hasMainGraphHolder = mainGraphHolder() != nullptr;
  fill.hasAutoZoomNode = autoZoomNode() != nullptr;
  fill.proxyTargetBit0 = settings().getProxyTargetBit0();
  fill.commandScript = commandScript();
  pending.result->fillFromFrame(frame, fill);
  // Frames held in a later delay leave it pushed out by the flushed ones and carry no
  // flag of their own; every result the flush completes is marked alike.
  if (flushing_) pending.result->setStatus(ResultStatus::placeholder);
  int32_t fd = -1;
  if (settings().getSynchronizeResult() == 0) {
    if (auto* native = dynamic_cast<NativeFenceSource*>(promise.get())) {
      fd = native->dupFd();
      pending.result->setFence(std::make_unique<ResultFence>(fd));
    }
  }
  workerA_->run([this, fd, promise, pending] { completeResult(fd, promise, pending); });
}

void ProcessingContext::completeResult(int32_t fd, const std::shared_ptr<Promise>& promise, const Pending& pending) {
  // Without a fence for the host, the result completes only after the GPU work.
  if (fd == -1) promise->wait();
  pending.result->signal();
  deliverResult(pending.result, pending.fromSend);
}

}  // namespace stelmar
