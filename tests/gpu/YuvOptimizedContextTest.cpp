// The YUV-optimised OpenGL context over host graphic buffers: the cache of GPU views
// (found by identity, size and format, dropped on invalidation and when the host reused
// an identity), the platform choice, and what its draws put into the host's memory
// through the portable layers on Mesa.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "../graph/GraphicBufferHost.h"
#include "GpuTestSupport.h"
#include "LogCapture.h"
#include "Raises.h"
#include "draw/DrawState.h"
#include "draw/GraphicBuffer.h"
#include "draw/RasterMonochrome.h"
#include "draw/RasterRgba.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "gpu/OpenGLYuvOptimizedContext.h"
#include "gpu/egl/HostBufferImage.h"
#include "gpu/egl/YuvPlatform.h"

namespace stelmar {
namespace {

using graph_test::GraphicBufferHost;

constexpr int32_t kNv12 = 17;

// One NV12 block of the host with a pattern in both planes; every raster made over it
// wraps the same memory, as a camera host wraps its buffers anew for each frame.
struct HostBlock {
  int32_t width;
  int32_t height;
  std::vector<uint8_t> bytes;
  HostBlock(int32_t w, int32_t h, int32_t seed) : width(w), height(h), bytes(static_cast<size_t>(w) * h * 3 / 2) {
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>((i * 7 + static_cast<size_t>(seed)) & 0xFF);
  }
  Ref<GraphicBufferYuv420Semiplanar> raster(intptr_t identity, int32_t format = kNv12) {
    GraphicBuffer* buffer = GraphicBuffer::createV2(bytes.data(), bytes.data(), identity, width, height, width, format,
                                                    0, identity);
    return GraphicBufferYuv420Semiplanar::create(buffer, width, height, width, width * height);
  }
};

// The host's blocks are the test's own: the free callback only records.
void installHost() {
  GraphicBufferHost::install();
  GraphicBuffer::registerCallbacks(nullptr, nullptr, [](void*, intptr_t, void*) {}, &GraphicBufferHost::lock,
                                   &GraphicBufferHost::unlock);
}

class YuvOptimizedContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    STELMAR_REQUIRE_EGL();
    installHost();
    context_ = OpenGLYuvOptimizedContext::create(nullptr);
  }
  void TearDown() override {
    context_.reset();
    GraphicBufferHost::install();
  }
  Ref<EGLYuv> imageOf(GraphicBufferYuv420Semiplanar* raster) {
    Ref<Image> made = context_->createImage(raster);
    auto* yuv = dynamic_cast<EGLYuv*>(made.get());
    EXPECT_NE(yuv, nullptr);
    return Ref<EGLYuv>::share(yuv);
  }

  std::unique_ptr<OpenGLYuvOptimizedContext> context_;
};

// With the device's offer forced: native buffers and the YUV target choose the device
// layers, native buffers alone refuse render mode 3, and no native buffers (this
// machine) the portable layers.
TEST(YuvPlatformTest, ChoosesTheLayersOrRefusesADeviceWithoutTheYuvTarget) {
  EXPECT_EQ(YuvPlatform::choose({true, true}), YuvPlatform::Kind::device);
  EXPECT_EQ(YuvPlatform::choose({false, true}), YuvPlatform::Kind::portable);
  EXPECT_EQ(YuvPlatform::choose({false, false}), YuvPlatform::Kind::portable);
  EXPECT_RAISES(YuvPlatform::choose({true, false}), "RENDER_MODE_OPENGL_YUV_OPTIMIZED is not supported on this device");
  STELMAR_REQUIRE_EGL();
  gputest::runOnThread([] {
    YuvPlatform::forceOfferForTesting(YuvPlatform::Offer{true, false});
    EXPECT_RAISES(OpenGLYuvOptimizedContext::create(nullptr),
                  "RENDER_MODE_OPENGL_YUV_OPTIMIZED is not supported on this device");
    YuvPlatform::forceOfferForTesting(std::nullopt);
    EXPECT_EQ(OpenGLYuvOptimizedContext::create(nullptr)->platform(), YuvPlatform::Kind::portable);
  });
}

