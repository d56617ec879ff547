// Render targets of another shape than the input, in render modes 0, 3 and 4: the crop
// region of the result must be the part of the input the target shows. The input is a
// luma ramp (one frame across, one down), so every output pixel tells which input
// position it shows; a line fitted through a row (or column) of the target gives the
// edges of the shown part, which are compared with the reported crop region.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "SyntheticClip.h"
#include "stelmar.h"

namespace {

using synthetic::ClipFormat;
using synthetic::HostGraphicBuffers;

constexpr int kWidth = 64;
constexpr int kHeight = 48;
// Luma of input pixel i along the ramp: kBase + kStep * i, its value at its centre i + 0.5.
constexpr double kBase = 16.0;
constexpr double kStep = 3.0;

enum class Axis { x, y };

// An NV12 frame whose luma rises along the axis; chroma is neutral.
std::vector<uint8_t> rampFrame(Axis axis) {
  std::vector<uint8_t> frame(static_cast<size_t>(kWidth) * kHeight * 3 / 2, 128);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      frame[static_cast<size_t>(y) * kWidth + x] = static_cast<uint8_t>(kBase + kStep * (axis == Axis::x ? x : y));
    }
  }
  return frame;
}

enum class TargetKind { raster, graphicBuffer };

struct ModeCase {
  int mode;
  TargetKind target;
  const char* name;
};

struct Shape {
  int width;
  int height;
  const char* name;
};

// The interval of the input, in pixels from its left (top) edge, that a line of n output
// pixels shows: each pixel's luma read back through the ramp to the input position it
// samples, a least-squares line through them, extended to the outer edges of the first
// and last pixel. The first and last pixel are left out of the fit, where sampling may
// clamp at the input's border.
std::pair<double, double> shownInterval(const std::vector<double>& luma) {
  const int n = static_cast<int>(luma.size());
  double sj = 0, su = 0, sjj = 0, sju = 0;
  int count = 0;
  for (int j = 1; j + 1 < n; ++j) {
    const double u = (luma[static_cast<size_t>(j)] - kBase) / kStep + 0.5;
    sj += j;
    su += u;
    sjj += static_cast<double>(j) * j;
    sju += j * u;
    ++count;
  }
  const double slope = (count * sju - sj * su) / (count * sjj - sj * sj);
  const double offset = (su - slope * sj) / count;
  return {offset - 0.5 * slope, offset + (n - 0.5) * slope};
}

struct Rendered {
  stelmar_int_box_2d crop{};
  std::vector<uint8_t> target;
  int status = -1;
};

class Host {
 public:
  explicit Host(ModeCase mode) : mode_(mode) {
    if (mode.target == TargetKind::graphicBuffer) HostGraphicBuffers::install();
    stelmar_settings* settings = stelmar_settings_new();
    stelmar_settings_set_render_mode(settings, mode.mode);
    context_ = stelmar_context_new(settings);
    stelmar_context_start(context_);
  }
  ~Host() {
    stelmar_context_invalidate_buffers(context_);
    stelmar_context_free(context_);
  }
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // One frame into a target of the shape, every byte 255 beforehand.
  Rendered render(std::vector<uint8_t> input, Shape shape) {
    Rendered out;
    out.target.assign(static_cast<size_t>(shape.width) * shape.height * 3 / 2, 255);
    const ClipFormat inputFormat{kWidth, kHeight};
    const ClipFormat targetFormat{shape.width, shape.height};
    stelmar_image* image = synthetic::nv12Raster(input, inputFormat);
    // A new identity per buffer: the context keeps views of the buffers it has seen.
    stelmar_image* target = mode_.target == TargetKind::raster
                                ? synthetic::nv12Raster(out.target, targetFormat)
                                : HostGraphicBuffers::wrap(out.target, ++identity_, targetFormat);
    stelmar_input* frame = synthetic::clipInput(inputFormat, frame_++, image, target);
    stelmar_result* result = stelmar_context_process(context_, frame);
    out.status = stelmar_result_get_status(result);
    out.crop = stelmar_result_get_crop_region(result);
    stelmar_result_free(result);
    stelmar_image_free(image);
    stelmar_image_free(target);
    return out;
  }

