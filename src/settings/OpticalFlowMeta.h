#pragma once

#include <vector>

#include "geometry/Box2D.h"
#include "geometry/Point2D.h"

namespace stelmar {

// The boxed values of the optical-flow meta entries, for their writers and readers in
// different folders.

// Graph-wide opticalFlowGraphList: features inside these boxes are dropped.
using OpticalFlowBoxList = std::vector<FloatBox2D>;
// debugBoxes: lists of boxes in frame coordinates.
using DebugBoxLists = std::vector<std::vector<FloatBox2D>>;
// debugPolylines: lists of points in frame coordinates (feature tracks).
using DebugPolylines = std::vector<std::vector<FloatPoint2D>>;

}  // namespace stelmar
