// Frames drawn into the host's output in the CPU render mode, through the C interface.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "stelmar.h"

namespace {

// An NV12 host frame with a texture whose every byte tells its position apart.
class Textured {
 public:
  Textured(int32_t width, int32_t height, bool blank = false)
      : width_(width),
        height_(height),
        luma_(static_cast<size_t>(width) * height),
        chroma_(static_cast<size_t>(width) * height / 2) {
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        luma_[index(x, y)] = blank ? 0 : static_cast<uint8_t>((x * 7 + y * 13) ^ (x * y));
      }
    }
    for (size_t i = 0; i < chroma_.size(); ++i) chroma_[i] = blank ? 0 : static_cast<uint8_t>((i * 29) >> 2);
    image_ = stelmar_raster_yuv_420_semiplanar_new(width, height, width, luma_.data(), chroma_.data());
  }
  ~Textured() { stelmar_image_free(image_); }
  Textured(const Textured&) = delete;
  Textured& operator=(const Textured&) = delete;

  size_t index(int32_t x, int32_t y) const { return static_cast<size_t>(y) * width_ + x; }
  uint8_t luma(int32_t x, int32_t y) const { return luma_[index(x, y)]; }
  // The (u, v) pair of luma pixel (x, y).
  uint16_t chroma(int32_t x, int32_t y) const {
    const size_t at = static_cast<size_t>(y / 2) * width_ + (x / 2) * 2;
    return static_cast<uint16_t>(chroma_[at] << 8 | chroma_[at + 1]);
  }
  stelmar_image* image() const { return image_; }
  int32_t width() const { return width_; }
  int32_t height() const { return height_; }

 private:
  int32_t width_;
  int32_t height_;
  std::vector<uint8_t> luma_;
  std::vector<uint8_t> chroma_;
  stelmar_image* image_;
};

stelmar_context* cpuContext(int outputSystem = 0) {
  stelmar_settings* settings = stelmar_settings_new();
  stelmar_settings_set_render_mode(settings, 4);
  stelmar_settings_set_output_coordinate_system(settings, outputSystem);
  return stelmar_context_new(settings);
}

// Renders the input into the target (the input itself when target is null).
void render(stelmar_context* context, const Textured& input, const Textured* target) {
  stelmar_input* handle = stelmar_input_from_image(input.image());
  if (target != nullptr) stelmar_input_set_render_target(handle, target->image());
  stelmar_result* result = stelmar_context_process(context, handle);
  ASSERT_EQ(stelmar_result_get_status(result), STELMAR_RESULT_STATUS_OK);
  stelmar_result_free(result);
}

// The 9 x 33 grid's points bound 8 x 32 patches. Those that touch the border may sample
// past the frame's edge and are left out; the inner ones (with a 2-pixel margin for the
// grid's alignment) must be the input byte for byte. Counts the pixels whose luma or
// chroma differ.
int32_t innerDifferences(const Textured& out, const Textured& in, bool flipX, bool flipY) {
  const int32_t marginX = out.width() / 8 + 2;
  const int32_t marginY = out.height() / 32 + 2;
  int32_t wrong = 0;
  for (int32_t y = marginY; y < out.height() - marginY; ++y) {
    for (int32_t x = marginX; x < out.width() - marginX; ++x) {
      const int32_t sx = flipX ? in.width() - 1 - x : x;
      const int32_t sy = flipY ? in.height() - 1 - y : y;
      // A mirrored chroma pair stays a pair only at even positions of the mirror.
      const bool chromaComparable = (!flipX || (x & 1) == 1) && (!flipY || (y & 1) == 1);
      wrong += out.luma(x, y) != in.luma(sx, sy) ? 1 : 0;
      if (chromaComparable) wrong += out.chroma(x, y) != in.chroma(sx, sy) ? 1 : 0;
    }
  }
  return wrong;
}

TEST(CpuRenderC, IdentityWarpReproducesTheInnerPatchesExactly) {
  stelmar_context* context = cpuContext();
  stelmar_context_start(context);
  for (auto [width, height] : {std::pair{1920, 1080}, std::pair{640, 480}}) {
    Textured input(width, height);
    Textured target(width, height, true);
    render(context, input, &target);
    EXPECT_EQ(innerDifferences(target, input, false, false), 0) << width << " x " << height;
  }
  stelmar_context_stop(context);
  stelmar_context_free(context);
}

// The host renders in place (output = input): the render reads a copy, so the frame
// comes back unchanged rather than smeared by its own partial output.
TEST(CpuRenderC, InPlaceRenderReadsACopyOfTheInput) {
  stelmar_context* context = cpuContext();
  stelmar_context_start(context);
  Textured frame(640, 480);
  Textured original(640, 480);
  render(context, frame, &frame);
  EXPECT_EQ(innerDifferences(frame, original, false, false), 0);
  stelmar_context_stop(context);
  stelmar_context_free(context);
}

// An output coordinate system other than 0 used to be drawn into an image the host never
// saw; the mirrored frame is now in the host's own buffer.
TEST(CpuRenderC, OutputFlipReachesTheHostsBuffer) {
  struct Case {
    int system;
    bool flipX, flipY;
  };
  for (const Case& c : {Case{1, true, false}, Case{2, false, true}, Case{3, true, true}}) {
    stelmar_context* context = cpuContext(c.system);
    stelmar_context_start(context);
    Textured input(640, 480);
    Textured target(640, 480, true);
    render(context, input, &target);
    EXPECT_EQ(innerDifferences(target, input, c.flipX, c.flipY), 0) << "system " << c.system;
    stelmar_context_stop(context);
    stelmar_context_free(context);
  }
}

}  // namespace
