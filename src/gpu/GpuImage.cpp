/*
 * Supplies the default behaviour of GPU contexts and images, and a semiplanar YUV image built from
 * two GPU images. Read-back goes from the image to its context, whose default calls the image's
 * toRasterDefault and waits for nothing further. The YUV image holds a luma plane and a smaller
 * chroma plane and passes fills, lines, uploads and read-backs on to them, converting colours and
 * coordinates where a plane needs it.
 */
#include "gpu/GpuImage.h"

#include "base/Debug.h"
#include "base/Format.h"
#include "draw/DrawState.h"
#include "draw/RasterMonochrome.h"
#include "draw/RasterUv.h"
#include "draw/RasterYuv420Semiplanar.h"

namespace stelmar {

namespace {

// Passes the caller's reference on under the GPU type: what release() gives up, adopt() takes
// over. A null image fails the cast too and raises the same error.
Ref<GpuImage> asGpuImage(Ref<Image> image, const char* what) {
  auto* gpu = dynamic_cast<GpuImage*>(image.get());
  if (gpu == nullptr) {
    Debug::error(format("%s is not a GPU image", what));
  }
  return Ref<GpuImage>::adopt(static_cast<GpuImage*>(image.release()));
}

}  // namespace

Ref<RasterImage> GpuContext::toRaster(GpuImage* image) { return image->toRasterDefault(); }

// Synchronous: the raster is filled before the promise is made, so the promise is complete from
// the start.
std::unique_ptr<Promise> GpuContext::toRasterInto(GpuImage* image, RasterImage* raster) {
  image->toRasterDefault(raster);
  return CompletedPromise::create();
}

std::unique_ptr<Future<Ref<RasterImage>>> GpuContext::toRasterAsync(GpuImage*) {
  Debug::error("toRasterAsync unimplemented");
}

Ref<Image> GpuContext::createYuv420Semiplanar(IntVector2D size) { return GpuYuv420Semiplanar::create(this, size); }

// The planes are shared, not copied, so later drawing into either one shows in the YUV image.
Ref<Image> GpuContext::createYuv420SemiplanarFromPlanes(Image* luma, Image* chroma) {
  return GpuYuv420Semiplanar::fromPlanes(this, asGpuImage(Ref<Image>::share(luma), "The luma plane"),
                                         asGpuImage(Ref<Image>::share(chroma), "The chroma plane"));
}

Ref<Image> GpuContext::createYuv420SemiplanarFrom(Image* image) {
  auto* raster = dynamic_cast<RasterYuv420Semiplanar*>(image);
  if (raster == nullptr) {
    Debug::error("createYuv420SemiplanarFrom needs a RasterYuv420Semiplanar");
  }
  return GpuYuv420Semiplanar::fromRaster(this, *raster);
}

// The pixels arrive through a draw into a new image from the virtual-style create(size), so copy()
// is a draw at the same size and not a transfer of bytes.
Ref<Image> GpuImage::resizeTo(IntVector2D size) {
  Ref<Image> resized = create(size);
  DrawState::create(resized.get()).setInputImage(this).draw();
  return resized;
}

Ref<Image> GpuImage::copy() { return resizeTo(size()); }

float GpuImage::distance(Image*, IntBox2D) { Debug::error("Using unimplemented function distance in GpuImage class"); }

// The default context calls back into toRasterDefault, so an override of that method must not call
// toRaster on the same image, or the two would recurse without end.
Ref<RasterImage> GpuImage::toRaster() { return context_->toRaster(this); }

std::unique_ptr<Promise> GpuImage::toRasterInto(RasterImage* raster) { return context_->toRasterInto(this, raster); }

std::unique_ptr<Future<Ref<RasterImage>>> GpuImage::toRasterAsync() { return context_->toRasterAsync(this); }

// The image takes its size from the luma plane, read before the plane is moved into its member.
GpuYuv420Semiplanar::GpuYuv420Semiplanar(GpuContext* context, Ref<GpuImage> luma, Ref<GpuImage> chroma)
    : GpuImage(context, luma->width(), luma->height()), luma_(std::move(luma)), chroma_(std::move(chroma)) {}

Ref<GpuYuv420Semiplanar> GpuYuv420Semiplanar::create(GpuContext* context, IntVector2D size) {
  Ref<GpuImage> luma = asGpuImage(context->createMonochrome(size), "The luma plane");
  // Integer division drops an odd column or row: 5 x 3 asks for a chroma plane of 2 x 1.
  Ref<GpuImage> chroma = asGpuImage(context->createUv(IntVector2D{size.x / 2, size.y / 2}), "The chroma plane");
  return fromPlanes(context, std::move(luma), std::move(chroma));
}

Ref<GpuYuv420Semiplanar> GpuYuv420Semiplanar::fromPlanes(GpuContext* context, Ref<GpuImage> luma,
                                                         Ref<GpuImage> chroma) {
  // Must come before the constructor, which dereferences the luma plane.
  if (!luma || !chroma) {
    Debug::error("GpuYuv420Semiplanar needs two planes");
  }
  return Ref<GpuYuv420Semiplanar>::share(new GpuYuv420Semiplanar(context, std::move(luma), std::move(chroma)));
}

// Unlike create(), this computes no chroma size; each GPU plane is made from the matching raster
// plane.
Ref<GpuYuv420Semiplanar> GpuYuv420Semiplanar::fromRaster(GpuContext* context, RasterYuv420Semiplanar& raster) {
  Ref<GpuImage> luma = asGpuImage(context->createImage(raster.luma().get()), "The luma plane");
  Ref<GpuImage> chroma = asGpuImage(context->createImage(raster.chroma().get()), "The chroma plane");
  return fromPlanes(context, std::move(luma), std::move(chroma));
}

Ref<Image> GpuYuv420Semiplanar::create(IntVector2D size) { return context()->createYuv420Semiplanar(size); }

void GpuYuv420Semiplanar::fill(ColorRgba color) {
  const ColorYuv yuv = color.toColorYuv();
  // Y travels in the red channel, U and V in red and green, which is where the YUV to RGBA shader
  // reads them.
  luma_->fill(ColorRgba(yuv.y, 0, 0, 255));
  chroma_->fill(ColorRgba(yuv.u, yuv.v, 0, 255));
}

void GpuYuv420Semiplanar::drawLines(const VectorList<FloatPoint2D>& points, const Pen& pen) {
  const ColorYuv yuv = pen.color().toColorYuv();
  luma_->drawLines(points, Pen(ColorRgba(yuv.y, 0, 0, 255), pen.width()));
  VectorList<FloatPoint2D> halved;
  for (int32_t i = 0; i < points.count(); ++i) {
    const FloatPoint2D point = points.get(i);
    halved.add(FloatPoint2D{point.x / 2.0f, point.y / 2.0f});
  }
  // A point (10, 6) lands at (5, 3). The added half keeps thin lines visible in the smaller plane:
  // width 1 stays 1, and width 4 becomes 2.5.
  chroma_->drawLines(halved, Pen(ColorRgba(yuv.u, yuv.v, 0, 255), 0.5f * pen.width() + 0.5f));
}

void GpuYuv420Semiplanar::drawPoints(const VectorList<FloatPoint2D>& points, const Pen& pen) {
  luma_->drawPoints(points, pen);
}

void GpuYuv420Semiplanar::upload(RasterImage* raster) {
  auto* yuv = dynamic_cast<RasterYuv420Semiplanar*>(raster);
  // A null raster or one of another kind leaves both planes as they are, without an error.
  if (yuv == nullptr) return;
  luma_->upload(yuv->luma().get());
  chroma_->upload(yuv->chroma().get());
}

Ref<RasterImage> GpuYuv420Semiplanar::toRasterDefault() {
  // One stride for both planes that holds a raster chroma row (one pair more than the
  // GPU plane for odd sizes, filled from its edge) and packs whole RGBA pixels.
  const int64_t chromaRow = 2 * ((int64_t{width()} + 1) / 2);
  // Width 5 gives a chroma row of 6 bytes and a stride of 8; width 8 gives 8 for both. The 64-bit
  // sum keeps width + 1 from overflowing.
  const auto stride = static_cast<int32_t>((chromaRow + 3) / 4 * 4);
  Ref<RasterYuv420Semiplanar> raster = RasterYuv420Semiplanar::createWithStride(width(), height(), stride);
  toRasterDefault(raster.get());
  return raster;
}

void GpuYuv420Semiplanar::toRasterDefault(RasterImage* raster) {
  auto* yuv = dynamic_cast<RasterYuv420Semiplanar*>(raster);
  if (yuv == nullptr) {
    Debug::error("GpuYuv420Semiplanar reads back into a RasterYuv420Semiplanar only");
  }
  // Each wait ends before the next step, so both planes are in the raster on return, as the
  // completed promise of GpuContext::toRasterInto requires.
  luma_->toRasterInto(yuv->luma().get())->wait();
  chroma_->toRasterInto(yuv->chroma().get())->wait();
}

void GpuYuv420Semiplanar::setInterpolation(bool value) {
  // Set on both planes, or brightness and colour would be filtered differently when they are
  // sampled together.
  luma_->setInterpolation(value);
  chroma_->setInterpolation(value);
}

}  // namespace stelmar
