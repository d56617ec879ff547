// The GPU pyramid: the read-back futures of its levels, and the composite generator's
// GPU path (sizes, laziness, the order of its GPU work, agreement with the CPU pyramid,
// the host YUV buffers of the YUV-optimised context).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../graph/GraphicBufferHost.h"
#include "AnalysisTestSupport.h"
#include "GpuTestSupport.h"
#include "Raises.h"
#include "analysis/GpuPyramidImage.h"
#include "analysis/PyramidImage.h"
#include "draw/GraphicBuffer.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "gpu/OpenGLContext.h"
#include "gpu/OpenGLYuvOptimizedContext.h"

namespace stelmar {
namespace {

constexpr const char* kFormatMessage = "Invalid input format in CompositePyramidGenerator!";

// What happened to the read-backs of a pyramid: waits and frees per future.
struct FutureLog {
  std::vector<int32_t> waits;
  int32_t freed = 0;
};

// A read-back future that records its waits and its end; it fails when asked to.
class CountingFuture final : public Future<Ref<RasterImage>> {
 public:
  CountingFuture(std::shared_ptr<FutureLog> log, int32_t index, std::unique_ptr<Future<Ref<RasterImage>>> inner)
      : log_(std::move(log)), index_(index), inner_(std::move(inner)) {
    if (log_->waits.size() <= static_cast<size_t>(index_)) log_->waits.resize(static_cast<size_t>(index_) + 1, 0);
  }
  ~CountingFuture() override { ++log_->freed; }
  bool waitFor(TimeSpan timeout) override {
    ++log_->waits[static_cast<size_t>(index_)];
    return inner_ != nullptr && inner_->waitFor(timeout);
  }
  void result(Ref<RasterImage>* out, const Ref<RasterImage>& fallback) override {
    if (inner_ != nullptr) {
      inner_->result(out, fallback);
    } else if (out != nullptr) {
      *out = fallback;
    }
  }

 private:
  std::shared_ptr<FutureLog> log_;
  int32_t index_;
  std::unique_ptr<Future<Ref<RasterImage>>> inner_;
};

TEST(GpuPyramidImageTest, EachLevelWaitsOnceAndTheLastReleaseFreesEveryFuture) {
  auto log = std::make_shared<FutureLog>();
  std::vector<Ref<RasterMonochrome>> rasters;
  std::vector<std::unique_ptr<GpuPyramidImage::ImageFuture>> futures;
  for (int32_t i = 0; i < 3; ++i) {
    rasters.push_back(RasterMonochrome::create(40 >> i, 30 >> i));
    futures.push_back(
        std::make_unique<CountingFuture>(log, i, std::make_unique<CompletedImageFuture>(rasters.back())));
  }
  Ref<GpuPyramidImage> pyramid = GpuPyramidImage::create(IntVector2D{40, 30}, std::move(futures));
  EXPECT_EQ(pyramid->width(), 40);
  EXPECT_EQ(pyramid->height(), 30);
  EXPECT_EQ(pyramid->topLevel(), 2);
  EXPECT_EQ(log->waits, (std::vector<int32_t>{0, 0, 0}));
  EXPECT_TRUE(pyramid->isPending(2));

  EXPECT_EQ(pyramid->getLevel(2), rasters[2].get());
  EXPECT_EQ(pyramid->getLevel(2), rasters[2].get());
  EXPECT_FALSE(pyramid->isPending(2));
  EXPECT_TRUE(pyramid->isPending(0));
  EXPECT_EQ(pyramid->level0(), rasters[0].get());
  EXPECT_EQ(log->waits, (std::vector<int32_t>{1, 0, 1}));

  // The pyramid and its futures hold the rasters until the pyramid goes.
  Image* raster0 = rasters[0].get();
  rasters.clear();
  EXPECT_EQ(raster0->width(), 40);
  EXPECT_EQ(log->freed, 0);
  pyramid.reset();
  EXPECT_EQ(log->freed, 3);
}

TEST(GpuPyramidImageTest, AReadBackWithoutAnImageRaisesAndStaysPending) {
  auto log = std::make_shared<FutureLog>();
  std::vector<std::unique_ptr<GpuPyramidImage::ImageFuture>> futures;
  futures.push_back(std::make_unique<CountingFuture>(log, 0, nullptr));
  Ref<GpuPyramidImage> pyramid = GpuPyramidImage::create(IntVector2D{8, 8}, std::move(futures));
  EXPECT_RAISES(pyramid->getLevel(0), "GpuPyramidImage: the read-back of level 0 gave no image");
  EXPECT_TRUE(pyramid->isPending(0));
  EXPECT_RAISES(GpuPyramidImage::create(IntVector2D{8, 8}, {}), "GpuPyramidImage: no levels");
}

// An OpenGL context that logs the monochrome images it makes (every GPU level is one)
// and the read-backs it starts, whose futures count their waits.
class LoggingContext final : public OpenGLContext {
 public:
  LoggingContext() : OpenGLContext(Context::createPbuffer(nullptr)), futures(std::make_shared<FutureLog>()) {}

