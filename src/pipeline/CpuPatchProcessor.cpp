#include "pipeline/CpuPatchProcessor.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Debug.h"
#include "base/Format.h"
#include "draw/RasterMonochrome.h"
#include "draw/RasterUv.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "pipeline/PatchKernels.h"

namespace stelmar {
namespace {

// A grid point in 16.16 at plane scale. Points come from a camera model and may be far
// outside the image or not numbers: they are held inside the 32-bit range first (the
// kernels clamp them into the plane anyway), and NaN counts as 0.
int32_t toFixed(float value, int32_t planeScale) {
  const float scaled = value * 65536.0f;
  int32_t fixed = 0;
  if (scaled >= 2147483520.0f) {
    fixed = 2147483520;
  } else if (scaled <= -2147483648.0f) {
    fixed = -2147483647 - 1;
  } else if (scaled == scaled) {
    fixed = static_cast<int32_t>(scaled);
  }
  return fixed / planeScale;
}

IntPoint2D toFixed(FloatPoint2D p, int32_t planeScale) {
  return IntPoint2D{toFixed(p.x, planeScale), toFixed(p.y, planeScale)};
}

std::string typeName(const Image* image) { return image == nullptr ? std::string("null") : image->className(); }

[[noreturn]] void invalidFormat(const Image* image) {
  Debug::error(format("Invalid format in applyGrid: %s", typeName(image).c_str()));
}

void checkPlane(const RasterPacked& plane) {
  if (plane.width() > kPatchPlaneLimit || plane.height() > kPatchPlaneLimit) {
    Debug::error(format("CpuPatchProcessor: a %d x %d %s is larger than the patch kernels address", plane.width(),
                        plane.height(), plane.className().c_str()));
  }
}

// Patch bounds at plane scale. The last patch of a row or column reaches the plane's
// far edge rounded up, so the chroma column or row of an odd-sized output is drawn too.
int32_t scaledBound(const std::vector<int32_t>& bounds, size_t index, int32_t planeScale) {
  const int32_t bound = bounds[index];
  return index + 1 == bounds.size() ? (bound + planeScale - 1) / planeScale : bound / planeScale;
}

}  // namespace

// The thread that asks for a frame draws too (forEach), so the pool holds one worker
// fewer than the threads that draw: a count of 1 draws on the caller alone.
CpuPatchProcessor::CpuPatchProcessor(int32_t threadCount)
    : pool_(ThreadPool::create(std::max<int32_t>(1, threadCount) - 1)) {}

CpuPatchProcessor::~CpuPatchProcessor() = default;

void CpuPatchProcessor::process(Image* source, Image* destination, const PatchGrid& grid) {
  if (auto* mono = dynamic_cast<RasterMonochrome*>(source)) {
    auto* target = dynamic_cast<RasterMonochrome*>(destination);
    if (target == nullptr) invalidFormat(destination);
    checkPlane(*mono);
    applyGrids({Plane{mono, target, 1}}, grid);
    return;
  }
  if (auto* yuv = dynamic_cast<RasterYuv420Semiplanar*>(source)) {
    auto* target = dynamic_cast<RasterYuv420Semiplanar*>(destination);
    if (target == nullptr) invalidFormat(destination);
    checkPlane(*yuv->luma());
    applyGrids({Plane{yuv->luma().get(), target->luma().get(), 1}, Plane{yuv->chroma().get(), target->chroma().get(), 2}},
               grid);
    return;
  }
  invalidFormat(source);
}

void CpuPatchProcessor::applyGrid(const RasterPacked& source, RasterPacked& destination, const PatchGrid& grid,
                                  int32_t planeScale) {
  applyGrids({Plane{&source, &destination, planeScale}}, grid);
}

void CpuPatchProcessor::applyGrids(std::initializer_list<Plane> planes, const PatchGrid& grid) {
  // A grid has few patch rows (32 in render mode 4), which a pool's threads do not
  // share evenly, and a plane's rows alone leave the pool idle while the slowest ends:
  // each row is cut into runs of patches, about four jobs per thread over all planes,
  // and the planes' jobs share one wait. Patches never overlap, so the order of the
  // jobs does not change a byte.
  const int32_t patchRows = grid.rows() - 1;
  const int32_t patchColumns = grid.columns() - 1;
  if (patchRows < 1 || patchColumns < 1) return;
  const int64_t wanted = int64_t{4} * threadCount();
  const int64_t perRow =
      std::clamp<int64_t>((wanted + patchRows * static_cast<int64_t>(planes.size()) - 1) /
                              (patchRows * static_cast<int64_t>(planes.size())),
                          1, patchColumns);
  const auto runLength = static_cast<int32_t>((patchColumns + perRow - 1) / perRow);
  const auto runsPerRow = static_cast<int32_t>((patchColumns + runLength - 1) / runLength);
  const int32_t jobsPerPlane = patchRows * runsPerRow;
  const Plane* const first = planes.begin();
  // The waiting thread takes jobs too (forEach), and the jobs are only indices into the
  // planes and the grid, which stay the caller's until every job has ended.
  pool_->forEach(jobsPerPlane * static_cast<int32_t>(planes.size()), [first, &grid, jobsPerPlane, runsPerRow, runLength,
                                                                      patchColumns](int32_t job) {
    const Plane& plane = first[job / jobsPerPlane];
    const int32_t row = job % jobsPerPlane / runsPerRow;
    const int32_t begin = job % runsPerRow * runLength;
    processPatches(*plane.source, *plane.destination, grid, row, begin, std::min(begin + runLength, patchColumns),
                   plane.planeScale);
  });
}

void CpuPatchProcessor::processPatchRow(const RasterPacked& source, RasterPacked& destination, const PatchGrid& grid,
                                        int32_t row, int32_t planeScale) {
  processPatches(source, destination, grid, row, 0, grid.columns() - 1, planeScale);
}

void CpuPatchProcessor::processPatches(const RasterPacked& source, RasterPacked& destination, const PatchGrid& grid,
                                       int32_t row, int32_t firstColumn, int32_t endColumn, int32_t planeScale) {
  using Kernel = void (*)(const PatchSource&, const PatchTarget&, IntBox2D, const PatchCorners&);
  Kernel kernel = nullptr;
  if (dynamic_cast<const RasterMonochrome*>(&source) != nullptr &&
      dynamic_cast<const RasterMonochrome*>(&destination) != nullptr) {
    kernel = &patchKernel1;
  } else if (dynamic_cast<const RasterUv*>(&source) != nullptr &&
             dynamic_cast<const RasterUv*>(&destination) != nullptr) {
    kernel = &patchKernel2;
  } else {
    return;
  }
  const PatchSource from{source.data(), source.width(), source.height(), source.stride()};
  const PatchTarget to{destination.data(), destination.width(), destination.height(), destination.stride()};
  const int32_t lastColumn = grid.columns() - 1;
  const int32_t lastRow = grid.rows() - 1;
  const size_t r = static_cast<size_t>(row);
  const int32_t r1 = std::min(row + 1, lastRow);
  const int32_t top = scaledBound(grid.rowBounds(), r, planeScale);
  const int32_t bottom = scaledBound(grid.rowBounds(), r + 1, planeScale);
  for (int32_t column = firstColumn; column < std::min(endColumn, lastColumn); ++column) {
    const size_t c = static_cast<size_t>(column);
    const int32_t c1 = std::min(column + 1, lastColumn);
    const PatchCorners corners{toFixed(grid.point(column, row), planeScale), toFixed(grid.point(c1, row), planeScale),
                               toFixed(grid.point(column, r1), planeScale), toFixed(grid.point(c1, r1), planeScale)};
    const int32_t left = scaledBound(grid.columnBounds(), c, planeScale);
    const int32_t right = scaledBound(grid.columnBounds(), c + 1, planeScale);
    kernel(from, to, IntBox2D::createFromValues(left, top, right - left, bottom - top), corners);
  }
}

void CpuYuvPatchProcessor::process(Image* source, Image*, const PatchGrid&) {
  if (dynamic_cast<RasterYuv420Semiplanar*>(source) == nullptr) {
    Debug::error(format("%s only supports YUV images", typeName(source).c_str()));
  }
}

}  // namespace stelmar
