#pragma once

#include <cstdint>
#include <memory>
#include <thread>

#include "base/ThreadPool.h"
#include "context/ImageContexts.h"

namespace stelmar {

class ImageContext;

// A one-thread pool that creates, uses and frees one image context on its thread.
class GpuWorker : public SequentialThreadPool {
 public:
  // Starts the thread and creates the factory's context there, sharing the given one;
  // an error raised while creating it is raised again on the caller.
  static std::unique_ptr<GpuWorker> create(const ImageContextFactory& factory, ImageContext* share);
  // Frees the image context on the worker thread (after every job queued before), then
  // joins the thread.
  ~GpuWorker() override;

  ImageContext* imageContext() const { return imageContext_; }
  bool isCurrentThread() const { return std::this_thread::get_id() == threadId_; }

  // Runs the action on the worker and returns after it; an error it raises is raised
  // again on the caller.
  void runAndWaitChecked(std::function<void()> action);

 private:
  GpuWorker() = default;

  ImageContext* imageContext_ = nullptr;
  std::thread::id threadId_;
};

}  // namespace stelmar