  Ref<Image> createMonochrome(IntVector2D size) override {
    events.push_back("create " + sizeText(size));
    return OpenGLContext::createMonochrome(size);
  }
  std::unique_ptr<Future<Ref<RasterImage>>> toRasterAsync(GpuImage* image) override {
    events.push_back("read " + sizeText(image->size()));
    const auto index = static_cast<int32_t>(reads++);
    return std::make_unique<CountingFuture>(futures, index, OpenGLContext::toRasterAsync(image));
  }
  static std::string sizeText(IntVector2D size) { return std::to_string(size.x) + "x" + std::to_string(size.y); }

  std::vector<std::string> events;
  std::shared_ptr<FutureLog> futures;
  size_t reads = 0;
};

// Random bytes: every pixel differs from its neighbours, the worst case for the
// rounding of a blend.
Ref<RasterMonochrome> noise(int32_t width, int32_t height, uint32_t seed) {
  Ref<RasterMonochrome> image = RasterMonochrome::create(width, height);
  std::mt19937 random(seed);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) image->row(y)[x] = static_cast<uint8_t>(random() & 0xFF);
  }
  return image;
}

struct LevelDifference {
  int32_t max = 0;
  double mean = 0.0;  // signed, GPU minus CPU
};

LevelDifference differenceOf(const RasterMonochrome& gpu, const RasterMonochrome& cpu) {
  LevelDifference d;
  for (int32_t y = 0; y < cpu.height(); ++y) {
    for (int32_t x = 0; x < cpu.width(); ++x) {
      const int32_t delta = int32_t{gpu.row(y)[x]} - int32_t{cpu.row(y)[x]};
      d.max = std::max(d.max, std::abs(delta));
      d.mean += delta;
    }
  }
  d.mean /= static_cast<double>(cpu.width()) * cpu.height();
  return d;
}

// The GPU levels against the CPU generator's. Both sample bilinearly at pixel centres
// and blend in two stages; they differ in how the blend becomes an 8-bit value. The CPU
// blends with 7-bit weights and rounds once to nearest; the GPU filter (llvmpipe here)
// has 8-bit weights and rounds each stage to 8 bits, half up. A general resize may thus
// differ by 2 levels (1 at an exact halving), and a level also carries the difference
// of the level it is made from: level k within 2 + k. The half-up rounding leans one
// way, by up to half a level per resize (about 0.38 per halving measured): the mean
// difference of level k within (k + 1) / 2. A wrong pixel-centre convention, nearest
// sampling or a level resized from the wrong source differs by tens of levels on noise.
void expectLevelsAgree(PyramidImage& gpu, PyramidImage& cpu, const char* name) {
  ASSERT_EQ(gpu.topLevel(), cpu.topLevel());
  for (int32_t i = 0; i <= cpu.topLevel(); ++i) {
    auto* g = dynamic_cast<RasterMonochrome*>(gpu.getLevel(i));
    auto* r = dynamic_cast<RasterMonochrome*>(cpu.getLevel(i));
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->width(), r->width());
    ASSERT_EQ(g->height(), r->height());
    const LevelDifference d = differenceOf(*g, *r);
    std::printf("%s, level %d: max %d, mean %+.3f\n", name, i, d.max, d.mean);
    EXPECT_LE(d.max, 2 + i) << "level " << i;
    EXPECT_LE(std::abs(d.mean), 0.5 * (i + 1)) << "level " << i;
  }
}

