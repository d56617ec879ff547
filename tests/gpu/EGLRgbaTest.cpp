// RGBA images over host graphic buffers on Mesa, where the portable view stands in for
// the device's EGL image: the host's pixels reach the GPU when the image is made, what is
// drawn reaches the host's memory (under the write lock) when the context fences, the
// image owns its buffer, and buffers it cannot view are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "../graph/GraphicBufferHost.h"
#include "GpuTestSupport.h"
#include "Raises.h"
#include "draw/DrawState.h"
#include "draw/GraphicBuffer.h"
#include "draw/RasterRgba.h"
#include "gpu/EGLRgba.h"
#include "gpu/OpenGLContext.h"
#include "gpu/egl/YuvPlatform.h"

namespace stelmar {
namespace {

using graph_test::GraphicBufferHost;

uint8_t patternByte(int32_t x, int32_t y, int32_t c, int32_t seed) {
  return static_cast<uint8_t>((x * 13 + y * 29 + c * 71 + seed) & 0xFF);
}

class EGLRgbaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    STELMAR_REQUIRE_EGL();
    GraphicBufferHost::install();
    context_ = OpenGLContext::create(nullptr);
  }
  void TearDown() override {
    context_.reset();
    YuvPlatform::forceOfferForTesting(std::nullopt);
    GraphicBufferHost::install();
  }
  // A host buffer of format 0 whose rows of `stride` pixels hold the pattern, with the
  // padding past the width at 0xEE.
  GraphicBuffer* hostBuffer(int32_t width, int32_t height, int32_t stride, int32_t seed, int32_t format = 0) {
    auto* block = static_cast<uint8_t*>(GraphicBufferHost::newBlock(static_cast<size_t>(stride) * height * 4));
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < stride; ++x) {
        for (int32_t c = 0; c < 4; ++c) {
          block[(static_cast<size_t>(y) * stride + x) * 4 + c] = x < width ? patternByte(x, y, c, seed) : 0xEE;
        }
      }
    }
    return GraphicBuffer::create(block, block, 0, width, height, stride, format, 5);
  }
  // Whether the host's rows hold the pattern in the image's pixels and 0xEE beyond.
  static void expectHostHolds(const GraphicBuffer& buffer, int32_t seed) {
    const auto* block = static_cast<const uint8_t*>(buffer.handle());
    for (int32_t y = 0; y < buffer.size().y; ++y) {
      for (int32_t x = 0; x < buffer.stride(); ++x) {
        for (int32_t c = 0; c < 4; ++c) {
          const uint8_t want = x < buffer.size().x ? patternByte(x, y, c, seed) : 0xEE;
          ASSERT_EQ(block[(static_cast<size_t>(y) * buffer.stride() + x) * 4 + c], want)
              << x << ", " << y << " channel " << c;
        }
      }
    }
  }
  Ref<RasterRgba> patternRaster(int32_t width, int32_t height, int32_t seed) {
    Ref<RasterRgba> raster = RasterRgba::create(width, height);
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        raster->setPixel(x, y,
                         ColorRgba(patternByte(x, y, 0, seed), patternByte(x, y, 1, seed), patternByte(x, y, 2, seed),
                                   patternByte(x, y, 3, seed)));
      }
    }
    return raster;
  }

  std::unique_ptr<OpenGLContext> context_;
};

// Over a host buffer with padded rows (odd width, stride 40): the GPU view starts with
// the host's picture; a draw reaches the host's memory only when the context fences,
// under a write lock, exactly and without touching the padding.
TEST_F(EGLRgbaTest, ADrawIntoAHostBufferReachesItsMemoryAtTheFence) {
  GraphicBuffer* buffer = hostBuffer(37, 21, 40, 1);
  Ref<EGLRgba> image = EGLRgba::create(buffer, context_.get());
  EXPECT_EQ(image->graphicBuffer(), buffer);
  EXPECT_EQ(image->size().x, 37);
  EXPECT_EQ(GraphicBufferHost::count("lock"), 1);
  EXPECT_EQ(GraphicBufferHost::calls.front().usage, kGraphicBufferUsageRead);
  Ref<RasterImage> start = image->toRaster();
  const Ref<RasterRgba> first = patternRaster(37, 21, 1);
  EXPECT_EQ(start->distance(first.get(), IntBox2D::createFromValues(0, 0, 37, 21)), 0.0f);

  const Ref<RasterRgba> picture = patternRaster(37, 21, 2);
  DrawState::create(image.get()).setInputImage(picture.get()).draw();
  expectHostHolds(*buffer, 1);
  GraphicBufferHost::calls.clear();
  context_->fence()->wait();
  ASSERT_EQ(GraphicBufferHost::count("lock"), 1);
  EXPECT_EQ(GraphicBufferHost::calls.front().usage, kGraphicBufferUsageWrite);
  EXPECT_EQ(GraphicBufferHost::count("unlock"), 1);
  expectHostHolds(*buffer, 2);
  // Published once: a later fence writes nothing more.
  context_->fence()->wait();
  EXPECT_EQ(GraphicBufferHost::count("lock"), 1);
}