// The portable programs compile (the context made them) from text with no trace of
// the extension left, reading a YUV sampler from two planes.
TEST(YuvPlatformTest, PortableRewriteTurnsYuvSamplersAndOutputsIntoPlanes) {
  const std::string text = PlanarYuvRendering::rewrite(
      "#version 300 es\n#extension GL_EXT_YUV_target : enable\nuniform __samplerExternal2DY2YEXT texture0;\n"
      "layout (yuv) out vec4 outColor;\nvoid main() {\n  outColor = texture(texture0, vec2(0.5));\n}\n");
  EXPECT_EQ(text.find("GL_EXT_YUV_target"), std::string::npos);
  EXPECT_EQ(text.find("__samplerExternal2DY2YEXT"), std::string::npos);
  EXPECT_EQ(text.find("layout (yuv)"), std::string::npos);
  EXPECT_NE(text.find("uniform highp sampler2D texture0Chroma;"), std::string::npos);
  EXPECT_NE(text.find("outColor = stelmarYuvSample_texture0(vec2(0.5));"), std::string::npos);
  EXPECT_NE(text.find("uniform int stelmarYuvPlane;"), std::string::npos);
}

// Two rasters over two GraphicBuffers with one identity give the same image when the
// first went back in between; preregistering makes the one view a later create finds.
TEST_F(YuvOptimizedContextTest, SameIdentityAfterAReleaseAndPreregistrationReuseOneView) {
  HostBlock block(64, 32, 1);
  const int64_t before = HostBufferImage::createdCount();
  Ref<GraphicBufferYuv420Semiplanar> first = block.raster(7);
  context_->preregister(first.get());
  EXPECT_EQ(HostBufferImage::createdCount() - before, 1);
  EXPECT_EQ(context_->binCount(), 1);
  EGLYuv* seen = nullptr;
  {
    Ref<EGLYuv> image = imageOf(first.get());
    seen = image.get();
  }
  Ref<GraphicBufferYuv420Semiplanar> second = block.raster(7);
  Ref<EGLYuv> again = imageOf(second.get());
  EXPECT_EQ(again.get(), seen);
  EXPECT_EQ(HostBufferImage::createdCount() - before, 1);
}

// A parked view is found by identity, size and format together: another size or format
// under the same identity gets a view of its own.
TEST_F(YuvOptimizedContextTest, TheBinKeysByIdentitySizeAndFormat) {
  HostBlock small(64, 32, 1);
  HostBlock large(128, 64, 2);
  const EGLYuv* parked = nullptr;
  {
    Ref<EGLYuv> image = imageOf(small.raster(7).get());
    parked = image.get();
  }
  struct Case {
    HostBlock* block;
    int32_t format;
    bool same;
  };
  for (const Case& c : {Case{&large, kNv12, false}, Case{&small, 35, false}, Case{&small, kNv12, true}}) {
    Ref<EGLYuv> image = imageOf(c.block->raster(7, c.format).get());
    EXPECT_EQ(image.get() == parked, c.same) << c.block->width << " format " << c.format;
    EXPECT_EQ(image->width(), c.block->width);
  }
}

// Invalidation destroys every parked view; a view still in use when the host reuses its
// identity is dropped when it comes back, so the new buffer never sees it.
TEST_F(YuvOptimizedContextTest, InvalidationDropsParkedViewsAndViewsInUseWhenTheyReturn) {
  HostBlock a(64, 32, 1);
  HostBlock b(64, 32, 2);
  const int64_t live = HostBufferImage::liveCount();
  for (intptr_t identity : {1, 2, 3}) context_->preregister(a.raster(identity).get());
  Ref<EGLYuv> inUse = imageOf(a.raster(9).get());
  EXPECT_EQ(HostBufferImage::liveCount() - live, 4);
  context_->invalidateBuffers();
  EXPECT_EQ(context_->binCount(), 0);
  EXPECT_EQ(HostBufferImage::liveCount() - live, 1);
  const EGLYuv* stale = inUse.get();
  inUse.reset();
  EXPECT_EQ(context_->binCount(), 0);
  EXPECT_EQ(HostBufferImage::liveCount() - live, 0);
  const int64_t created = HostBufferImage::createdCount();
  Ref<EGLYuv> fresh = imageOf(b.raster(9).get());
  EXPECT_EQ(HostBufferImage::createdCount() - created, 1);
  (void)stale;
}

// The same identity over other memory without an invalidation: the parked view is not
// handed out for it.
TEST_F(YuvOptimizedContextTest, AViewOfAnotherNativeBufferUnderTheSameIdentityIsNotHandedOut) {
  HostBlock a(64, 32, 1);
  HostBlock b(64, 32, 2);
  context_->preregister(a.raster(5).get());
  const int64_t created = HostBufferImage::createdCount();
  Ref<EGLYuv> image = imageOf(b.raster(5).get());
  EXPECT_EQ(HostBufferImage::createdCount() - created, 1);
}

