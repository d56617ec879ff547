// The graphic-buffer context over host YUV buffers on Mesa: the host allocates an RGBA
// view over each YUV buffer's own memory; the context reads a buffer by unpacking its
// view and writes one by packing into it, both exact, keeps each view for the buffer's
// identity, and reads images back asynchronously into RGBA buffers of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "GpuTestSupport.h"
#include "Raises.h"
#include "draw/GraphicBuffer.h"
#include "draw/RasterMonochrome.h"
#include "draw/RasterRgba.h"
#include "draw/RasterUv.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "gpu/OpenGLGraphicBufferContext.h"

namespace stelmar {
namespace {

constexpr int32_t kNv12 = 17;

// A host whose YUV buffers are blocks of the test, with the allocation value the block's
// address: a view allocated from a buffer is the same memory. Buffers it allocates on
// its own are fresh blocks, freed with their buffer.
struct AliasingHost {
  struct From {
    int32_t width, height, format, usage, stride;
    intptr_t parent;
  };
  static inline std::vector<From> froms;
  // Released from host threads too.
  static inline std::mutex allocatedMutex;
  static inline std::set<void*> allocated;
  static inline std::atomic<int> allocates{0};
  static inline std::atomic<int> frees{0};
  static inline std::vector<int32_t> lockUsages;  // the context's thread only

  static void install() {
    froms.clear();
    lockUsages.clear();
    allocates = 0;
    frees = 0;
    GraphicBuffer::registerCallbacks(&allocate, &allocateFrom, &release, &lock, &unlock);
  }
  static void allocate(int32_t width, int32_t height, int32_t, int32_t, void** handle, void** native, int32_t* stride,
                       void*) {
    ++allocates;
    *handle = std::calloc(static_cast<size_t>(width) * height * 4, 1);
    *native = *handle;
    *stride = width;
    std::lock_guard<std::mutex> lock(allocatedMutex);
    allocated.insert(*handle);
  }
  static void allocateFrom(int32_t width, int32_t height, int32_t format, int32_t usage, int32_t stride,
                           intptr_t parent, intptr_t, void** handle, void** native, void*) {
    froms.push_back({width, height, format, usage, stride, parent});
    *handle = reinterpret_cast<void*>(parent);
    *native = *handle;
  }
  static void release(void* handle, intptr_t, void*) {
    ++frees;
    std::lock_guard<std::mutex> lock(allocatedMutex);
    if (allocated.erase(handle) != 0) std::free(handle);
  }
  static void lock(void* handle, int32_t usage, void** out, void*) {
    lockUsages.push_back(usage);
    *out = handle;
  }
  static void unlock(void*, void*) {}
};

uint8_t patternByte(size_t i, int32_t seed) { return static_cast<uint8_t>((i * 37 + static_cast<size_t>(seed)) & 0xFF); }

// A YUV block of width x height with `gapRows` rows between the planes, every byte of the
// pattern (padding and gap included).
struct YuvBlock {
  int32_t width, height, stride, gapRows;
  std::vector<uint8_t> bytes;
  YuvBlock(int32_t w, int32_t h, int32_t s, int32_t gap, int32_t seed)
      : width(w), height(h), stride(s), gapRows(gap), bytes(static_cast<size_t>(s) * (h + gap + (h + 1) / 2)) {
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = patternByte(i, seed);
  }
  int32_t chromaOffset() const { return stride * (height + gapRows); }
  Ref<GraphicBufferYuv420Semiplanar> raster(intptr_t identity) {
    // The record is as tall as the gap needs: it says how much memory the host has.
    GraphicBuffer* buffer = GraphicBuffer::createV2(bytes.data(), bytes.data(), reinterpret_cast<intptr_t>(bytes.data()),
                                                    width, height + 2 * gapRows, stride, kNv12, 0, identity);
    return GraphicBufferYuv420Semiplanar::create(buffer, width, height, stride, chromaOffset());
  }
  const uint8_t* lumaRow(int32_t y) const { return bytes.data() + static_cast<size_t>(y) * stride; }
  const uint8_t* chromaRow(int32_t y) const { return bytes.data() + chromaOffset() + static_cast<size_t>(y) * stride; }
};

// Whether two packed rasters hold the same pixel bytes (padding aside).
void expectSameRows(const RasterPacked& a, const RasterPacked& b) {
  ASSERT_EQ(a.width(), b.width());
  ASSERT_EQ(a.height(), b.height());
  ASSERT_EQ(a.channels(), b.channels());
  for (int32_t y = 0; y < a.height(); ++y) {
    ASSERT_EQ(0, std::memcmp(a.row(y), b.row(y), static_cast<size_t>(a.width()) * a.channels())) << "row " << y;
  }
}

void expectSamePlanes(const RasterYuv420Semiplanar& a, const RasterYuv420Semiplanar& b) {
  expectSameRows(*a.luma(), *b.luma());
  expectSameRows(*a.chroma(), *b.chroma());
}

class GraphicBufferContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    STELMAR_REQUIRE_EGL();
    AliasingHost::install();
    context_ = OpenGLGraphicBufferContext::create(nullptr);
  }
  void TearDown() override {
    context_.reset();
    AliasingHost::install();
  }
  std::unique_ptr<OpenGLGraphicBufferContext> context_;
};

