#include "pipeline/PatchKernels.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <vector>

#include "base/CpuFeatures.h"
#include "pipeline/PatchKernelRows.h"

namespace stelmar {
namespace {

constexpr int32_t kOne = 65536;
constexpr int32_t kHalf = 32768;

// The walk over one patch that both kernel kinds share: clamped corners, the edges'
// start values and per-row steps, and the byte offsets of a sample's right and lower
// neighbours (0 on a plane one pixel wide or high, so no read leaves the plane).
struct PatchWalk {
  int32_t width = 0;
  int32_t height = 0;
  IntPoint2D left;
  IntPoint2D right;
  IntPoint2D leftStep;
  IntPoint2D rightStep;
  ptrdiff_t nextColumn = 0;
  ptrdiff_t nextRow = 0;
};

// The upper bound keeps x + 1 inside the plane; computed in 64 bits because a corner
// may sit at the far end of the 32-bit range.
int32_t clampCorner(int32_t value, int32_t size) {
  const int64_t upper = std::max<int64_t>(0, static_cast<int64_t>(size) * kOne - kOne - 1);
  return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(value) - kHalf, 0, upper));
}

IntPoint2D clampCorner(IntPoint2D p, const PatchSource& source) {
  return IntPoint2D{clampCorner(p.x, source.width), clampCorner(p.y, source.height)};
}

IntPoint2D divided(IntPoint2D p, int32_t divisor) { return IntPoint2D{p.x / divisor, p.y / divisor}; }
IntPoint2D sum(IntPoint2D a, IntPoint2D b) { return IntPoint2D{a.x + b.x, a.y + b.y}; }
IntPoint2D difference(IntPoint2D a, IntPoint2D b) { return IntPoint2D{a.x - b.x, a.y - b.y}; }

bool startWalk(const PatchSource& source, IntBox2D box, const PatchCorners& corners, int32_t channels,
               PatchWalk* walk) {
  // A patch without area would divide by zero in its steps; it has no pixel to draw.
  if (box.size.x <= 0 || box.size.y <= 0) return false;
  if (source.data == nullptr || source.width < 1 || source.height < 1 || source.width > kPatchPlaneLimit ||
      source.height > kPatchPlaneLimit) {
    return false;
  }
  const IntPoint2D p00 = clampCorner(corners.p00, source);
  const IntPoint2D p10 = clampCorner(corners.p10, source);
  const IntPoint2D p01 = clampCorner(corners.p01, source);
  const IntPoint2D p11 = clampCorner(corners.p11, source);
  walk->width = box.size.x;
  walk->height = box.size.y;
  walk->leftStep = divided(difference(p01, p00), box.size.y);
  walk->rightStep = divided(difference(p11, p10), box.size.y);
  walk->left = sum(p00, divided(walk->leftStep, 2));
  walk->right = sum(p10, divided(walk->rightStep, 2));
  walk->nextColumn = source.width > 1 ? channels : 0;
  walk->nextRow = source.height > 1 ? source.stride : 0;
  return true;
}

void advanceRow(PatchWalk& walk) {
  walk.left = sum(walk.left, walk.leftStep);
  walk.right = sum(walk.right, walk.rightStep);
}

// The definition of a sample: both row blends, then the column blend, rounded, in 64 bits.
uint8_t blendReference(uint64_t a, uint64_t b, uint64_t c, uint64_t d, uint64_t fx, uint64_t fy) {
  const uint64_t top = (kOne - fx) * a + fx * b;
  const uint64_t bottom = (kOne - fx) * c + fx * d;
  return static_cast<uint8_t>((top * (kOne - fy) + bottom * fy + (uint64_t{1} << 31)) >> 32);
}

void kernelReference(const PatchSource& source, const PatchTarget& target, IntBox2D box,
                     const PatchCorners& corners, int32_t channels) {
  PatchWalk walk;
  if (!startWalk(source, box, corners, channels, &walk)) return;
  for (int32_t y = 0; y < walk.height; ++y) {
    const int64_t ty = static_cast<int64_t>(box.leftTop.y) + y;
    const IntPoint2D step = divided(difference(walk.right, walk.left), walk.width);
    IntPoint2D p = sum(walk.left, divided(step, 2));
    for (int32_t x = 0; x < walk.width; ++x) {
      const int64_t tx = static_cast<int64_t>(box.leftTop.x) + x;
      if (ty >= 0 && ty < target.height && tx >= 0 && tx < target.width) {
        const int32_t xi = p.x / kOne;
        const int32_t yi = p.y / kOne;
        const uint32_t fx = static_cast<uint32_t>(p.x % kOne);
        const uint32_t fy = static_cast<uint32_t>(p.y % kOne);
        const uint8_t* s = source.data + static_cast<ptrdiff_t>(yi) * source.stride +
                           static_cast<ptrdiff_t>(xi) * channels;
        uint8_t* out = target.data + ty * target.stride + tx * channels;
        for (int32_t ch = 0; ch < channels; ++ch) {
          out[ch] = blendReference(s[ch], s[walk.nextColumn + ch], s[walk.nextRow + ch],
                                   s[walk.nextRow + walk.nextColumn + ch], fx, fy);
        }
      }
      p = sum(p, step);
    }
    advanceRow(walk);
  }
}

