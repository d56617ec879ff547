#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/VectorList.h"
#include "camera/LensDistortion.h"
#include "camera/TransformSequence.h"
#include "geometry/Box2D.h"
#include "geometry/FloatSimilarityTransform3D.h"
#include "geometry/FloatTransform3D.h"
#include "graph/MetaValue.h"

namespace stelmar {

// The geometric model of one frame: where each point of the captured image goes. A
// global similarity (rotation, translation, uniform scaling), two rolling-shutter
// sequences that vary the transform from the top row to the bottom row (camera
// rotation and lens translation), and the frame's lens. Points are measured from the
// image centre in the units of the rows' image size; every mapping also takes the
// focal depth f, which places (x, y) at (x, y, f) and divides points into the lens's
// normalised units.
//
// The warp owns both sequences (always present) and never the lens. It lives in the
// frames' meta tables, hence the MetaValue base.
class CameraWarp : public MetaValue {
 public:
  // The identity: no rotation, translation or zoom, identity rows, no lens.
  CameraWarp();
  ~CameraWarp() override = default;

  static std::unique_ptr<CameraWarp> fromSimilarity(FloatVector3D translation, Quaternion rotation, float scaling);
  // The similarity from its eight floats, with identity rows and no lens.
  static std::unique_ptr<CameraWarp> fromValues(float rotationW, float rotationX, float rotationY, float rotationZ,
                                                float translationX, float translationY, float translationZ,
                                                float scaling);
  // Adopts both sequences; a missing sequence is refused.
  static std::unique_ptr<CameraWarp> create(float rotationW, float rotationX, float rotationY, float rotationZ,
                                            float translationX, float translationY, float translationZ,
                                            float scaling, std::unique_ptr<TransformSequence> rotationRows,
                                            std::unique_ptr<TransformSequence> translationRows,
                                            LensCorrection lensCorrection);
  // Copies of both sequences; the lens is shared.
  static std::unique_ptr<CameraWarp> clone(const CameraWarp& warp);
  // The inverse similarity and the inverse of each sequence in its own role; no lens.
  static std::unique_ptr<CameraWarp> inverse(const CameraWarp& warp);

  virtual const TransformSequence& getRotationRows() const { return *rotationRows_; }
  // Releases the sequence held before; a missing sequence is refused.
  virtual void setRotationRows(std::unique_ptr<TransformSequence> rows);
  virtual const TransformSequence& getTranslationRows() const { return *translationRows_; }
  virtual void setTranslationRows(std::unique_ptr<TransformSequence> rows);
  virtual LensCorrection getLensCorrection() const { return lensCorrection_; }
  virtual void setLensCorrection(LensCorrection correction) { lensCorrection_ = correction; }
  virtual FloatVector3D getTranslation() const { return translation_; }
  virtual void setTranslation(FloatVector3D translation) { translation_ = translation; }
  virtual Quaternion getRotation() const { return rotation_; }
  virtual void setRotation(Quaternion rotation) { rotation_ = rotation; }
  virtual float getScaling() const { return scaling_; }
  virtual void setScaling(float scaling) { scaling_ = scaling; }
  // The matrix of the similarity part.
  virtual FloatTransform3D toFloatTransform3D() const;

  FloatSimilarityTransform3D getSimilarity() const { return {rotation_, translation_, scaling_}; }

  // Rotation rows then translation rows; the caller owns the result.
  std::unique_ptr<TransformSequence> composedRows() const;
  // Inverse translation rows then inverse rotation rows.
  std::unique_ptr<TransformSequence> inverseComposedRows() const;

  FloatPoint2D mapPoint(FloatPoint2D point, float depth) const;
  std::vector<FloatPoint2D> mapPoints(std::span<const FloatPoint2D> points, float depth) const;
  // The same into out[0, points.size()), which may be points itself; a smaller out is
  // refused.
  void mapPoints(std::span<const FloatPoint2D> points, float depth, std::span<FloatPoint2D> out) const;
  // The mapped left-top, left-bottom, right-bottom and right-top corners.
  VectorList<FloatPoint2D> mapBoxCorners(FloatBox2D box, float depth) const;
  // The points mapped the opposite way, one pass each (not an exact inverse where the
  // rows or the lens vary across the image).
  std::vector<FloatPoint2D> inverseMapPoints(std::span<const FloatPoint2D> points, float depth) const;
  // What inverseMapPoints makes once per call (the inverse rows and similarity), kept
  // for mapping points in several goes or on several threads at once: map gives each
  // point the bits inverseMapPoints gives it. The warp must outlive the mapping, and its
  // rows stay those the mapping was made with; a change of its similarity counts from
  // updateSimilarity on.
  class InverseMapping {
   public:
    FloatPoint2D map(FloatPoint2D point, float depth) const {
      return warp_->inverseMapThrough(point, depth, *rows_, matrix_);
    }
    // Takes up the warp's similarity as it is now; the rows stay those it was made with,
    // and the lens is always read from the warp. For a caller that tries many rotations
    // on one set of rows.
    void updateSimilarity() { matrix_ = FloatTransform3D::inverse(warp_->toFloatTransform3D()); }

   private:
    friend class CameraWarp;
    explicit InverseMapping(const CameraWarp& warp);
    const CameraWarp* warp_;
    std::unique_ptr<TransformSequence> rows_;
    FloatTransform3D matrix_;
  };
  InverseMapping inverseMapping() const { return InverseMapping(*this); }
  // One inverse pass, or with refine up to 10 passes that correct the estimate by the
  // forward mapping's miss until it lands within 0.001 of the point.
  FloatPoint2D inverseMapPoint(FloatPoint2D point, float depth, bool refine) const;

  // The similarity as text, 6 decimals.
  std::string toString() const;

 private:
  // What mapping a point takes from its row: the rows' matrix there and, with a lens,
  // the distortion centre that row's lens shift gives.
  struct RowMapping {
    FloatTransform3D matrix;
    FloatPoint2D centre;
  };
  RowMapping rowMapping(float row, float depth, const TransformSequence& rows) const;
  FloatPoint2D mapThrough(FloatPoint2D point, float depth, const TransformSequence& rows,
                          const FloatTransform3D& matrix) const;
  FloatPoint2D mapThroughRow(FloatPoint2D point, float depth, const RowMapping& row,
                             const FloatTransform3D& matrix) const;
  FloatPoint2D inverseMapThrough(FloatPoint2D point, float depth, const TransformSequence& inverseRows,
                                 const FloatTransform3D& inverseMatrix) const;

  Quaternion rotation_ = Quaternion::identity();
  FloatVector3D translation_ = FloatVector3D::zero();
  float scaling_ = 1.0f;
  std::unique_ptr<TransformSequence> rotationRows_;
  std::unique_ptr<TransformSequence> translationRows_;
  LensCorrection lensCorrection_ = LensCorrection::none();
};

// The centred crop, in normalised units of a w1 x h1 frame, with the aspect ratio of
// w2 x h2. Sizes with no aspect ratio (a side of 0 or less) keep the full box.
FloatBox2D aspectRatioCropBox(int32_t w1, int32_t h1, int32_t w2, int32_t h2);
FloatBox2D aspectRatioCropBox(IntVector2D size, IntVector2D targetSize);
// The same crop of a pixel box, each value truncated toward zero.
IntBox2D aspectRatioCropIntBox(IntBox2D box, int32_t w2, int32_t h2);

// A new identity camera model: the default of the frames' camera-model meta slots.
MetaValue* newIdentityCameraWarp();

}  // namespace stelmar
