#pragma once

#include <string_view>

#include "draw/Pen.h"
#include "geometry/Box2D.h"
#include "geometry/Point2D.h"
#include "geometry/FloatTransform2D.h"
#include "geometry/FloatTransform3D.h"

namespace stelmar {

class Image;
class Map;
class Mesh;

// The value that describes one image-to-image draw. Built from the defaults by builders
// that each return a changed copy, handed to the target's draw. The image, map and mesh
// fields are plain references: the state never changes a reference count, so the caller
// keeps them alive while the state is used.
//
// CPU rasters honour inputImage, source, viewport, transform, interpolate and the flips;
// the GPU images every field but origin.
class DrawState {
 public:
  DrawState() = default;

  static DrawState init() { return DrawState(); }
  static DrawState create(Image* target) { return DrawState().setTarget(target); }

  // Calls the target's draw with this state.
  void draw() const;
  // The text at the local origin, the input image as font atlas, blend mode White.
  void write(std::string_view text) const;

  DrawState setTarget(Image* image) const { return with([&](DrawState& s) { s.target_ = image; }); }
  DrawState setInputImage(Image* image) const { return with([&](DrawState& s) { s.inputImage_ = image; }); }
  DrawState setOrigin(FloatPoint2D origin) const { return with([&](DrawState& s) { s.origin_ = origin; }); }
  DrawState setMap(Map* map) const { return with([&](DrawState& s) { s.map_ = map; }); }
  DrawState setMesh(Mesh* mesh) const { return with([&](DrawState& s) { s.mesh_ = mesh; }); }
  DrawState setBlendMode(BlendMode mode) const { return with([&](DrawState& s) { s.blendMode_ = mode; }); }
  DrawState setInterpolate(bool value) const { return with([&](DrawState& s) { s.interpolate_ = value; }); }
  DrawState setFlipX(bool value) const { return with([&](DrawState& s) { s.flipX_ = value; }); }
  DrawState setFlipY(bool value) const { return with([&](DrawState& s) { s.flipY_ = value; }); }
  DrawState setTransform(const FloatTransform3D& transform) const {
    return with([&](DrawState& s) { s.transform_ = transform; });
  }
  // A transform in pixels of an image of the given size, stored normalised.
  DrawState setPixelTransform(const FloatTransform3D& transform, IntVector2D size) const;
  DrawState setPixelTransform(const FloatTransform3D& transform, FloatVector2D size) const;
  // A transform in the target's pixels.
  DrawState setReferenceTransform(const FloatTransform3D& transform) const;
  DrawState setViewport(IntBox2D viewport) const { return with([&](DrawState& s) { s.viewport_ = viewport; }); }
  DrawState setDestination(FloatBox2D box) const { return with([&](DrawState& s) { s.destination_ = box; }); }
  DrawState setDestinationBox(FloatBox2D box, FloatVector2D size) const;
  DrawState setDestinationBox(IntBox2D box, IntVector2D size) const;
  DrawState setLocalDestination(IntBox2D box) const;
  DrawState setSource(FloatBox2D box) const { return with([&](DrawState& s) { s.source_ = box; }); }
  DrawState setSourceBox(FloatBox2D box, FloatVector2D size) const;
  DrawState setSourceBox(IntBox2D box, IntVector2D size) const;
  DrawState setFocalLength(float value) const { return with([&](DrawState& s) { s.focalLength_ = value; }); }
  DrawState setFocalLengthPixels(float pixels, IntVector2D size) const;
  DrawState setFocalLengthPixels(float pixels, float width) const;
  DrawState setClipPlanes(float nearPlane, float farPlane) const {
    return with([&](DrawState& s) {
      s.nearPlane_ = nearPlane;
      s.farPlane_ = farPlane;
    });
  }
  DrawState setTextureTransform(const FloatTransform2D& transform) const {
    return with([&](DrawState& s) { s.textureTransform_ = transform; });
  }
  DrawState setPixelTextureTransform(const FloatTransform2D& transform, IntVector2D size) const;
  DrawState setPixelTextureTransform(const FloatTransform2D& transform, FloatVector2D size) const;

  Image* target() const { return target_; }
  Image* inputImage() const { return inputImage_; }
  FloatPoint2D origin() const { return origin_; }
  Map* map() const { return map_; }
  Mesh* mesh() const { return mesh_; }
  BlendMode blendMode() const { return blendMode_; }
  bool interpolate() const { return interpolate_; }
  bool flipX() const { return flipX_; }
  bool flipY() const { return flipY_; }
  const FloatTransform3D& transform() const { return transform_; }
  IntBox2D viewport() const { return viewport_; }
  FloatBox2D destination() const { return destination_; }
  FloatBox2D source() const { return source_; }
  float focalLength() const { return focalLength_; }
  const FloatTransform2D& textureTransform() const { return textureTransform_; }
  float nearPlane() const { return nearPlane_; }
  float farPlane() const { return farPlane_; }

  // The viewport, or the whole target when the viewport has zero area.
  IntBox2D getLocalViewport() const;
  // The source box in pixels of the input image.
  FloatBox2D getLocalSource() const;
  // The origin in target pixels from the left-top corner.
  FloatPoint2D getLocalOrigin() const;

 private:
  template <typename F>
  DrawState with(F change) const {
    DrawState copy = *this;
    change(copy);
    return copy;
  }

  Image* target_ = nullptr;
  Image* inputImage_ = nullptr;
  FloatPoint2D origin_{0.0f, 0.0f};
  Map* map_ = nullptr;
  Mesh* mesh_ = nullptr;
  BlendMode blendMode_ = BlendMode::None;
  bool interpolate_ = true;
  bool flipX_ = false;
  bool flipY_ = false;
  FloatTransform3D transform_ = FloatTransform3D::identity();
  IntBox2D viewport_{};
  FloatBox2D destination_ = FloatBox2D::createFromValues(0.0f, 0.0f, 1.0f, 1.0f);
  FloatBox2D source_ = FloatBox2D::createFromValues(0.0f, 0.0f, 1.0f, 1.0f);
  float focalLength_ = 0.0f;
  FloatTransform2D textureTransform_ = FloatTransform2D::identity();
  float nearPlane_ = 0.01f;
  float farPlane_ = 12500.0f;
};

}  // namespace stelmar