// The allocated buffer comes from the host's allocate callback (format 0, usage 768)
// once and goes back through its free callback once, when the image is released for
// good: at its release when it is not recyclable, else when its context goes. A parked
// image is never handed out as a plain RGBA image of its size.
TEST_F(EGLRgbaTest, AnAllocatedBufferIsAllocatedAndFreedOnce) {
  for (const bool recyclable : {false, true}) {
    SCOPED_TRACE(recyclable ? "recyclable" : "not recyclable");
    GraphicBufferHost::install();
    if (!context_) context_ = OpenGLContext::create(nullptr);
    Ref<EGLRgba> image = EGLRgba::createAllocated(24, 16, context_.get());
    ASSERT_EQ(GraphicBufferHost::count("allocate"), 1);
    EXPECT_EQ(GraphicBufferHost::calls.front().usage, kGraphicBufferUsageRender);
    EXPECT_EQ(image->graphicBuffer()->format(), 0);
    EXPECT_EQ(image->graphicBuffer()->stride(), 24);
    void* handle = image->graphicBuffer()->handle();
    image->fill(ColorRgba(9, 8, 7, 6));
    context_->fence()->wait();
    EXPECT_EQ(static_cast<const uint8_t*>(handle)[4 * (24 * 16 - 1) + 2], 7);
    image->setRecyclable(recyclable);
    const EGLRgba* parked = image.get();
    image.reset();
    if (recyclable) {
      EXPECT_EQ(GraphicBufferHost::count("free"), 0);
      Ref<Image> plain = context_->createRgba(IntVector2D{24, 16});
      EXPECT_NE(plain.get(), static_cast<const Image*>(parked));
      EXPECT_EQ(dynamic_cast<EGLRgba*>(plain.get()), nullptr);
      plain.reset();
      context_.reset();
    }
    ASSERT_EQ(GraphicBufferHost::count("free"), 1);
    EXPECT_EQ(GraphicBufferHost::count("allocate"), 1);
    EXPECT_TRUE(GraphicBufferHost::contextsNull);
  }
}

// Buffers the image cannot view and hosts that give no buffer or no address: each is
// refused with its message; a refused host buffer stays the caller's (no free), an
// allocated one is freed at once, and every lock is unlocked.
TEST_F(EGLRgbaTest, BadBuffersAndHostsAreRefused) {
  struct Case {
    const char* name;
    std::function<GraphicBuffer*()> buffer;  // none: createAllocated of 8 x 8
    std::function<void()> host;
    const char* message;
    int frees;
  };
  const auto noHost = [] {};
  const Case cases[] = {
      {"NV12 buffer", [&] { return hostBuffer(8, 8, 8, 1, 17); }, noHost,
       "EGLRgba: a graphic buffer of format 17 is not RGBA (format 0)", 0},
      {"empty buffer", [&] { return hostBuffer(0, 8, 8, 1); }, noHost, "EGLRgba: invalid size 0 x 8", 0},
      {"narrow stride", [&] { return hostBuffer(8, 8, 4, 1); }, noHost,
       "EGLRgba: stride 4 is narrower than the width 8", 0},
      {"no buffer", [] { return nullptr; }, noHost, "EGLRgba: the graphic buffer is NULL", 0},
      {"device view refused by the driver", [&] { return hostBuffer(8, 8, 8, 1); },
       [] { YuvPlatform::forceOfferForTesting(YuvPlatform::Offer{true, true}); }, "EGL_NO_IMAGE_KHR returned", 0},
      {"lock writes no address", [&] { return hostBuffer(8, 8, 8, 1); },
       [] { GraphicBufferHost::lockWritesNothing = true; },
       "UploadedBufferImage: the host's lock callback wrote no address", 0},
      {"allocated, lock writes no address", nullptr, [] { GraphicBufferHost::lockWritesNothing = true; },
       "UploadedBufferImage: the host's lock callback wrote no address", 1},
      {"allocated with a narrow stride", nullptr, [] { GraphicBufferHost::hostStride = 4; },
       "EGLRgba: stride 4 is narrower than the width 8", 1},
      {"allocate gives nothing", nullptr,
       [] {
         GraphicBuffer::registerCallbacks([](int32_t, int32_t, int32_t, int32_t, void**, void**, int32_t*, void*) {},
                                          &GraphicBufferHost::allocateFrom, &GraphicBufferHost::release,
                                          &GraphicBufferHost::lock, &GraphicBufferHost::unlock);
       },
       "GraphicBuffer: the host's allocate callback gave no buffer for 8 x 8", 0},
      {"no allocate callback", nullptr,
       [] {
         GraphicBuffer::registerCallbacks(nullptr, &GraphicBufferHost::allocateFrom, &GraphicBufferHost::release,
                                          &GraphicBufferHost::lock, &GraphicBufferHost::unlock);
       },
       "GraphicBuffer: the host's allocate callback is not registered", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GraphicBufferHost::install();
    YuvPlatform::forceOfferForTesting(std::nullopt);
    GraphicBuffer* buffer = c.buffer ? c.buffer() : nullptr;
    c.host();
    if (c.buffer) {
      EXPECT_RAISES(EGLRgba::create(buffer, context_.get()), c.message);
    } else {
      EXPECT_RAISES(EGLRgba::createAllocated(8, 8, context_.get()), c.message);
    }
    EXPECT_EQ(GraphicBufferHost::count("free"), c.frees);
    EXPECT_EQ(GraphicBufferHost::count("lock"), GraphicBufferHost::count("unlock"));
    GraphicBufferHost::install();
    if (c.frees == 0) GraphicBuffer::free(buffer);
  }
  EXPECT_RAISES(EGLRgba::createAllocated(0, 4, context_.get()), "EGLRgba: invalid size 0 x 4");
  EXPECT_EQ(GraphicBufferHost::count("allocate"), 0);
}

}  // namespace
}  // namespace stelmar
