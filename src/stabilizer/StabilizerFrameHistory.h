#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <span>

#include "camera/CameraWarp.h"
#include "geometry/FloatSimilarityTransform3DVectorList.h"
#include "graph/Frame.h"

namespace stelmar {

// The frame's absolute orientation; identity (scaling 1) when it has none or when it is
// not a finite number.
FloatSimilarityTransform3D orientationOf(const Frame& frame);

// A frame's sensor rows inverted, as the look-ahead path filter tests rotations
// against them: a camera model with those rows and the identity similarity, and its
// inverse mapping, both made once when the frame enters the history. The filter tries
// many rotations on each frame of its window in every frame; mapping with a rotation
// gives the bits a fresh model with these rows, that rotation and that lens gives.
class InvertedRowsModel {
 public:
  explicit InvertedRowsModel(const CameraWarp& sensor);

  // The points under the rotation q and the lens, as CameraWarp::inverseMapPoints.
  std::vector<FloatPoint2D> inverseMapPoints(std::span<const FloatPoint2D> points, Quaternion q,
                                             LensCorrection lens, float depth);

 private:
  std::unique_ptr<CameraWarp> model_;
  CameraWarp::InverseMapping mapping_;
};

// The window of past and future frames around the one the stabilizer works on: per
// frame its absolute orientation and a copy of its sensor camera model, oldest first.
// With a half window n it holds at most 2n + 1 frames; once full the current frame is
// at index n.
class StabilizerFrameHistory {
 public:
  explicit StabilizerFrameHistory(int32_t halfWindow);
  StabilizerFrameHistory(const StabilizerFrameHistory&) = delete;
  StabilizerFrameHistory& operator=(const StabilizerFrameHistory&) = delete;
  ~StabilizerFrameHistory();

  int32_t halfWindow() const { return halfWindow_; }
  int32_t windowSize() const { return 2 * halfWindow_ + 1; }
  // min(count - 1, n); -1 while empty.
  int32_t centreIndex() const;
  int32_t count() const { return orientations_.count(); }
  bool isEmpty() const { return count() == 0; }

  // Appends the frame's entries, dropping the oldest when the window is full.
  void push(const Frame& frame);
  // Pads the old end with copies of the oldest entry up to the window size.
  void fill();
  void clear();

  const FloatSimilarityTransform3DVectorList& orientations() const { return orientations_; }
  // Indices outside the entries present are clamped to them; the history must not be
  // empty.
  FloatSimilarityTransform3D orientation(int32_t index) const;
  const CameraWarp& sensorWarp(int32_t index) const;
  // That frame's inverted rows. Scratch state of the filter that owns the history,
  // hence mutable through a const history; used on one thread only.
  InvertedRowsModel& invertedRows(int32_t index) const;

 private:
  int32_t clampIndex(int32_t index) const;

  int32_t halfWindow_;
  FloatSimilarityTransform3DVectorList orientations_;
  std::vector<std::unique_ptr<CameraWarp>> sensorWarps_;
  std::vector<std::unique_ptr<InvertedRowsModel>> invertedRows_;  // one per sensor warp
};

}  // namespace stelmar
