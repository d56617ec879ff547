/*
 * Swaps a frame's content between main memory and the GPU, always on a copy of the frame. The
 * nodes tell image kinds apart with dynamic_cast, so null content matches no kind and takes the
 * same branch as a foreign image. Uploading needs the graph's image context, while both read-backs
 * work from the GPU image itself.
 */
#include "pipeline/GpuAdapters.h"

#include <string>

#include "base/Debug.h"
#include "base/Format.h"
#include "base/Promise.h"
#include "draw/ImageContext.h"
#include "draw/RasterImage.h"
#include "gpu/GpuImage.h"
#include "graph/FrameHeader.h"
#include "graph/Graph.h"

namespace stelmar {
namespace {

std::string kindOf(Image* image) { return image == nullptr ? "none" : image->className(); }

}  // namespace

Frame ToGpu::apply(Frame frame) {
  Image* content = frame.getContent();
  if (dynamic_cast<GpuImage*>(content) != nullptr) return frame;
  if (dynamic_cast<RasterImage*>(content) == nullptr) Debug::error("Invalid input format in ToGpu!");
  // Looked up only once an upload is needed, so GPU content passes even when the node has no graph
  // or the graph has no context.
  ImageContext* context = graph_ == nullptr ? nullptr : graph_->getContext();
  if (context == nullptr) Debug::error("ToGpu: the graph has no image context to upload to");
  Frame result = frame;
  result.setContent(adoptContent(context->createImage(content)));
  return result;
}

Frame ToRasterOutput::apply(Frame frame) {
  Image* content = frame.getContent();
  FrameHeader* header = frame.getHeader();
  Image* output = header == nullptr ? nullptr : header->getOutputImage();
  auto* gpu = dynamic_cast<GpuImage*>(content);
  auto* raster = dynamic_cast<RasterImage*>(output);
  if (gpu == nullptr || raster == nullptr) {
    Debug::error(format("Invalid input/output image in ToRasterOutput! input=%s output=%s", kindOf(content).c_str(),
                        kindOf(output).c_str()));
  }
  // Waits for the read-back to finish, because the raster becomes the content right after and
  // later nodes may read its pixels at once.
  gpu->toRasterInto(raster)->wait();
  Frame result = frame;
  result.setContent(adoptContent(Ref<Image>::share(raster)));
  return result;
}

Frame ToRaster::apply(Frame frame) {
  auto* gpu = dynamic_cast<GpuImage*>(frame.getContent());
  // Raster content is already what this node makes.
  if (gpu == nullptr) return frame;
  Frame result = frame;
  result.setContent(adoptContent(gpu->toRaster()));
  return result;
}

}  // namespace stelmar
