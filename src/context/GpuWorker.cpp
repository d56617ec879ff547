/*
 * Ties an image context to the pool's single thread: creating and freeing it both run as jobs
 * there, while callers block until the job ends.
 */
#include "context/GpuWorker.h"

#include <exception>

#include "context/ImageContexts.h"

namespace stelmar {

std::unique_ptr<GpuWorker> GpuWorker::create(const ImageContextFactory& factory, ImageContext* share) {
  std::unique_ptr<GpuWorker> worker(new GpuWorker());
  GpuWorker* raw = worker.get();
  // Capturing the factory by reference holds only because this call waits for the job.
  worker->runAndWaitChecked([raw, &factory, share] {
    raw->threadId_ = std::this_thread::get_id();
    raw->imageContext_ = factory(share);
  });
  return worker;
}

GpuWorker::~GpuWorker() {
  ImageContext* context = imageContext_;
  runAndWait([context] { ImageContexts::free(context); });
  imageContext_ = nullptr;
}

void GpuWorker::runAndWaitChecked(std::function<void()> action) {
  std::exception_ptr failure;
  runAndWait([&action, &failure] {
    // The error is caught inside the job and carried out by pointer, so it surfaces on the waiting
    // thread.
    try {
      action();
    } catch (...) {
      failure = std::current_exception();
    }
  });
  if (failure) std::rethrow_exception(failure);
}

}  // namespace stelmar
