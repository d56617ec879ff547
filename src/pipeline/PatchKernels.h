#pragma once

#include <cstdint>
#include <vector>

#include "geometry/Box2D.h"
#include "geometry/Point2D.h"

namespace stelmar {

// The source plane a patch kernel samples: width x height pixels of `channels` bytes
// each, rows `stride` bytes apart.
struct PatchSource {
  const uint8_t* data = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
};

// The destination plane; pixels outside it are never written, whatever the box says.
struct PatchTarget {
  uint8_t* data = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
};

// The source positions of a patch's four corners in 16.16 fixed point, in plane pixels:
// left-top, right-top, left-bottom, right-bottom.
struct PatchCorners {
  IntPoint2D p00;
  IntPoint2D p10;
  IntPoint2D p01;
  IntPoint2D p11;
};

// Planes wider or taller than this do not fit the kernels' 16.16 positions.
inline constexpr int32_t kPatchPlaneLimit = 32767;

// Fill the box of the target by bilinear sampling the source at positions interpolated
// from the corners: each corner is moved by half a pixel and clamped into the source,
// the patch's edges step per row and each row steps per pixel, all in integers. A box
// without area, a source without pixels or a source beyond kPatchPlaneLimit draws
// nothing. The _C kernels are the plain definition; patchKernel1 and patchKernel2 run
// the widest variant of patchKernelVariants this machine has, chosen at first use.
void patchKernel1_C(const PatchSource& source, const PatchTarget& target, IntBox2D box, const PatchCorners& corners);
void patchKernel1(const PatchSource& source, const PatchTarget& target, IntBox2D box, const PatchCorners& corners);
// The same over interleaved byte pairs (u, v), each channel on its own.
void patchKernel2_C(const PatchSource& source, const PatchTarget& target, IntBox2D box, const PatchCorners& corners);
void patchKernel2(const PatchSource& source, const PatchTarget& target, IntBox2D box, const PatchCorners& corners);

// The compiled variants of both kernels, for the tests and benchmarks: per channel count
// the reference (`..._C`) first, then from the portable rows to the widest instruction
// set. Each must leave the target as its reference does, byte for byte.
using PatchKernel = void (*)(const PatchSource& source, const PatchTarget& target, IntBox2D box,
                             const PatchCorners& corners);
struct PatchKernelVariant {
  const char* name;
  int32_t channels;  // 1 (patchKernel1) or 2 (patchKernel2)
  bool supported;    // whether this machine can run it
  PatchKernel kernel;
};
const std::vector<PatchKernelVariant>& patchKernelVariants();
// The name of the variant patchKernel1 (channels 1) or patchKernel2 (channels 2) runs.
const char* activePatchKernel(int32_t channels);

}  // namespace stelmar
