// The debug image views drawn over YUV GPU content, on a real EGL context (Mesa
// llvmpipe here).
#include "debug/DebugImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>

#include "GpuTestSupport.h"
#include "Raises.h"
#include "draw/RasterMonochrome.h"
#include "draw/RasterUv.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "gpu/OpenGLContext.h"
#include "graph/Frame.h"
#include "graph/FrameHeader.h"

namespace stelmar {
namespace {

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 32;

class DebugImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    STELMAR_REQUIRE_EGL();
    context_ = OpenGLContext::create(nullptr);
    node_ = DebugImage::create();
  }
  // The node's passes and views are GL objects of the context: they go first.
  void TearDown() override {
    node_.reset();
    context_.reset();
  }

  Ref<Image> monochrome(int32_t width, int32_t height, uint8_t value) {
    Ref<RasterMonochrome> raster = RasterMonochrome::create(width, height);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) raster->setPixel(x, y, value);
    }
    return context_->createImage(raster.get());
  }
  // Black content, the views drawn over it, read back.
  Ref<RasterYuv420Semiplanar> drawn(int32_t width = kWidth, int32_t height = kHeight) {
    Ref<Image> content = context_->createYuv420Semiplanar({width, height});
    content->fill(ColorRgba(0, 0, 0, 255));
    FrameHeader* header = new FrameHeader();
    Frame frame = Frame::fromImage(header, content.get());
    frame.retain();
    EXPECT_EQ(node_->apply(frame).getContent(), content.get());
    frame.release();
    Ref<RasterImage> raster = static_cast<GpuImage&>(*content).toRaster();
    return Ref<RasterYuv420Semiplanar>::share(dynamic_cast<RasterYuv420Semiplanar*>(raster.get()));
  }

  std::unique_ptr<OpenGLContext> context_;
  std::unique_ptr<DebugImage> node_;
};

// The bounding box of the luma pixels brighter than the threshold: {left, top, right,
// bottom}, inclusive; {-1, -1, -1, -1} when none.
std::array<int, 4> litBox(const RasterYuv420Semiplanar& image, int threshold) {
  std::array<int, 4> box{-1, -1, -1, -1};
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.luma()->getPixel(x, y) <= threshold) continue;
      if (box[0] < 0) box = {x, y, x, y};
      box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
    }
  }
  return box;
}

TEST(DebugImageSingleton, OneInstanceAtATimeAndPostingNeedsIt) {
  auto image = RasterMonochrome::create(12, 7);
  EXPECT_EQ(DebugImage::instanceCount(), 0);
  EXPECT_RAISES(DebugImage::view(1, image.get(), false, nullptr),
                "Trying to debug view an image of size 12, 7 without a DebugImage class activated!");
  {
    std::unique_ptr<DebugImage> node = DebugImage::create();
    EXPECT_RAISES(DebugImage::create(), "Trying to create a second instance of singleton class DebugImage.");
    // The refused second one leaves the live one counted once, so posting still works.
    EXPECT_EQ(DebugImage::instanceCount(), 1);
  }
  EXPECT_EQ(DebugImage::instanceCount(), 0);
  std::unique_ptr<DebugImage> again = DebugImage::create();
  EXPECT_EQ(DebugImage::instanceCount(), 1);
  // The library's graphs never place the node.
  EXPECT_EQ(DebugImage::getNode(), nullptr);
}

TEST_F(DebugImageTest, RefusedPosts) {
  Ref<Image> image = monochrome(8, 8, 200);
  Ref<Image> empty = context_->createMonochrome({0, 4});
  for (int32_t location : {0, 10, -3}) {
    EXPECT_RAISES(DebugImage::view(location, image.get(), false, context_.get()),
                  "Trying to debug view an image using an invalid location! Use an integer from 1 to 9.");
  }
  EXPECT_RAISES(DebugImage::view(1, nullptr, false, context_.get()), "Trying to debug view a null image.");
  EXPECT_RAISES(DebugImage::view(1, empty.get(), false, context_.get()),
                "Trying to debug view an image without any pixels.");
  EXPECT_RAISES(DebugImage::viewScaled(1, image.get(), false, context_.get(), 0, 4),
                "Trying to debug view an image without any pixels.");
  EXPECT_RAISES(DebugImage::view(1, context_->createRgba({4, 4}).get(), false, context_.get()),
                "Trying to debug compare an image of an unsupported format for viewing.");
  for (int32_t i = 0; i < DebugImage::kViewCount; ++i) EXPECT_EQ(DebugImage::getView(i), nullptr);
}

// Locations lie like a numeric keypad: 1 to 3 along the bottom, 7 to 9 along the top,
// each view at its own size; a one-channel view has no colour.
TEST_F(DebugImageTest, LocationsLieLikeANumericKeypad) {
  struct Case {
    int32_t location;
    std::array<int, 4> box;  // left, top, right, bottom
  };
  const Case cases[] = {
      {7, {0, 0, 15, 7}}, {5, {24, 12, 39, 19}}, {3, {48, 24, 63, 31}}, {1, {0, 24, 15, 31}}, {9, {48, 0, 63, 7}},
  };
  Ref<Image> image = monochrome(16, 8, 255);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    DebugImage::view(c.location, image.get(), false, context_.get());
    Ref<RasterYuv420Semiplanar> out = drawn();
    EXPECT_EQ(litBox(*out, 128), c.box);
    const int cx = (c.box[0] + c.box[2]) / 4;
    const int cy = (c.box[1] + c.box[3]) / 4;
    EXPECT_NEAR(out->chroma()->row(cy)[2 * cx], 128, 1);
    EXPECT_NEAR(out->chroma()->row(cy)[2 * cx + 1], 128, 1);
    DebugImage::clearView(c.location - 1);
  }
  // No view, nothing drawn.
  EXPECT_EQ(litBox(*drawn(), 20), (std::array<int, 4>{-1, -1, -1, -1}));
}