class GpuPyramidTest : public ::testing::Test {
 protected:
  void SetUp() override {
    STELMAR_REQUIRE_EGL();
    context_ = std::make_unique<LoggingContext>();
  }
  void TearDown() override { context_.reset(); }

  Ref<GpuYuv420Semiplanar> upload(const RasterMonochrome& luma) {
    Ref<RasterYuv420Semiplanar> raster = RasterYuv420Semiplanar::create(luma.width(), luma.height());
    for (int32_t y = 0; y < luma.height(); ++y) std::copy(luma.row(y), luma.row(y) + luma.width(), raster->luma()->row(y));
    for (int32_t y = 0; y < raster->chroma()->height(); ++y) {
      std::fill(raster->chroma()->row(y), raster->chroma()->row(y) + 2 * raster->chroma()->width(), uint8_t{128});
    }
    return GpuYuv420Semiplanar::fromRaster(context_.get(), *raster);
  }

  std::unique_ptr<LoggingContext> context_;
};

// Nothing happens on the GPU until a level is asked for; then every resize is issued
// (level 0 at the working size, then the truncating halvings) before the first
// read-back starts, each level is waited for once, and the pyramid reports level 0's
// size. Releasing it frees every read-back.
TEST_F(GpuPyramidTest, TheFirstLevelRequestIssuesEveryResizeThenEveryReadBack) {
  Ref<GpuYuv420Semiplanar> frame = upload(*analysistest::texture(1920, 1080));
  context_->events.clear();
  LazyPyramidGenerator lazy(std::make_shared<CompositePyramidGenerator>(768, 480, 3));
  Ref<PyramidImage> pyramid = lazy.generate(frame.get(), context_.get());
  EXPECT_TRUE(context_->events.empty());
  EXPECT_EQ(pyramid->width(), 1920);

  Image* level2 = pyramid->getLevel(2);
  const std::vector<std::string> expected = {"create 768x480", "create 384x240", "create 192x120", "create 96x60",
                                             "read 768x480",   "read 384x240",   "read 192x120",   "read 96x60"};
  EXPECT_EQ(context_->events, expected);
  ASSERT_NE(dynamic_cast<RasterMonochrome*>(level2), nullptr);
  EXPECT_EQ(level2->width(), 192);
  EXPECT_EQ(level2->height(), 120);
  EXPECT_EQ(pyramid->getLevel(2), level2);
  EXPECT_EQ(context_->futures->waits, (std::vector<int32_t>{0, 0, 1, 0}));
  for (int32_t i = 0; i <= 3; ++i) {
    Image* level = pyramid->getLevel(i);
    ASSERT_NE(dynamic_cast<RasterMonochrome*>(level), nullptr) << i;
    EXPECT_EQ(level->width(), 768 >> i);
    EXPECT_EQ(level->height(), 480 >> i);
  }
  EXPECT_EQ(context_->futures->waits, (std::vector<int32_t>{1, 1, 1, 1}));
  EXPECT_EQ(context_->events.size(), expected.size());

  auto* lazyPyramid = dynamic_cast<LazyPyramidImage*>(pyramid.get());
  ASSERT_NE(lazyPyramid, nullptr);
  EXPECT_TRUE(lazyPyramid->isGenerated());
  pyramid.reset();
  EXPECT_EQ(context_->futures->freed, 4);
}

// A generated GPU pyramid reports level 0's size; odd sizes halve with truncation, and
// a monochrome GPU image is its own luma.
TEST_F(GpuPyramidTest, AMonochromeImageGivesTruncatedHalvingsAndLevelZerosSize) {
  Ref<Image> mono = context_->createImage(analysistest::texture(333, 250).get());
  CompositePyramidGenerator generator(100, 75, 2);
  Ref<PyramidImage> pyramid = generator.generate(mono.get(), context_.get());
  ASSERT_NE(dynamic_cast<GpuPyramidImage*>(pyramid.get()), nullptr);
  EXPECT_EQ(pyramid->width(), 100);
  EXPECT_EQ(pyramid->height(), 75);
  ASSERT_EQ(pyramid->topLevel(), 2);
  const IntVector2D sizes[] = {{100, 75}, {50, 37}, {25, 18}};
  for (int32_t i = 0; i <= 2; ++i) {
    EXPECT_EQ(pyramid->getLevel(i)->width(), sizes[i].x) << i;
    EXPECT_EQ(pyramid->getLevel(i)->height(), sizes[i].y) << i;
  }
}