// The warning comes with the 100th distinct view and every later addition while the bin
// stays full; the 101st evicts the oldest for good.
TEST_F(YuvOptimizedContextTest, TheBinWarnsWhenFullAndEvictsTheOldest) {
  HostBlock block(16, 16, 1);
  const int64_t live = HostBufferImage::liveCount();
  LogCapture log(3);
  for (intptr_t identity = 1; identity <= 99; ++identity) context_->preregister(block.raster(identity).get());
  EXPECT_EQ(log.countOf("EGLImage recycle bin is full!"), 0);
  context_->preregister(block.raster(100).get());
  EXPECT_EQ(log.countOf("EGLImage recycle bin is full!"), 1);
  context_->preregister(block.raster(101).get());
  EXPECT_EQ(log.countOf("EGLImage recycle bin is full!"), 2);
  EXPECT_EQ(context_->binCount(), 100);
  EXPECT_EQ(HostBufferImage::liveCount() - live, 100);
  // Identity 1 was evicted: asking for it makes a new view; 2 is still parked.
  const int64_t created = HostBufferImage::createdCount();
  imageOf(block.raster(2).get()).reset();
  EXPECT_EQ(HostBufferImage::createdCount() - created, 0);
  imageOf(block.raster(1).get()).reset();
  EXPECT_EQ(HostBufferImage::createdCount() - created, 1);
}

// Formats other than 1, 2 and 4 give no EGL image; on a driver without native buffers
// (Mesa) the device view of a buffer is refused with the EGL message.
TEST_F(YuvOptimizedContextTest, CreateCheckedRefusesFormatsAndTheDriverRefusesForeignBuffers) {
  uint8_t memory[64] = {};
  EXPECT_EQ(EGLImage::createChecked(0, 4, 4, memory, context_->glContext()), nullptr);
  EXPECT_EQ(EGLImage::createChecked(3, 4, 4, memory, context_->glContext()), nullptr);
  EXPECT_RAISES(EGLImage::createChecked(4, 4, 4, memory, context_->glContext()), "EGL_NO_IMAGE_KHR returned");
  HostBlock block(16, 16, 1);
  Ref<EGLYuv> image = imageOf(block.raster(1).get());
  EXPECT_RAISES(image->toRasterDefault(), "toRasterDefault unimplemented for EGLYuv");
  EXPECT_RAISES(image->toRasterDefault(nullptr), "toRasterDefault~target unimplemented for EGLYuv");
  EXPECT_RAISES(image->copy(), "create unimplemented for class EGLYuv!");
}

// What the draws leave in the host's memory once the context publishes its writes (as
// its fence does): a YUV copy is exact in both planes; planes drawn from a two-plane
// image and a monochrome image land as (luma, chroma) and (luma, 128, 128); the copy of
// the luma plane back into a monochrome image is exact. Reads lock with usage 4, the
// write-back with usage 64.
TEST_F(YuvOptimizedContextTest, DrawsReachTheHostBuffersExactly) {
  HostBlock source(64, 32, 3);
  HostBlock target(64, 32, 99);
  Ref<EGLYuv> from = imageOf(source.raster(1).get());
  Ref<GraphicBufferYuv420Semiplanar> targetRaster = target.raster(2);
  Ref<EGLYuv> to = imageOf(targetRaster.get());
  GraphicBufferHost::calls.clear();
  DrawState::create(to.get()).setInputImage(from.get()).draw();
  context_->publishWrites();
  EXPECT_EQ(target.bytes, source.bytes);
  ASSERT_FALSE(GraphicBufferHost::calls.empty());
  EXPECT_EQ(GraphicBufferHost::calls.front().usage, kGraphicBufferUsageWrite);

  Ref<Image> luma = context_->createMonochrome(IntVector2D{64, 32});
  context_->drawLuma(from.get(), static_cast<OpenGLImage*>(luma.get()));
  Ref<RasterImage> readLuma = static_cast<GpuImage*>(luma.get())->toRaster();
  auto* mono = dynamic_cast<RasterMonochrome*>(readLuma.get());
  ASSERT_NE(mono, nullptr);
  for (int32_t y = 0; y < 32; ++y) {
    ASSERT_EQ(0, std::memcmp(mono->row(y), source.bytes.data() + static_cast<size_t>(y) * 64, 64)) << y;
  }

  DrawState::create(to.get()).setInputImage(luma.get()).draw();
  context_->publishWrites();
  EXPECT_TRUE(std::equal(target.bytes.begin(), target.bytes.begin() + 64 * 32, source.bytes.begin()));
  for (size_t i = 64 * 32; i < target.bytes.size(); ++i) ASSERT_EQ(target.bytes[i], 128) << i;
}

