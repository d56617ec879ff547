#pragma once

#include "base/Closure.h"

namespace stelmar {

class Image;

// The drawing step that turns a header's input image into its output image once the
// output stage knows the target.
class RenderTask {
 public:
  RenderTask() = default;
  RenderTask(const RenderTask&) = delete;
  RenderTask& operator=(const RenderTask&) = delete;
  virtual ~RenderTask() = default;

  virtual void run(Image* source, Image* target) = 0;
};

// Draws the source unchanged over the whole target with the draw state's defaults.
class DefaultRenderTask : public RenderTask {
 public:
  void run(Image* source, Image* target) override;
};

// An observer of a header's output image.
class FrameListener {
 public:
  FrameListener() = default;
  FrameListener(const FrameListener&) = delete;
  FrameListener& operator=(const FrameListener&) = delete;
  virtual ~FrameListener() = default;

  virtual void notify(Image* image) = 0;
};

// Calls a C-style function with the image and its context; frees the context on release
// when the closure owns it.
class ClosureFrameListener : public FrameListener {
 public:
  using Function = Closure<Image*>::Function;

  ClosureFrameListener(Function function, void* context, Owner owner) : closure_{function, context, owner} {}
  ~ClosureFrameListener() override { closure_.releaseContext(); }

  void notify(Image* image) override { closure_(image); }

 private:
  Closure<Image*> closure_;
};

}  // namespace stelmar
