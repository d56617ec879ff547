#include "pipeline/WarpNode.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/Debug.h"
#include "camera/CameraWarp.h"
#include "draw/Image.h"
#include "graph/Frame.h"
#include "graph/FrameHeader.h"
#include "graph/Meta.h"
#include "math/Saturate.h"
#include "pipeline/AutoZoomValues.h"
#include "pipeline/GpuImagePatchProcessor.h"
#include "settings/MetaSlots.h"
#include "settings/Settings.h"

namespace stelmar {
namespace {

MetaValue* entryAt(const Frame& frame, int32_t slot) {
  const Meta* meta = frame.getMeta();
  return meta != nullptr && slot < meta->count() ? meta->get(slot) : nullptr;
}

// The flag is a boxed truth value; whichever integer kind boxed it, non-zero is true.
bool readFlag(const MetaValue* entry) {
  if (const auto* box = dynamic_cast<const MetaBox<bool>*>(entry)) return box->value;
  if (const auto* box = dynamic_cast<const MetaBox<uint8_t>*>(entry)) return box->value != 0;
  if (const auto* box = dynamic_cast<const MetaBox<int32_t>*>(entry)) return box->value != 0;
  return false;
}

FloatBox2D centredBox(FloatVector2D size) { return FloatBox2D::createAround(FloatPoint2D::zero(), size); }

}  // namespace

WarpNode::WarpNode(std::unique_ptr<Warper> warper, float cropFactor) : warper_(std::move(warper)), cropFactor_(cropFactor) {
  if (warper_ == nullptr) Debug::error("WarpNode: no warper");
}

std::unique_ptr<WarpNode> WarpNode::create(const Settings& settings) {
  if (settings.getRenderOutputImage() == 0) return nullptr;
  const MeshSize mesh = settings.getMeshSize();
  std::unique_ptr<Warper> warper;
  if (settings.getRenderPlan().imageContext == ImageContextKind::cpu) {
    warper = GridWarper::createCpu(mesh.columns, mesh.rows);
  } else {
    warper = std::make_unique<MeshWarper>(mesh.columns, mesh.rows, std::make_unique<GpuImagePatchProcessor>());
  }
  return std::make_unique<WarpNode>(std::move(warper), settings.getStabilizerSettings().getCropFactor());
}

Frame WarpNode::apply(Frame frame) {
  FrameHeader* header = frame.getHeader();
  if (header == nullptr) return frame;
  // Frames made outside a main graph may carry no camera model; they are shown as
  // captured.
  static const CameraWarp identity;
  const auto* model = dynamic_cast<const CameraWarp*>(entryAt(frame, MetaSlots::lensCameraWarp));
  const CameraWarp& warp = model != nullptr ? *model : identity;

  const FloatVector2D frameSize = frame.getSize();
  const FloatVector2D outputSize = frame.getOutputSize();
  const float zoom = header->getZoom() * cropFactor_;
  const float focalLength = header->getFocalLength();

  FloatBox2D box = centredBox(frameSize * zoom);
  // The auto-zoom box already has the output's shape, fitted into the frame; the frame
  // box has the frame's and is cropped to the output's aspect after the mapping. The
  // aspect crop applies to exactly one of them: applied to both, a target of another
  // aspect got its box narrowed twice (down to nothing for 16 x 96 on 64 x 48).
  const bool useFrameBox = readFlag(entryAt(frame, MetaSlots::autoZoomBoundsFlag));
  if (!useFrameBox) {
    const auto* stored = dynamic_cast<const MetaBox<AutoZoomBounds>*>(entryAt(frame, MetaSlots::autoZoomBounds));
    const AutoZoomBounds bounds = stored != nullptr ? stored->value : AutoZoomBounds::forOutput(outputSize);
    const FloatBox2D crop = AutoZoomBounds::toCropBox(bounds, false);
    const float fit = outputSize.x * outputSize.y > 0.0f
                          ? std::min(frameSize.x / outputSize.x, frameSize.y / outputSize.y)
                          : 1.0f;
    const float k = zoom * fit;
    box = FloatBox2D::createAround(FloatBox2D::center(crop) * k, crop.size * k);
  }

  const std::vector<FloatPoint2D> corners{box.leftTop, FloatBox2D::leftBottom(box), FloatBox2D::rightBottom(box),
                                           FloatBox2D::rightTop(box)};
  const std::vector<FloatPoint2D> mapped = warp.inverseMapPoints(corners, focalLength);
  IntBox2D region = FloatBox2D::toIntBox2D(FloatBox2D::boundingBox(static_cast<int32_t>(mapped.size()), mapped.data()));

  if (useFrameBox) {
    const IntVector2D content = frame.getContent() != nullptr
                                    ? frame.getContent()->size()
                                    : IntVector2D{saturateToInt32(frameSize.x), saturateToInt32(frameSize.y)};
    const FloatBox2D aspect =
        aspectRatioCropBox(content, IntVector2D{saturateToInt32(outputSize.x), saturateToInt32(outputSize.y)});
    const IntVector2D cropSize{saturateToInt32(aspect.size.x * static_cast<float>(region.size.x)),
                               saturateToInt32(aspect.size.y * static_cast<float>(region.size.y))};
    region = IntBox2D::resizeAroundCenter(region, cropSize);
  }
  header->setOutputCropRegion(region);

  header->setRenderTask(warper_->createRenderTask(frameSize, outputSize, focalLength, zoom, warp));
  return frame;
}

}  // namespace stelmar