// Blend mode 3 in the state changes nothing: a transparent source still replaces the
// target's pixels.
TEST_F(YuvOptimizedContextTest, ABlendedDrawIsDrawnWithoutBlending) {
  HostBlock target(16, 16, 1);
  Ref<EGLYuv> to = imageOf(target.raster(1).get());
  to->fill(ColorRgba(10, 20, 30, 255));
  Ref<RasterRgba> clear = RasterRgba::create(16, 16);
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 16; ++x) clear->setPixel(x, y, ColorRgba(200, 100, 50, 0));
  }
  Ref<Image> transparent = context_->createImage(clear.get());
  DrawState::create(to.get()).setInputImage(transparent.get()).setBlendMode(BlendMode::Alpha).draw();
  context_->publishWrites();
  for (int32_t i = 0; i < 16 * 16; ++i) ASSERT_EQ(target.bytes[static_cast<size_t>(i)], 200) << i;
}

// The YUV-target context reaches host buffers the device's way wherever the display
// makes EGL images of native buffers, whatever the YUV target; on Mesa it renders
// through the same portable layers: its YUV copy and planes-to-YUV passes reach the
// host's memory exactly at its fence, its luma pass is exact, and its bin finds a view
// again.
TEST(YuvTargetContextTest, RendersIntoHostBuffersThroughThePortableLayers) {
  EXPECT_EQ(YuvPlatform::hostBufferKind({true, false}), YuvPlatform::Kind::device);
  EXPECT_EQ(YuvPlatform::hostBufferKind({false, true}), YuvPlatform::Kind::portable);
  STELMAR_REQUIRE_EGL();
  installHost();
  std::unique_ptr<OpenGLYuvTargetContext> context = OpenGLYuvTargetContext::create(nullptr);
  EXPECT_EQ(context->platform(), YuvPlatform::Kind::portable);
  HostBlock source(64, 32, 3);
  HostBlock target(64, 32, 99);
  const auto viewOf = [&context](GraphicBufferYuv420Semiplanar* raster) {
    Ref<Image> made = context->createImage(raster);
    EXPECT_NE(dynamic_cast<EGLYuv*>(made.get()), nullptr);
    return made;
  };
  Ref<Image> from = viewOf(source.raster(1).get());
  Ref<Image> to = viewOf(target.raster(2).get());
  DrawState::create(to.get()).setInputImage(from.get()).draw();
  context->fence()->wait();
  EXPECT_EQ(target.bytes, source.bytes);

  HostBlock planes(64, 32, 40);
  Ref<RasterYuv420Semiplanar> planesRaster =
      RasterYuv420Semiplanar::fromBuffer(ByteBuffer::create(planes.bytes.data(), static_cast<int32_t>(planes.bytes.size()),
                                                            false, nullptr),
                                         64, 32, 64, 64 * 32);
  Ref<Image> twoPlanes = context->createYuv420SemiplanarFrom(planesRaster.get());
  DrawState::create(to.get()).setInputImage(twoPlanes.get()).draw();
  context->fence()->wait();
  EXPECT_EQ(target.bytes, planes.bytes);

  Ref<Image> luma = context->createMonochrome(IntVector2D{64, 32});
  context->drawLuma(static_cast<EGLYuv*>(from.get()), static_cast<OpenGLImage*>(luma.get()));
  Ref<RasterImage> readLuma = static_cast<GpuImage*>(luma.get())->toRaster();
  auto* mono = dynamic_cast<RasterMonochrome*>(readLuma.get());
  ASSERT_NE(mono, nullptr);
  for (int32_t y = 0; y < 32; ++y) {
    ASSERT_EQ(0, std::memcmp(mono->row(y), source.bytes.data() + static_cast<size_t>(y) * 64, 64)) << y;
  }

  const Image* parked = from.get();
  from.reset();
  EXPECT_EQ(context->binCount(), 1);
  EXPECT_EQ(viewOf(source.raster(1).get()).get(), parked);
  // The context outlives every image it made.
  for (Ref<Image>* image : {&from, &to, &twoPlanes, &luma}) image->reset();
  context.reset();
  GraphicBufferHost::install();
}

}  // namespace
}  // namespace stelmar