TEST_F(DebugImageTest, ScaledThresholdedAndColourViews) {
  // A left-dark, right-bright image shown at twice its size through a threshold.
  Ref<RasterMonochrome> ramp = RasterMonochrome::create(8, 4);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 8; ++x) ramp->setPixel(x, y, x < 4 ? 100 : 160);
  }
  DebugImage::viewWithThreshold(7, ramp.get(), false, context_.get(), 16, 8, 0.5f);
  // A chroma image: neutral luma under its colours.
  Ref<RasterUv> uv = RasterUv::create(8, 8);
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 8; ++x) {
      uv->row(y)[2 * x] = 40;
      uv->row(y)[2 * x + 1] = 220;
    }
  }
  DebugImage::view(3, uv.get(), false, context_.get());
  // A YUV image, plane by plane.
  Ref<RasterYuv420Semiplanar> yuv = RasterYuv420Semiplanar::create(8, 8);
  yuv->fill(ColorRgba(255, 0, 0, 255));
  DebugImage::view(5, yuv.get(), false, context_.get());

  Ref<RasterYuv420Semiplanar> out = drawn();
  // Threshold 0.5: 100 / 255 below it shows 0, 160 / 255 above it 255.
  EXPECT_EQ(out->luma()->getPixel(3, 3), 0);
  EXPECT_EQ(out->luma()->getPixel(12, 3), 255);
  EXPECT_EQ(litBox(*out, 250)[0], 8);
  // Location 3 (bottom right, 8 x 8): luma 0.5, chroma the image's.
  EXPECT_NEAR(out->luma()->getPixel(60, 28), 128, 1);
  EXPECT_EQ(out->chroma()->row(14)[2 * 30], 40);
  EXPECT_EQ(out->chroma()->row(14)[2 * 30 + 1], 220);
  // Location 5 (centre): the red image's planes.
  const ColorYuv red = yuv->getPixel(0, 0);
  EXPECT_EQ(out->luma()->getPixel(32, 16), red.y);
  EXPECT_EQ(out->chroma()->row(8)[2 * 16], red.u);
  EXPECT_EQ(out->chroma()->row(8)[2 * 16 + 1], red.v);
}

// A compare at an empty location is a plain view; the next compare shows the change
// from it, equal pixels as 0.5; posting again frees the previous view.
TEST_F(DebugImageTest, ComparisonShowsTheChangeAndARepostFreesThePreviousView) {
  Ref<Image> before = monochrome(16, 8, 100);
  DebugImage::view(2, before.get(), true, context_.get());
  const DebugView* first = DebugImage::getView(1);
  ASSERT_NE(dynamic_cast<const SingleDebugView*>(first), nullptr);
  Ref<Image> firstSnapshot = Ref<Image>::share(first->snapshot());
  EXPECT_EQ(firstSnapshot->referenceCount(), 2);

  Ref<Image> after = monochrome(16, 8, 150);
  DebugImage::view(2, after.get(), true, context_.get());
  EXPECT_EQ(firstSnapshot->referenceCount(), 1);
  const auto* compared = dynamic_cast<const CompareDebugView*>(DebugImage::getView(1));
  ASSERT_NE(compared, nullptr);
  Ref<RasterImage> difference = static_cast<GpuImage*>(compared->displayImage())->toRaster();
  // (1 + 150 / 255 - 100 / 255) / 2 = 152.5 / 255; GL may round either way.
  EXPECT_NEAR(static_cast<RasterMonochrome&>(*difference).getPixel(5, 5), 152.5, 1.0);
  // The bottom centre shows the difference.
  Ref<RasterYuv420Semiplanar> out = drawn();
  EXPECT_NEAR(out->luma()->getPixel(32, 28), 152.5, 1.0);

  // Equal images compare to mid grey.
  DebugImage::view(2, after.get(), true, context_.get());
  Ref<RasterImage> same =
      static_cast<GpuImage*>(DebugImage::getView(1)->displayImage())->toRaster();
  EXPECT_NEAR(static_cast<RasterMonochrome&>(*same).getPixel(0, 0), 127.5, 1.0);

  // Comparisons take one-channel images on both sides.
  Ref<Image> uv = context_->createUv({8, 8});
  EXPECT_RAISES(DebugImage::view(2, uv.get(), true, context_.get()),
                "Trying to debug compare an image of an unsupported format for comparison.");
  DebugImage::view(4, uv.get(), false, context_.get());
  EXPECT_RAISES(DebugImage::view(4, after.get(), true, context_.get()),
                "Trying to debug compare a monochrome image with a previous image of another format.");
}

}  // namespace
}  // namespace stelmar