// A buffer of odd width and height, padded rows and two gap rows: the view the host
// allocates covers the rows up to the chroma plane's end at stride / 4 pixels; the image
// unpacked from it holds both planes exactly; a buffer of the same identity finds the
// parked view again, and an invalidation frees it.
TEST_F(GraphicBufferContextTest, AHostBufferIsReadExactlyThroughOneViewPerIdentity) {
  YuvBlock block(37, 21, 48, 2, 1);
  Ref<GraphicBufferYuv420Semiplanar> raster = block.raster(7);
  Ref<Image> image = context_->createImage(raster.get());
  auto* yuv = dynamic_cast<GpuYuv420Semiplanar*>(image.get());
  ASSERT_NE(yuv, nullptr);
  ASSERT_EQ(AliasingHost::froms.size(), 1u);
  const AliasingHost::From& from = AliasingHost::froms.front();
  EXPECT_EQ(from.width, 12);
  EXPECT_EQ(from.height, 21 + 2 + 11);
  EXPECT_EQ(from.stride, 12);
  EXPECT_EQ(from.format, 0);
  EXPECT_EQ(from.usage, kGraphicBufferUsageRender);
  EXPECT_EQ(from.parent, reinterpret_cast<intptr_t>(block.bytes.data()));
  Ref<RasterImage> read = yuv->toRaster();
  expectSamePlanes(*raster, static_cast<RasterYuv420Semiplanar&>(*read));

  image.reset();
  EXPECT_EQ(context_->binCount(), 1);
  Ref<GraphicBufferYuv420Semiplanar> again = block.raster(7);
  Ref<Image> second = context_->createImage(again.get());
  EXPECT_EQ(AliasingHost::froms.size(), 1u);
  second.reset();
  context_->invalidateBuffers();
  EXPECT_EQ(context_->binCount(), 0);
  EXPECT_EQ(AliasingHost::frees.load(), 1);
  context_->preregister(again.get());
  EXPECT_EQ(AliasingHost::froms.size(), 2u);
  EXPECT_EQ(context_->binCount(), 1);
}

// A two-plane image packed into a host buffer lands in its planes exactly once the
// returned fence is done (the write-back under the write lock), and the gap rows
// between the planes keep the host's bytes.
TEST_F(GraphicBufferContextTest, ATwoPlaneImageIsWrittenIntoTheHostBufferExactly) {
  YuvBlock target(38, 21, 40, 1, 2);
  const std::vector<uint8_t> gap(target.lumaRow(21), target.lumaRow(21) + 40);
  Ref<RasterYuv420Semiplanar> picture = RasterYuv420Semiplanar::create(38, 21);
  for (int32_t y = 0; y < 21; ++y) {
    for (int32_t x = 0; x < 38; ++x) picture->luma()->row(y)[x] = patternByte(static_cast<size_t>(x * 3 + y * 101), 9);
  }
  for (int32_t y = 0; y < 11; ++y) {
    for (int32_t x = 0; x < 38; ++x) picture->chroma()->row(y)[x] = patternByte(static_cast<size_t>(x * 5 + y * 71), 4);
  }
  Ref<Image> image = context_->createYuv420SemiplanarFrom(picture.get());
  Ref<GraphicBufferYuv420Semiplanar> raster = target.raster(3);
  AliasingHost::lockUsages.clear();
  context_->toRasterInto(static_cast<GpuImage*>(image.get()), raster.get())->wait();
  ASSERT_FALSE(AliasingHost::lockUsages.empty());
  EXPECT_EQ(AliasingHost::lockUsages.back(), kGraphicBufferUsageWrite);
  expectSamePlanes(*picture, *raster);
  EXPECT_TRUE(std::equal(gap.begin(), gap.end(), target.lumaRow(21)));
}

// Every kind read back asynchronously equals its plain read-back; the raster lies in an
// RGBA buffer of the context's, which goes back to its queue when the raster goes and
// serves the next read-back of the size.
TEST_F(GraphicBufferContextTest, AsynchronousReadBacksMatchThePlainOnesAndReuseTheirBuffers) {
  YuvBlock block(37, 21, 40, 0, 5);
  Ref<GraphicBufferYuv420Semiplanar> raster = block.raster(1);
  Ref<Image> yuv = context_->createImage(raster.get());
  auto* planes = static_cast<GpuYuv420Semiplanar*>(yuv.get());
  Ref<RasterRgba> rgbaPicture = RasterRgba::create(37, 21);
  for (int32_t y = 0; y < 21; ++y) {
    for (int32_t x = 0; x < 37; ++x) rgbaPicture->setPixel(x, y, ColorRgba(x * 6, y * 11, x + y, 200));
  }
  Ref<Image> rgba = context_->createImage(rgbaPicture.get());
  for (GpuImage* image : {planes->luma(), planes->chroma(), static_cast<GpuImage*>(rgba.get()),
                          static_cast<GpuImage*>(planes)}) {
    SCOPED_TRACE(image->className());
    const int allocates = AliasingHost::allocates.load();
    const Ref<RasterImage> plain = image->toRaster();
    for (int round = 0; round < 2; ++round) {
      std::unique_ptr<Future<Ref<RasterImage>>> future = context_->toRasterAsync(image);
      ASSERT_TRUE(future->wait());
      Ref<RasterImage> read;
      future->result(&read, Ref<RasterImage>());
      ASSERT_TRUE(read);
      ASSERT_EQ(read->className(), plain->className());
      if (auto* yuvRead = dynamic_cast<RasterYuv420Semiplanar*>(read.get())) {
        expectSamePlanes(static_cast<RasterYuv420Semiplanar&>(*plain), *yuvRead);
      } else {
        expectSameRows(static_cast<RasterPacked&>(*plain), static_cast<RasterPacked&>(*read));
      }
      const int32_t queued = context_->readBackCount();
      read.reset();
      future.reset();
      EXPECT_EQ(context_->readBackCount(), queued + 1);
    }
    EXPECT_EQ(AliasingHost::allocates.load(), allocates + 1);
  }
}