// The pixels [first, last) of a row of `width` that fall inside [0, limit) when the row
// starts at `origin`.
void clipRow(int64_t origin, int32_t width, int32_t limit, int32_t* first, int32_t* last) {
  *first = static_cast<int32_t>(std::clamp<int64_t>(-origin, 0, width));
  *last = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(limit) - origin, *first, width));
}

patch_rows::RowSource rowSource(const PatchSource& source, const PatchWalk& walk, int32_t channels) {
  patch_rows::RowSource s;
  s.data = source.data;
  s.stride = source.stride;
  s.nextColumn = walk.nextColumn;
  s.nextRow = walk.nextRow;
  const int64_t rowBytes = static_cast<int64_t>(source.width) * channels;
  s.readable = static_cast<int64_t>(source.height - 1) * source.stride + rowBytes;
  s.wide = walk.nextColumn == channels && walk.nextRow == source.stride && source.stride >= rowBytes &&
           static_cast<int64_t>(source.height) * source.stride <= INT32_MAX;
  return s;
}

// A kernel of the variant table: the walk over the patch, each row drawn by R.
template <int32_t Channels, patch_rows::Row R>
void kernelFast(const PatchSource& source, const PatchTarget& target, IntBox2D box, const PatchCorners& corners) {
  PatchWalk walk;
  if (!startWalk(source, box, corners, Channels, &walk)) return;
  const patch_rows::RowSource from = rowSource(source, walk, Channels);
  int32_t first = 0;
  int32_t last = 0;
  clipRow(box.leftTop.x, walk.width, target.width, &first, &last);
  for (int32_t y = 0; y < walk.height; ++y) {
    const int64_t ty = static_cast<int64_t>(box.leftTop.y) + y;
    if (ty >= 0 && ty < target.height && first < last) {
      const IntPoint2D step = divided(difference(walk.right, walk.left), walk.width);
      // first * step stays between the row's ends, as every position of the row does.
      const IntPoint2D p{walk.left.x + step.x / 2 + first * step.x, walk.left.y + step.y / 2 + first * step.y};
      uint8_t* out = target.data + ty * target.stride + (static_cast<int64_t>(box.leftTop.x) + first) * Channels;
      R(from, out, last - first, p, step);
    }
    advanceRow(walk);
  }
}

std::vector<PatchKernelVariant> buildVariants() {
  std::vector<PatchKernelVariant> v = {
      {"patchKernel1_C", 1, true, &patchKernel1_C},
      {"patchKernel1_Chunked", 1, true, &kernelFast<1, &patch_rows::Row1_Chunked>},
      {"patchKernel2_C", 2, true, &patchKernel2_C},
      {"patchKernel2_Chunked", 2, true, &kernelFast<2, &patch_rows::Row2_Chunked>},
  };
#ifdef STELMAR_PATCH_ROWS_X86
  const bool sse41 = cpuHasSse41();
  const bool avx2 = cpuHasAvx2();
  v.push_back({"patchKernel1_SSE41", 1, sse41, &kernelFast<1, &patch_rows::Row1_SSE41>});
  v.push_back({"patchKernel2_SSE41", 2, sse41, &kernelFast<2, &patch_rows::Row2_SSE41>});
  v.push_back({"patchKernel1_AVX2", 1, avx2, &kernelFast<1, &patch_rows::Row1_AVX2>});
  v.push_back({"patchKernel2_AVX2", 2, avx2, &kernelFast<2, &patch_rows::Row2_AVX2>});
#endif
#ifdef STELMAR_PATCH_ROWS_ARM
  const bool neon = patch_rows::cpuHasNeon();
  v.push_back({"patchKernel1_NEON", 1, neon, &kernelFast<1, &patch_rows::Row1_NEON>});
  v.push_back({"patchKernel2_NEON", 2, neon, &kernelFast<2, &patch_rows::Row2_NEON>});
#endif
  return v;
}

// The kernels the entry points run: per channel count the last supported variant, the
// list being ordered from the reference to the widest instruction set.
struct ActiveKernels {
  const PatchKernelVariant* kernel[2] = {};
};

const ActiveKernels& activeKernels() {
  static const ActiveKernels active = [] {
    ActiveKernels a;
    for (const PatchKernelVariant& v : patchKernelVariants()) {
      if (v.supported) a.kernel[v.channels - 1] = &v;
    }
    return a;
  }();
  return active;
}

}  // namespace

