// The NEON rows of the patch kernels, chosen at run time by PatchKernels.cpp. The 32-bit
// ARM tree's baseline has no NEON, so its functions carry the instruction set themselves
// and run only where the kernel reports it.
//
// The arithmetic is that of the x86 rows (see PatchKernelsX86.cpp): one pixel a 32-bit
// lane, the column blend's 64-bit product split into fy (D >> 16) and the high half of
// fy (D & 0xFFFF), so every product fits 32 bits and the bytes are the reference's. NEON
// has no gather, so each sample pair is loaded on its own, two bytes for one channel
// and four for two, never past the right neighbour.
#include "pipeline/PatchKernelRows.h"

#ifdef STELMAR_PATCH_ROWS_ARM


#if defined(__aarch64__)
#include <arm_neon.h>
#define STELMAR_NEON
#else
#include <sys/auxv.h>

#include <asm/hwcap.h>
#pragma GCC push_options
#pragma GCC target("fpu=neon")
#include <arm_neon.h>
#define STELMAR_NEON __attribute__((target("fpu=neon")))
#endif

namespace stelmar::patch_rows {

namespace {

STELMAR_NEON inline uint32x4_t blend4(uint32x4_t a, uint32x4_t b, uint32x4_t c, uint32x4_t d, uint32x4_t fx,
                                      uint32x4_t fy) {
  const int32x4_t sa = vreinterpretq_s32_u32(a);
  const int32x4_t sc = vreinterpretq_s32_u32(c);
  const int32x4_t sfx = vreinterpretq_s32_u32(fx);
  const int32x4_t top = vaddq_s32(vshlq_n_s32(sa, 16), vmulq_s32(sfx, vsubq_s32(vreinterpretq_s32_u32(b), sa)));
  const int32x4_t bottom = vaddq_s32(vshlq_n_s32(sc, 16), vmulq_s32(sfx, vsubq_s32(vreinterpretq_s32_u32(d), sc)));
  const int32x4_t diff = vsubq_s32(bottom, top);
  const int32x4_t high = vmulq_s32(vreinterpretq_s32_u32(fy), vshrq_n_s32(diff, 16));
  const uint32x4_t low = vshrq_n_u32(vmulq_u32(fy, vandq_u32(vreinterpretq_u32_s32(diff), vdupq_n_u32(0xFFFF))), 16);
  const uint32x4_t sum = vaddq_u32(vreinterpretq_u32_s32(vaddq_s32(top, high)), vaddq_u32(low, vdupq_n_u32(0x8000)));
  return vshrq_n_u32(sum, 16);
}

struct Walk4 {
  uint32x4_t x;
  uint32x4_t y;
  uint32x4_t stepX;
  uint32x4_t stepY;
};

STELMAR_NEON inline Walk4 walk4(IntPoint2D p, IntPoint2D step) {
  const uint32_t lanes[4] = {0, 1, 2, 3};
  const uint32x4_t k = vld1q_u32(lanes);
  const auto sx = static_cast<uint32_t>(step.x);
  const auto sy = static_cast<uint32_t>(step.y);
  return Walk4{vmlaq_u32(vdupq_n_u32(static_cast<uint32_t>(p.x)), k, vdupq_n_u32(sx)),
               vmlaq_u32(vdupq_n_u32(static_cast<uint32_t>(p.y)), k, vdupq_n_u32(sy)), vdupq_n_u32(4u * sx),
               vdupq_n_u32(4u * sy)};
}

struct Samples4 {
  uint32x4_t top;
  uint32x4_t bottom;
  uint32x4_t fx;
  uint32x4_t fy;
};

template <int32_t Channels>
STELMAR_NEON inline Samples4 load4(const RowSource& s, Walk4& w) {
  uint32x4_t column = vshrq_n_u32(w.x, 16);
  if (Channels == 2) column = vshlq_n_u32(column, 1);
  const uint32x4_t offset = vmlaq_u32(column, vshrq_n_u32(w.y, 16), vdupq_n_u32(static_cast<uint32_t>(s.stride)));
  uint32_t o[4];
  vst1q_u32(o, offset);
  uint32_t top[4];
  uint32_t bottom[4];
  const uint8_t* e = s.data + s.nextRow;
  for (int32_t i = 0; i < 4; ++i) {
    top[i] = Channels == 1 ? load16(s.data + o[i]) : load32(s.data + o[i]);
    bottom[i] = Channels == 1 ? load16(e + o[i]) : load32(e + o[i]);
  }
  const uint32x4_t mask = vdupq_n_u32(0xFFFF);
  Samples4 r{vld1q_u32(top), vld1q_u32(bottom), vandq_u32(w.x, mask), vandq_u32(w.y, mask)};
  w.x = vaddq_u32(w.x, w.stepX);
  w.y = vaddq_u32(w.y, w.stepY);
  return r;
}

STELMAR_NEON inline uint32x4_t sample1x4(const RowSource& s, Walk4& w) {
  const Samples4 g = load4<1>(s, w);
  const uint32x4_t bytes = vdupq_n_u32(0xFF);
  return blend4(vandq_u32(g.top, bytes), vshrq_n_u32(g.top, 8), vandq_u32(g.bottom, bytes), vshrq_n_u32(g.bottom, 8),
                g.fx, g.fy);
}

STELMAR_NEON inline uint32x4_t sample2x4(const RowSource& s, Walk4& w) {
  const Samples4 g = load4<2>(s, w);
  const uint32x4_t bytes = vdupq_n_u32(0xFF);
  const uint32x4_t u = blend4(vandq_u32(g.top, bytes), vandq_u32(vshrq_n_u32(g.top, 16), bytes),
                              vandq_u32(g.bottom, bytes), vandq_u32(vshrq_n_u32(g.bottom, 16), bytes), g.fx, g.fy);
  const uint32x4_t v = blend4(vandq_u32(vshrq_n_u32(g.top, 8), bytes), vshrq_n_u32(g.top, 24),
                              vandq_u32(vshrq_n_u32(g.bottom, 8), bytes), vshrq_n_u32(g.bottom, 24), g.fx, g.fy);
  return vorrq_u32(u, vshlq_n_u32(v, 8));
}

}  // namespace

STELMAR_NEON void Row1_NEON(const RowSource& s, uint8_t* out, int32_t count, IntPoint2D p, IntPoint2D step) {
  if (!s.wide) {
    Row1_Chunked(s, out, count, p, step);
    return;
  }
  Walk4 w = walk4(p, step);
  int32_t k = 0;
  for (; k + 8 <= count; k += 8) {
    const uint32x4_t r0 = sample1x4(s, w);
    const uint32x4_t r1 = sample1x4(s, w);
    vst1_u8(out + k, vmovn_u16(vcombine_u16(vmovn_u32(r0), vmovn_u32(r1))));
  }
  if (k < count) Row1_Chunked(s, out + k, count - k, rowPosition(p, step, k), step);
}

STELMAR_NEON void Row2_NEON(const RowSource& s, uint8_t* out, int32_t count, IntPoint2D p, IntPoint2D step) {
  if (!s.wide) {
    Row2_Chunked(s, out, count, p, step);
    return;
  }
  Walk4 w = walk4(p, step);
  int32_t k = 0;
  for (; k + 8 <= count; k += 8) {
    const uint32x4_t r0 = sample2x4(s, w);
    const uint32x4_t r1 = sample2x4(s, w);
    vst1q_u8(out + 2 * k, vreinterpretq_u8_u16(vcombine_u16(vmovn_u32(r0), vmovn_u32(r1))));
  }
  if (k < count) Row2_Chunked(s, out + 2 * k, count - k, rowPosition(p, step, k), step);
}

#if !defined(__aarch64__)
#pragma GCC pop_options
#endif

bool cpuHasNeon() {
#if defined(__aarch64__)
  return true;
#else
  return (getauxval(AT_HWCAP) & HWCAP_NEON) != 0;
#endif
}

}  // namespace stelmar::patch_rows

#endif