// Read-back rasters are released on host threads while the context's thread makes more:
// each buffer goes back to the queue from whichever thread lets go of it last (one the
// queue evicts then waits for the context's thread), every raster holds its own
// picture until it is released, and the queue never exceeds its 32 buffers.
TEST_F(GraphicBufferContextTest, ReadBackRastersReleasedOnHostThreadsStress) {
  constexpr int kRounds = 240;
  constexpr int kWorkers = 4;
  std::vector<Ref<Image>> images;
  for (int i = 0; i < 3; ++i) {
    Ref<RasterMonochrome> picture = RasterMonochrome::create(64, 8);
    for (int32_t y = 0; y < 8; ++y) std::memset(picture->row(y), 40 * i + y, 64);
    images.push_back(context_->createImage(picture.get()));
  }
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::pair<int, Ref<RasterImage>>> handed;
  bool done = false;
  std::atomic<int> wrong{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&] {
      for (;;) {
        std::pair<int, Ref<RasterImage>> item;
        {
          std::unique_lock<std::mutex> lock(mutex);
          ready.wait(lock, [&] { return done || !handed.empty(); });
          if (handed.empty()) return;
          item = std::move(handed.front());
          handed.pop_front();
        }
        const auto& raster = static_cast<const RasterMonochrome&>(*item.second);
        for (int32_t y = 0; y < 8; ++y) {
          if (raster.row(y)[63] != static_cast<uint8_t>(40 * item.first + y)) ++wrong;
        }
        item.second.reset();
      }
    });
  }
  for (int round = 0; round < kRounds; ++round) {
    const int which = round % 3;
    std::unique_ptr<Future<Ref<RasterImage>>> future =
        context_->toRasterAsync(static_cast<GpuImage*>(images[static_cast<size_t>(which)].get()));
    EXPECT_TRUE(future->wait());
    Ref<RasterImage> read;
    future->result(&read, Ref<RasterImage>());
    EXPECT_LE(context_->readBackCount(), OpenGLGraphicBufferContext::kReadBackCapacity);
    {
      std::lock_guard<std::mutex> lock(mutex);
      handed.emplace_back(which, std::move(read));
    }
    ready.notify_one();
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  ready.notify_all();
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_LE(context_->readBackCount(), OpenGLGraphicBufferContext::kReadBackCapacity);
  context_->deletePending();
  EXPECT_EQ(context_->pendingReleaseCount(), 0);
  images.clear();
  context_.reset();
  EXPECT_EQ(AliasingHost::frees.load(), AliasingHost::allocates.load());
}

// Layouts whose bytes fall on no whole view pixels and rows are refused; the supported
// values come from the graphic buffers' list, which is empty.
TEST_F(GraphicBufferContextTest, LayoutsOffThePixelGridAreRefused) {
  YuvBlock oddStride(30, 8, 30, 0, 1);
  EXPECT_RAISES(context_->createImage(oddStride.raster(1).get()),
                "OpenGLGraphicBufferContext: stride 30 is no multiple of 4 bytes");
  // A buffer record of 10 rows holds an image of 8 whose chroma plane starts half a row late.
  std::vector<uint8_t> bytes(static_cast<size_t>(32) * 15);
  GraphicBuffer* buffer = GraphicBuffer::createV2(bytes.data(), bytes.data(), reinterpret_cast<intptr_t>(bytes.data()),
                                                  32, 10, 32, kNv12, 0, 2);
  Ref<GraphicBufferYuv420Semiplanar> halfRow = GraphicBufferYuv420Semiplanar::create(buffer, 32, 8, 32, 32 * 8 + 16);
  EXPECT_RAISES(context_->createImage(halfRow.get()),
                "OpenGLGraphicBufferContext: chroma offset 272 is no whole number of rows of 32 bytes");
  EXPECT_TRUE(AliasingHost::froms.empty());
  EXPECT_EQ(context_->nearestSupported(1000, NearestMode::NotBelow), 1000);
  EXPECT_FALSE(context_->isSupported(1000));
}

}  // namespace
}  // namespace stelmar
