/*
 * Renders each processed frame into its output image and then tells the host's listeners.
 * OutputStage::apply fixes the sequence: secure an output image, ask the subclass for source and
 * destination, run the header's render task, make the destination the content. The subclasses
 * differ in where those two images come from, and the YUV-optimised one adds a read-back after the
 * shared sequence. Both the source and the destination hooks may rely on the header and its output
 * image being in place, since apply checks the one and fills in the other first.
 */
#include "pipeline/OutputStage.h"

#include "base/Debug.h"
#include "base/Promise.h"
#include "draw/DrawState.h"
#include "draw/Image.h"
#include "draw/ImageContext.h"
#include "draw/RasterImage.h"
#include "graph/Graph.h"
#include "gpu/GpuImage.h"
#include "gpu/OpenGLYuvOptimizedContext.h"
#include "math/Saturate.h"
#include "graph/FrameHeader.h"

namespace stelmar {

// Picks the stage from the render plan's image context. The result is also null for a context kind
// without a stage here, so callers must handle null even when output rendering is on.
std::unique_ptr<OutputStage> OutputStage::create(Settings& settings) {
  if (settings.getRenderOutputImage() == 0) return nullptr;
  if (settings.getRenderPlan().imageContext == ImageContextKind::cpu) {
    return std::make_unique<CpuOutputStage>(settings.getOutputAllocator());
  }
  if (settings.getRenderPlan().imageContext == ImageContextKind::openGl) {
    return std::make_unique<OpenGLOutputStage>(settings.getOutputAllocator());
  }
  if (settings.getRenderPlan().imageContext == ImageContextKind::openGlYuvOptimized) {
    return std::make_unique<YuvOptimizedOutputStage>(settings.getOutputAllocator());
  }
  return nullptr;
}

// Tries three sources in turn: the image already in the header, the allocator, then a scratch
// image. The header is read again after the allocator ran, so an allocator that yields nothing
// ends up at the fallback just like an empty one.
void OutputStage::ensureOutputImage(const Frame& frame) {
  FrameHeader* header = frame.getHeader();
  if (header->getOutputImage() != nullptr) return;
  if (allocator_) {
    Ref<Image> allocated = allocator_(frame);
    header->setOutputImage(allocated.get());
  }
  if (header->getOutputImage() != nullptr) return;
  Debug::print("Failed to allocate output image!", 4);
  Ref<Image> fallback = scratchOutput(frame);
  header->setOutputImage(fallback.get());
}

Ref<Image> OutputStage::scratchOutput(const Frame& frame) {
  const FrameHeader* header = frame.getHeader();
  Image* input = header->getInputImage() != nullptr ? header->getInputImage() : frame.getContent();
  // The area is computed in 64 bits because a size such as 65536 x 65536 does not fit in 32. A
  // size of 0 x 1080 has area 0 and is replaced by the input's size.
  IntVector2D size = header->getOutputSize();
  // A header without a requested size gets the input's, rather than an empty image.
  if (static_cast<int64_t>(size.x) * size.y <= 0) size = input->size();
  return input->create(size);
}

Frame OutputStage::apply(Frame frame) {
  FrameHeader* header = frame.getHeader();
  if (header == nullptr) Debug::error("OutputStage: a frame without header has no output image");
  // Has to come before source and destination, which may read the header's output image.
  ensureOutputImage(frame);
  Ref<Image> src = source(frame);
  Ref<Image> dst = destination(frame);
  Debug::errorIf(src.get() == dst.get(), "Output buffer cannot be same as input buffer");
  if (flipsOutput()) {
    // The task draws unmirrored into a separate image, and a second draw mirrors that into the
    // destination. The flip thus stays out of the render task, at the cost of one more image and
    // one more pass per frame.
    Ref<Image> rendered = intermediate(*dst);
    header->runRenderTask(src.get(), rendered.get());
    DrawState::create(dst.get()).setInputImage(rendered.get()).setFlipX(flipX_).setFlipY(flipY_).draw();
  } else {
    header->runRenderTask(src.get(), dst.get());
  }
  Frame result = frame;
  result.setContent(adoptContent(std::move(dst)));
  return result;
}

Ref<Image> OutputStage::intermediate(Image& destination) { return destination.create(destination.size()); }

Ref<Image> CpuOutputStage::source(const Frame& frame) {
  Image* content = frame.getContent();
  // The host renders in place: the task must not read what it is overwriting.
  if (frame.getHeader()->getOutputImage() == content) return content->copy();
  return Ref<Image>::share(content);
}

Ref<Image> CpuOutputStage::destination(const Frame& frame) {
  return Ref<Image>::share(frame.getHeader()->getOutputImage());
}

Ref<Image> OpenGLOutputStage::source(const Frame& frame) {
  Image* content = frame.getContent();
  // Only raster content needs the graph's context; anything else is shared as it is, so the stage
  // can then run without one.
  if (dynamic_cast<RasterImage*>(content) == nullptr) return Ref<Image>::share(content);
  ImageContext* context = graph_ == nullptr ? nullptr : graph_->getContext();
  if (context == nullptr) Debug::error("OpenGLOutputStage: the graph has no image context to upload to");
  return context->createImage(content);
}

Ref<Image> OpenGLOutputStage::destination(const Frame& frame) {
  const FloatVector2D size = frame.getOutputSize();
  // Truncated; a size that is no number or out of range saturates rather than being UB.
  return frame.getContent()->create(IntVector2D{saturateToInt32(size.x), saturateToInt32(size.y)});
}

ImageContext& YuvOptimizedOutputStage::context() const {
  ImageContext* context = graph_ == nullptr ? nullptr : graph_->getContext();
  if (context == nullptr) Debug::error("YuvOptimizedOutputStage: the graph has no image context");
  return *context;
}

Ref<Image> YuvOptimizedOutputStage::source(const Frame& frame) {
  Image* content = frame.getContent();
  FrameHeader* header = frame.getHeader();
  // Compares the header's two images rather than the content, which may be a GPU view of the
  // host's buffer and so a different object over the same memory.
  const bool inPlace = header->getInputImage() == header->getOutputImage();
  // Content that is not an EGLYuv is shared without a copy, even when the output is flipped or
  // rendered in place.
  if ((inPlace || flipsOutput()) && dynamic_cast<EGLYuv*>(content) != nullptr) {
    Ref<Image> copy = context().createYuv420Semiplanar(content->size());
    DrawState::create(copy.get()).setInputImage(content).draw();
    return copy;
  }
  return Ref<Image>::share(content);
}

Ref<Image> YuvOptimizedOutputStage::destination(const Frame& frame) {
  return context().createImage(frame.getHeader()->getOutputImage());
}

Frame YuvOptimizedOutputStage::apply(Frame frame) {
  Frame drawn = OutputStage::apply(std::move(frame));
  // The context views only the host's graphic buffers in place; for any other output
  // image the destination was a GPU copy, which the host sees only once it is read back
  // into its memory.
  auto* raster = dynamic_cast<RasterImage*>(drawn.getHeader()->getOutputImage());
  auto* rendered = dynamic_cast<GpuImage*>(drawn.getContent());
  // Three cases need no read-back: the output image is not a raster, the content is not a GPU
  // image, or the content is an EGLYuv and so already a view of the host's buffer.
  if (raster == nullptr || rendered == nullptr || dynamic_cast<EGLYuv*>(rendered) != nullptr) return drawn;
  std::unique_ptr<Promise> readBack = rendered->toRasterInto(raster);
  if (readBack != nullptr) readBack->wait();
  // The content becomes the host's raster itself, so nodes behind this one, such as the listener
  // filter, get the image the host owns and not the GPU copy.
  drawn.setContent(adoptContent(Ref<Image>::share(raster)));
  return drawn;
}

Ref<Image> YuvOptimizedOutputStage::intermediate(Image& destination) {
  return context().createYuv420Semiplanar(destination.size());
}

std::unique_ptr<NotifyListenersFilter> NotifyListenersFilter::create(const Settings& settings) {
  if (settings.getRenderOutputImage() == 0) return nullptr;
  return std::make_unique<NotifyListenersFilter>();
}

Frame NotifyListenersFilter::apply(Frame frame) {
  // A frame without a header has no listeners to tell and passes through; the frame is returned
  // unchanged either way.
  if (FrameHeader* header = frame.getHeader()) header->notifyFrameListeners(frame.getContent());
  return frame;
}

}  // namespace stelmar