// Textures and noise, resizes of every ratio, exact halvings and odd sizes.
TEST_F(GpuPyramidTest, LevelsAgreeWithTheCpuPyramidWithinTheRoundingOfEachResize) {
  struct Case {
    const char* name;
    Ref<RasterMonochrome> source;
    IntVector2D size;
    int32_t levels;
  };
  const Case cases[] = {
      {"1080p texture to 768 x 480", analysistest::texture(1920, 1080, 0.3f, 0.7f, 0, 11, 60.0), {768, 480}, 3},
      {"1080p noise to 768 x 480", noise(1920, 1080, 3), {768, 480}, 3},
      {"exact halving of noise", noise(1536, 960, 5), {768, 480}, 4},
      {"odd sizes of noise", noise(333, 250, 9), {100, 75}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ref<GpuYuv420Semiplanar> frame = upload(*c.source);
    CompositePyramidGenerator generator(c.size.x, c.size.y, c.levels);
    Ref<PyramidImage> gpu = generator.generate(frame.get(), context_.get());
    Ref<PyramidImage> cpu = RasterPyramidGenerator(c.size.x, c.size.y, c.levels).generateFrom(*c.source);
    expectLevelsAgree(*gpu, *cpu, c.name);
  }
}

TEST_F(GpuPyramidTest, AGpuImageWithoutLumaIsRefused) {
  Ref<Image> rgba = context_->createRgba(IntVector2D{64, 48});
  CompositePyramidGenerator generator(32, 24, 1);
  EXPECT_RAISES(generator.generate(rgba.get(), context_.get()), kFormatMessage);
}

constexpr int32_t kNv12 = 17;

// The YUV-optimised context's frames are host buffers: their luma is drawn out on the
// GPU and resized like any other, and only that context can draw it.
class GpuPyramidYuvOptimizedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    STELMAR_REQUIRE_EGL();
    graph_test::GraphicBufferHost::install();
    GraphicBuffer::registerCallbacks(nullptr, nullptr, [](void*, intptr_t, void*) {},
                                     &graph_test::GraphicBufferHost::lock, &graph_test::GraphicBufferHost::unlock);
    context_ = OpenGLYuvOptimizedContext::create(nullptr);
  }
  void TearDown() override {
    context_.reset();
    graph_test::GraphicBufferHost::install();
  }
  std::unique_ptr<OpenGLYuvOptimizedContext> context_;
};

TEST_F(GpuPyramidYuvOptimizedTest, AHostBuffersLumaGivesTheSamePyramidAsItsRaster) {
  constexpr int32_t kWidth = 640;
  constexpr int32_t kHeight = 360;
  Ref<RasterMonochrome> luma = noise(kWidth, kHeight, 21);
  std::vector<uint8_t> bytes(static_cast<size_t>(kWidth) * kHeight * 3 / 2, 128);
  for (int32_t y = 0; y < kHeight; ++y) std::copy(luma->row(y), luma->row(y) + kWidth, bytes.data() + y * kWidth);
  GraphicBuffer* buffer =
      GraphicBuffer::createV2(bytes.data(), bytes.data(), 1, kWidth, kHeight, kWidth, kNv12, 0, 1);
  Ref<GraphicBufferYuv420Semiplanar> raster =
      GraphicBufferYuv420Semiplanar::create(buffer, kWidth, kHeight, kWidth, kWidth * kHeight);
  Ref<Image> image = context_->createImage(raster.get());
  ASSERT_NE(dynamic_cast<EGLYuv*>(image.get()), nullptr);

  CompositePyramidGenerator generator(320, 200, 2);
  EXPECT_RAISES(generator.generate(image.get(), nullptr), kFormatMessage);
  Ref<PyramidImage> gpu = generator.generate(image.get(), context_.get());
  Ref<PyramidImage> cpu = RasterPyramidGenerator(320, 200, 2).generateFrom(*luma);
  // The luma is drawn out of the buffer exactly, so the resizes alone differ.
  expectLevelsAgree(*gpu, *cpu, "host buffer");
}

}  // namespace
}  // namespace stelmar