namespace patch_rows {
namespace {

// The same blend as blendReference, rearranged so that only the last step needs 64 bits:
// (1 - f) a + f b = a + f (b - a) in 16.16.
inline uint8_t blendChunked(int32_t a, int32_t b, int32_t c, int32_t d, int32_t fx, int32_t fy) {
  const int32_t top = (a << 16) + fx * (b - a);
  const int32_t bottom = (c << 16) + fx * (d - c);
  const int64_t value = (static_cast<int64_t>(top) << 16) + static_cast<int64_t>(fy) * (bottom - top) +
                        (int64_t{1} << 31);
  return static_cast<uint8_t>(value >> 32);
}

// The rows walk positions that stay inside the clamped corners, so they never go
// negative and shifts and masks replace the divisions of the definition. Each row runs
// in chunks: the sample offsets and fractions of a chunk are computed in one loop of
// fixed length that the compiler vectorises (lanes past the row's end compute values
// nobody reads, in wrapping unsigned arithmetic), then the samples are gathered and
// blended.
constexpr int32_t kChunk = 32;

struct ChunkPositions {
  uint32_t offset[kChunk];
  int32_t fx[kChunk];
  int32_t fy[kChunk];
};

inline void chunkPositions(ChunkPositions& chunk, uint32_t px, uint32_t py, uint32_t sx, uint32_t sy,
                           uint32_t stride, uint32_t pixelSize) {
  for (int32_t k = 0; k < kChunk; ++k) {
    const uint32_t x = px + static_cast<uint32_t>(k) * sx;
    const uint32_t y = py + static_cast<uint32_t>(k) * sy;
    chunk.offset[k] = (y >> 16) * stride + (x >> 16) * pixelSize;
    chunk.fx[k] = static_cast<int32_t>(x & 0xFFFF);
    chunk.fy[k] = static_cast<int32_t>(y & 0xFFFF);
  }
}

template <int32_t Channels>
void rowChunked(const RowSource& source, uint8_t* out, int32_t count, IntPoint2D p, IntPoint2D step) {
  const uint8_t* data = source.data;
  const ptrdiff_t nx = source.nextColumn;
  const ptrdiff_t ny = source.nextRow;
  uint32_t px = static_cast<uint32_t>(p.x);
  uint32_t py = static_cast<uint32_t>(p.y);
  const uint32_t sx = static_cast<uint32_t>(step.x);
  const uint32_t sy = static_cast<uint32_t>(step.y);
  ChunkPositions chunk;
  for (int32_t start = 0; start < count; start += kChunk) {
    const int32_t n = std::min(kChunk, count - start);
    chunkPositions(chunk, px, py, sx, sy, static_cast<uint32_t>(source.stride), Channels);
    uint8_t* o = out + static_cast<ptrdiff_t>(start) * Channels;
    for (int32_t k = 0; k < n; ++k) {
      const uint8_t* s = data + chunk.offset[k];
      for (int32_t ch = 0; ch < Channels; ++ch) {
        o[k * Channels + ch] = blendChunked(s[ch], s[nx + ch], s[ny + ch], s[ny + nx + ch], chunk.fx[k], chunk.fy[k]);
      }
    }
    px += static_cast<uint32_t>(kChunk) * sx;
    py += static_cast<uint32_t>(kChunk) * sy;
  }
}

}  // namespace

void Row1_Chunked(const RowSource& source, uint8_t* out, int32_t count, IntPoint2D p, IntPoint2D step) {
  rowChunked<1>(source, out, count, p, step);
}

void Row2_Chunked(const RowSource& source, uint8_t* out, int32_t count, IntPoint2D p, IntPoint2D step) {
  rowChunked<2>(source, out, count, p, step);
}

}  // namespace patch_rows


void patchKernel1_C(const PatchSource& source, const PatchTarget& target, IntBox2D box, const PatchCorners& corners) {
  kernelReference(source, target, box, corners, 1);
}

void patchKernel2_C(const PatchSource& source, const PatchTarget& target, IntBox2D box, const PatchCorners& corners) {
  kernelReference(source, target, box, corners, 2);
}

const std::vector<PatchKernelVariant>& patchKernelVariants() {
  static const std::vector<PatchKernelVariant> variants = buildVariants();
  return variants;
}

const char* activePatchKernel(int32_t channels) { return activeKernels().kernel[channels - 1]->name; }

void patchKernel1(const PatchSource& source, const PatchTarget& target, IntBox2D box, const PatchCorners& corners) {
  activeKernels().kernel[0]->kernel(source, target, box, corners);
}

void patchKernel2(const PatchSource& source, const PatchTarget& target, IntBox2D box, const PatchCorners& corners) {
  activeKernels().kernel[1]->kernel(source, target, box, corners);
}

}  // namespace stelmar
