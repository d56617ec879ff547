#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "settings/Settings.h"
#include "context/ContextParts.h"
#include "context/InputHandle.h"
#include "draw/Image.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "graph/FrameHeader.h"
#include "graph/Node.h"

namespace stelmar::context_test {

// An image that counts the live instances, so a test sees every image freed. It is a
// real YUV raster, since the output stage renders every frame through the warp.
class CountedImage : public RasterYuv420Semiplanar {
 public:
  static inline std::atomic<int32_t> live{0};

  CountedImage(int32_t width, int32_t height) : CountedImage(RasterYuv420Semiplanar::create(width, height)) {}

  Ref<Image> resizeTo(IntVector2D size) override { return makeRef<CountedImage>(size.x, size.y); }
  Ref<Image> create(IntVector2D size) override { return makeRef<CountedImage>(size.x, size.y); }
  Ref<Image> copy() override {
    Ref<CountedImage> copied = makeRef<CountedImage>(width(), height());
    copied->copyFrom(*this);
    return copied;
  }

 protected:
  ~CountedImage() override { --live; }

 private:
  explicit CountedImage(Ref<RasterYuv420Semiplanar> planes)
      : RasterYuv420Semiplanar(planes->luma(), planes->chroma()) {
    ++live;
  }
};

// Proposes each frame's own sensitivity back, so a result tells which input's frame
// filled it.
class EchoFilter : public FilterNode {
 public:
  Frame apply(Frame frame) override {
    if (FrameHeader* header = frame.getHeader()) header->setOutputSensitivity(header->getSensitivity());
    return frame;
  }
};

// Swallows every frame: no output ever fills a pending result.
class DropFilter : public FilterNode {
 public:
  Frame apply(Frame) override { return Frame::empty(); }
};

// Context parts with a node of the test's in the warp's place.
template <typename T>
ContextParts warpedBy() {
  ContextParts parts;
  parts.warpStage = [] { return std::make_unique<T>(); };
  return parts;
}

// Settings of the CPU render mode; with a latency the stabilizer is on.
inline std::unique_ptr<Settings> cpuSettings(int32_t latency = 0) {
  auto settings = std::make_unique<Settings>();
  settings->setRenderMode(static_cast<int32_t>(RenderMode::cpu));
  if (latency > 0) {
    settings->getStabilizerSettings().setMode(StabilizeMode::gyro);
    settings->getStabilizerSettings().setLatency(latency);
  }
  return settings;
}

// An input over a new 64 x 48 image (the input holds the only count) with the
// sensitivity as its tag.
inline std::unique_ptr<InputHandle> taggedInput(int32_t tag, Image* renderTarget = nullptr) {
  Ref<Image> image = makeRef<CountedImage>(64, 48);
  std::unique_ptr<InputHandle> input = InputHandle::fromImage(image.get());
  input->header().setSensitivity(tag);
  input->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(1000 + tag)));
  if (renderTarget != nullptr) input->setRenderTarget(renderTarget);
  return input;
}

}  // namespace stelmar::context_test
