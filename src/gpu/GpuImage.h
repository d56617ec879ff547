#pragma once

#include <cstdint>
#include <memory>

#include "base/Promise.h"
#include "draw/ImageContext.h"
#include "draw/RasterImage.h"

namespace stelmar {

class GpuImage;
class Map;
class Mesh;
class RasterYuv420Semiplanar;
struct FloatPoint2D;
struct FloatPoint3D;

// The image context of GPU images: it makes the two-plane images out of its own
// one-plane kinds and is the way back to rasters.
class GpuContext : public ImageContext {
 public:
  // A mesh of the context over triangle strips of the vertices. Positions are target
  // pixels from the target's centre, y down, z the depth in front of the viewer; the
  // caller's positions are turned into GL's convention in place.
  virtual std::unique_ptr<Mesh> createMesh(int32_t vertexCount, FloatPoint3D* positions,
                                           int32_t textureCoordinateCount, const FloatPoint2D* textureCoordinates) = 0;
  // A mesh over a (columns + 1) x (rows + 1) grid of vertices, row by row, two
  // triangles a cell; its update takes positions in the same convention as here.
  virtual std::unique_ptr<Mesh> createGridMesh(int32_t columns, int32_t rows, int32_t vertexCount,
                                               FloatPoint3D* positions, int32_t textureCoordinateCount,
                                               const FloatPoint2D* textureCoordinates) = 0;
  // Luma in "texture0" and chroma in "texture1" to RGBA.
  virtual Map* yuvToRgbaMap() = 0;
  // RGBA to (Y, U, V, A), chroma centred on 0.5.
  virtual Map* rgbaToYuvaMap() = 0;
  // RGBA to (U, V, A, A), chroma centred on 0.5.
  virtual Map* rgbaToUvMap() = 0;
  // The pass a draw without its own map uses; none in the base.
  virtual Map* defaultMap() { return nullptr; }

  // A new raster holding the image's pixels.
  virtual Ref<RasterImage> toRaster(GpuImage* image);
  // The image's pixels into the given raster; complete when returned.
  virtual std::unique_ptr<Promise> toRasterInto(GpuImage* image, RasterImage* raster);
  // The base raises "toRasterAsync unimplemented".
  virtual std::unique_ptr<Future<Ref<RasterImage>>> toRasterAsync(GpuImage* image);

  Ref<Image> createYuv420Semiplanar(IntVector2D size) override;
  // Both planes must be GPU images.
  Ref<Image> createYuv420SemiplanarFromPlanes(Image* luma, Image* chroma) override;
  // The image must be a RasterYuv420Semiplanar; each plane goes through createImage.
  Ref<Image> createYuv420SemiplanarFrom(Image* image) override;

 protected:
  GpuContext() = default;
};

// An image whose pixels live on the GPU of its context. It is used only on the thread
// of that context, and the context must outlive it.
class GpuImage : public Image {
 public:
  // A new image of the same kind and the given size with this one drawn into it.
  Ref<Image> resizeTo(IntVector2D size) override;
  Ref<Image> copy() override;
  // Raises: GPU images are not compared.
  float distance(Image* other, IntBox2D box) override;

  // Replaces the pixels from a raster of the matching kind; a raster of another kind
  // changes nothing.
  virtual void upload(RasterImage* raster) = 0;
  virtual Ref<RasterImage> toRasterDefault() = 0;
  virtual void toRasterDefault(RasterImage* raster) = 0;
  virtual bool interpolation() const { return interpolation_; }
  virtual void setInterpolation(bool value) { interpolation_ = value; }

  // A new raster read back from the GPU, on the context's thread.
  Ref<RasterImage> toRaster() override;
  std::unique_ptr<Promise> toRasterInto(RasterImage* raster);
  std::unique_ptr<Future<Ref<RasterImage>>> toRasterAsync();

  GpuContext* context() const { return context_; }

 protected:
  GpuImage(GpuContext* context, int32_t width, int32_t height) : Image(width, height), context_(context) {}

 private:
  GpuContext* context_;
  bool interpolation_ = false;
};

// A luma plane and a chroma plane of half the size (rounded down) in each direction.
// Holds one reference of each plane, so the planes recycle on their own.
class GpuYuv420Semiplanar final : public GpuImage {
 public:
  // Planes from the context's monochrome and UV creators.
  static Ref<GpuYuv420Semiplanar> create(GpuContext* context, IntVector2D size);
  // The image takes the luma's size.
  static Ref<GpuYuv420Semiplanar> fromPlanes(GpuContext* context, Ref<GpuImage> luma, Ref<GpuImage> chroma);
  static Ref<GpuYuv420Semiplanar> fromRaster(GpuContext* context, RasterYuv420Semiplanar& raster);

  GpuImage* luma() const { return luma_.get(); }
  GpuImage* chroma() const { return chroma_.get(); }

  Ref<Image> create(IntVector2D size) override;
  // Luma (Y, 0, 0, 255) and chroma (U, V, 0, 255) of the colour.
  void fill(ColorRgba color) override;
  // The luma plane with the pen, the chroma plane at half the coordinates with a pen
  // of about half the width.
  void drawLines(const VectorList<FloatPoint2D>& points, const Pen& pen) override;
  // Into the luma plane only.
  void drawPoints(const VectorList<FloatPoint2D>& points, const Pen& pen) override;
  // Plane by plane: the chroma plane with the viewport halved. A two-plane input gives
  // each plane its own plane; a YUV raster input is uploaded once and drawn the same way.
  void draw(const DrawState& state) override;
  // New images of the context's RGB and RGBA kinds converted from the two planes.
  Ref<Image> toRgb();
  Ref<Image> toRgba();

  // A RasterYuv420Semiplanar: the planes go into its planes. Other kinds change nothing.
  void upload(RasterImage* raster) override;
  // A RasterYuv420Semiplanar of the image's size, both planes on one stride.
  Ref<RasterImage> toRasterDefault() override;
  // The raster must be a RasterYuv420Semiplanar.
  void toRasterDefault(RasterImage* raster) override;
  bool interpolation() const override { return luma_->interpolation(); }
  void setInterpolation(bool value) override;

 private:
  GpuYuv420Semiplanar(GpuContext* context, Ref<GpuImage> luma, Ref<GpuImage> chroma);

  Ref<GpuImage> luma_;
  Ref<GpuImage> chroma_;
};

}  // namespace stelmar