 private:
  ModeCase mode_;
  stelmar_context* context_ = nullptr;
  int64_t frame_ = 0;
  intptr_t identity_ = 100;
};

const ModeCase kOpenGLModes[] = {
    {0, TargetKind::raster, "mode 0, raster target"},
    {3, TargetKind::graphicBuffer, "mode 3, graphic-buffer target"},
    {3, TargetKind::raster, "mode 3, raster target"},
};
const ModeCase kCpuModes[] = {
    {4, TargetKind::raster, "mode 4, raster target"},
};

const Shape kShapes[] = {
    {64, 48, "same as the input"}, {16, 96, "16 x 96"}, {48, 48, "48 x 48"},
    {128, 32, "4:1"},              {16, 64, "1:4"},
};

// The crop region is where the target's picture comes from, within 1.5 px at each edge:
// the region is the shown box scaled by 0.999 and truncated to whole pixels (up to a
// pixel off), and the ramp gives the shown edges to about a tenth of a pixel. It lies
// inside the input and is not empty.
template <size_t N>
void expectCropRegionsAreWhatTheTargetsShow(const ModeCase (&modes)[N]) {
  for (const ModeCase& mode : modes) {
    SCOPED_TRACE(mode.name);
    Host host(mode);
    for (const Shape& shape : kShapes) {
      SCOPED_TRACE(shape.name);
      const Rendered across = host.render(rampFrame(Axis::x), shape);
      const Rendered down = host.render(rampFrame(Axis::y), shape);
      ASSERT_EQ(across.status, STELMAR_RESULT_STATUS_OK);
      ASSERT_EQ(down.status, STELMAR_RESULT_STATUS_OK);
      const stelmar_int_box_2d crop = across.crop;
      EXPECT_EQ(down.crop.left_top.x, crop.left_top.x);
      EXPECT_EQ(down.crop.left_top.y, crop.left_top.y);
      EXPECT_EQ(down.crop.size.x, crop.size.x);
      EXPECT_EQ(down.crop.size.y, crop.size.y);
      EXPECT_GT(crop.size.x, 0);
      EXPECT_GT(crop.size.y, 0);
      EXPECT_GE(crop.left_top.x, 0);
      EXPECT_GE(crop.left_top.y, 0);
      EXPECT_LE(crop.left_top.x + crop.size.x, kWidth);
      EXPECT_LE(crop.left_top.y + crop.size.y, kHeight);

      std::vector<double> row, column;
      const size_t middleRow = static_cast<size_t>(shape.height / 2) * static_cast<size_t>(shape.width);
      for (int x = 0; x < shape.width; ++x) row.push_back(across.target[middleRow + static_cast<size_t>(x)]);
      for (int y = 0; y < shape.height; ++y) {
        column.push_back(down.target[static_cast<size_t>(y) * static_cast<size_t>(shape.width) +
                                     static_cast<size_t>(shape.width / 2)]);
      }
      const auto [left, right] = shownInterval(row);
      const auto [top, bottom] = shownInterval(column);
      const std::string shown = "shown " + std::to_string(left) + ".." + std::to_string(right) + " x " +
                                std::to_string(top) + ".." + std::to_string(bottom);
      SCOPED_TRACE(shown);
      EXPECT_NEAR(crop.left_top.x, left, 1.5);
      EXPECT_NEAR(crop.left_top.x + crop.size.x, right, 1.5);
      EXPECT_NEAR(crop.left_top.y, top, 1.5);
      EXPECT_NEAR(crop.left_top.y + crop.size.y, bottom, 1.5);
    }
  }
}

TEST(RenderTargetShape, CropRegionIsThePartOfTheInputTheTargetShows) {
  expectCropRegionsAreWhatTheTargetsShow(kCpuModes);
}

TEST(RenderTargetShape, CropRegionIsThePartOfTheInputTheTargetShowsInOpenGL) {
  expectCropRegionsAreWhatTheTargetsShow(kOpenGLModes);
}

}  // namespace
