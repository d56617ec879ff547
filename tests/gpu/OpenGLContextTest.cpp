/*
 * Uploads rasters into images of an OpenGL context on EGL, reads them back and compares the bytes
 * with the source, and checks how the context recycles, evicts and refuses images. The fixture
 * gives each test its own context, so the recycle count starts afresh. Dropping the last reference
 * to an image parks it in the context's queue, and a later request for the same kind and size
 * takes it out again, so the order of releases and creations decides what the counts show. Two
 * tests drop images on other threads to check that parking works there and that deletion waits for
 * the context's own thread.
 */
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "GpuTestSupport.h"
#include "Raises.h"
#include "gpu/RenderFence.h"
#include "draw/Color.h"
#include "draw/RasterMonochrome.h"
#include "draw/RasterRgb.h"
#include "draw/RasterRgba.h"
#include "draw/RasterUv.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "gpu/OpenGLContext.h"
#include "gpu/egl/EGLExtensions.h"
#include "gpu/opengl/FramebufferObject.h"

namespace stelmar {
namespace {


class OpenGLContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    STELMAR_REQUIRE_EGL();
    context_ = OpenGLContext::create(nullptr);
  }
  // Runs after the test body, whose local handles are gone by then, so the images are released
  // while their context still exists.
  void TearDown() override { context_.reset(); }

  std::unique_ptr<OpenGLContext> context_;
};

// Every byte of every row distinct from its neighbours, padding included.
void fillPattern(RasterPacked& raster, int32_t seed) {
  for (int32_t y = 0; y < raster.height(); ++y) {
    for (int32_t x = 0; x < raster.stride(); ++x) {
      // A step of 11 along a row is odd, so the values repeat only after 256 bytes. With seed 1,
      // row 2, byte 3 is 74 + 33 + 1 = 108.
      raster.row(y)[x] = static_cast<uint8_t>((y * 37 + x * 11 + seed) & 0xFF);
    }
  }
}

// Compares the first width x channels bytes of each row.
void expectSameRows(const RasterPacked& expected, const RasterPacked& actual) {
  // A failed ASSERT leaves only this helper; the calling test carries on.
  ASSERT_EQ(expected.width(), actual.width());
  ASSERT_EQ(expected.height(), actual.height());
  // The two strides may differ, so padding is left out: a row of 100 monochrome texels compares
  // 100 bytes even when the target's stride is 128.
  const size_t rowBytes = static_cast<size_t>(expected.width()) * static_cast<size_t>(expected.channels());
  for (int32_t y = 0; y < expected.height(); ++y) {
    ASSERT_EQ(0, std::memcmp(expected.row(y), actual.row(y), rowBytes)) << "row " << y;
  }
}

Ref<RasterPacked> asPacked(Ref<RasterImage> image) {
  auto* packed = dynamic_cast<RasterPacked*>(image.get());
  // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. The parameter's
  // reference ends with the call, so the returned handle has to hold its own.
  EXPECT_NE(packed, nullptr);
  return Ref<RasterPacked>::share(packed);
}

Ref<RasterPacked> makeRaster(int32_t channels, int32_t width, int32_t height) {
  switch (channels) {
    case 1:
      return RasterMonochrome::create(width, height);
    case 2:
      return RasterUv::create(width, height);
    case 4:
      return RasterRgba::create(width, height);
    // Three channels end up here too; the callers pass 1, 2 or 4.
    default:
      return nullptr;
  }
}

struct RoundTrip {
  int32_t channels;
  int32_t width;
  int32_t height;
  // In bytes: width times channels, rounded up to a multiple of 4. Two channels at width 319 make
  // 638 bytes, hence 640.
  int32_t expectedStride;
};

TEST_F(OpenGLContextTest, UploadedRastersReadBackByteExact) {
  const RoundTrip cases[] = {
      {1, 640, 480, 640}, {1, 638, 480, 640}, {1, 1, 1, 4},   {1, 3, 5, 4},    {2, 320, 240, 640},
      {2, 319, 7, 640},   {2, 1, 3, 4},       {4, 640, 480, 2560}, {4, 17, 3, 68},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.width << " x " << c.height);
    Ref<RasterPacked> source = makeRaster(c.channels, c.width, c.height);
    // The seed follows the width, so cases of different widths hold different bytes.
    fillPattern(*source, c.width);
    Ref<Image> image = context_->createImage(source.get());
    auto* gpu = dynamic_cast<OpenGLImage*>(image.get());
    ASSERT_NE(gpu, nullptr);
    EXPECT_EQ(gpu->format(), c.channels);
    Ref<RasterPacked> back = asPacked(gpu->toRaster());
    EXPECT_EQ(back->stride(), c.expectedStride);
    expectSameRows(*source, *back);
    // The bytes past the width repeat the last texel of the row.
    const int32_t rowBytes = c.width * c.channels;
    // With one channel and width 638, bytes 638 and 639 both equal byte 637. With two channels and
    // width 319, bytes 638 and 639 equal bytes 636 and 637: the remainder keeps each channel in
    // its place.
    for (int32_t y = 0; y < c.height; ++y) {
      for (int32_t x = rowBytes; x < back->stride(); ++x) {
        ASSERT_EQ(back->row(y)[x], source->row(y)[rowBytes - c.channels + (x - rowBytes) % c.channels])
            << "padding byte " << x << " of row " << y;
      }
    }
  }
}

// The read in the texture's own format (where the driver offers it, as Mesa does) and
// the RGBA packing draw of a driver that reads only RGBA give the same bytes, row
// padding included, into rasters of the image's size, wider strides and more rows.
TEST_F(OpenGLContextTest, OwnFormatReadBackEqualsThePackingDraw) {
  struct Case {
    // The stride is in bytes. rasterHeight is the target's row count, which may exceed the image's
    // height.
    int32_t channels, width, height, stride, rasterHeight;
  };
  const Case cases[] = {{1, 1, 1, 4, 1},   {1, 3, 5, 4, 5},     {1, 37, 6, 40, 6}, {1, 37, 6, 64, 9},
                        {1, 640, 3, 640, 3}, {2, 1, 3, 4, 3},   {2, 19, 4, 40, 4}, {2, 19, 4, 48, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.width << " x " << c.height << ", stride "
                                    << c.stride << ", " << c.rasterHeight << " rows");
    Ref<RasterPacked> source = makeRaster(c.channels, c.width, c.height);
    fillPattern(*source, c.width + 5);
    Ref<Image> image = context_->createImage(source.get());
    const auto read = [&](bool ownFormat) {
      // Both branches are converted to the base handle because the conditional operator needs one
      // common type.
      Ref<RasterPacked> raster = c.channels == 1
                                     ? Ref<RasterPacked>(RasterMonochrome::newWithStride(c.width, c.rasterHeight, c.stride))
                                     : Ref<RasterPacked>(RasterUv::newWithStride(c.width, c.rasterHeight, c.stride));
      // A known fill makes bytes that a read leaves alone equal in both runs. The whole buffer is
      // returned, so a write past the image in one way of reading but not the other shows up as a
      // difference.
      std::memset(raster->data(), 0xA5, static_cast<size_t>(raster->buffer()->size()));
      // The switch belongs to the class, not to this image, so it outlasts the call and has to be
      // set back to true for later reads.
      FramebufferObject::setOwnFormatReadsForTesting(ownFormat);
      static_cast<GpuImage&>(*image).toRasterDefault(raster.get());
      FramebufferObject::setOwnFormatReadsForTesting(true);
      return std::vector<uint8_t>(raster->data(), raster->data() + raster->buffer()->size());
    };
    // The two calls may be evaluated in either order; each sets its own mode first.
    EXPECT_EQ(read(true), read(false));
  }
}

TEST_F(OpenGLContextTest, ReadBackIntoPaddedAndLargerRasters) {
  Ref<RasterMonochrome> source = RasterMonochrome::create(100, 9);
  fillPattern(*source, 3);
  Ref<Image> image = context_->createImage(source.get());
  // A stride of 128 packs through a 32-wide RGBA image; the row data stays in place.
  Ref<RasterMonochrome> target = RasterMonochrome::newWithStride(100, 9, 128);
  // The target is compared only after wait() returns, as the read-back may still be under way
  // before that.
  static_cast<GpuImage&>(*image).toRasterInto(target.get())->wait();
  expectSameRows(*source, *target);

  Ref<RasterUv> uv = RasterUv::create(21, 4);
  fillPattern(*uv, 9);
  Ref<Image> uvImage = context_->createImage(uv.get());
  // 21 pairs take 42 bytes, so 44 would be the smallest stride in multiples of 4; 48 leaves a
  // wider gap, 12 RGBA texels a row.
  Ref<RasterUv> uvTarget = RasterUv::newWithStride(21, 4, 48);
  static_cast<GpuImage&>(*uvImage).toRasterInto(uvTarget.get())->wait();
  expectSameRows(*uv, *uvTarget);
}

TEST_F(OpenGLContextTest, ReadBackRefusals) {
  Ref<Image> mono = context_->createMonochrome({638, 4});
  // 638 leaves a remainder of 2 when divided by 4. The stride holds the row exactly, so the
  // alignment alone is at fault.
  Ref<RasterMonochrome> badStride = RasterMonochrome::newWithStride(638, 4, 638);
  EXPECT_EQ(raisedMessage([&] { static_cast<GpuImage&>(*mono).toRasterDefault(badStride.get()); }),
            "toRasterDefault requires a target stride in multiples of 4 bytes!");
  // Refused before any GPU work: no packing image was taken and parked.
  EXPECT_EQ(context_->recycledCount(), 0);

  Ref<Image> uv = context_->createUv({7, 2});
  // 7 pairs fill 14 bytes, again enough for the row but no multiple of 4.
  Ref<RasterUv> badUv = RasterUv::newWithStride(7, 2, 14);
  EXPECT_EQ(raisedMessage([&] { static_cast<GpuImage&>(*uv).toRasterDefault(badUv.get()); }),
            "toRasterDefault requires a target stride in multiples of 4 bytes!");

  Ref<Image> rgb = context_->createRgb({4, 4});
  Ref<RasterRgb> rgbRaster = RasterRgb::create(4, 4);
  EXPECT_EQ(raisedMessage([&] { static_cast<GpuImage&>(*rgb).toRasterDefault(); }),
            "toRasterDefault not implemented for RGB");
  EXPECT_EQ(raisedMessage([&] { static_cast<GpuImage&>(*rgb).toRasterDefault(rgbRaster.get()); }),
            "toRasterDefault~target not implemented for RGB");

  // A raster of another kind would be written with the wrong layout.
  Ref<RasterRgba> rgba = RasterRgba::create(638, 4);
  EXPECT_NE(raisedMessage([&] { static_cast<GpuImage&>(*mono).toRasterDefault(rgba.get()); }), "");
  EXPECT_EQ(raisedMessage([&] { mono->distance(mono.get(), IntBox2D{}); }),
            "Using unimplemented function distance in GpuImage class");
  EXPECT_EQ(raisedMessage([&] {
              context_->packToRgba(&static_cast<OpenGLImage&>(*rgb), &static_cast<OpenGLImage&>(*rgb),
                                   IntBox2D::createFromValues(0, 0, 1, 1));
            }),
            "invalid type of GpuImage in packToRgba");
  // The argument is an image already on the GPU, where the other calls pass a raster.
  EXPECT_EQ(raisedMessage([&] { context_->createImage(rgb.get()); }),
            "Unknown input format in OpenGLContext createImage");
}

TEST_F(OpenGLContextTest, UploadOfOtherKindsChangesNothingAndSmallRastersRaise) {
  Ref<RasterMonochrome> source = RasterMonochrome::create(8, 8);
  fillPattern(*source, 1);
  Ref<Image> image = context_->createImage(source.get());
  auto& gpu = static_cast<GpuImage&>(*image);

  Ref<RasterRgb> rgb = RasterRgb::create(8, 8);
  fillPattern(*rgb, 77);
  // The size matches and only the kind differs; the call returns without raising and leaves the
  // texels as they were.
  gpu.upload(rgb.get());
  expectSameRows(*source, *asPacked(gpu.toRaster()));

  Ref<RasterMonochrome> small = RasterMonochrome::create(8, 7);
  EXPECT_NE(raisedMessage([&] { gpu.upload(small.get()); }), "");
  // The raster one row short must be refused before anything is written, so the first upload is
  // still intact.
  expectSameRows(*source, *asPacked(gpu.toRaster()));
}

TEST_F(OpenGLContextTest, ReleasedImagesAreHandedOutAgainByExactKindAndSize) {
  Image* first = nullptr;
  {
    Ref<Image> image = context_->createRgba({640, 480});
    // Kept as a bare address for comparison only. It holds no reference, so the image is parked
    // when the scope ends.
    first = image.get();
  }
  EXPECT_EQ(context_->recycledCount(), 1);
  Ref<Image> again = context_->createRgba({640, 480});
  EXPECT_EQ(again.get(), first);
  // A recycled image comes back with the new handle as its sole owner, just like a new one.
  EXPECT_EQ(again->referenceCount(), 1);
  EXPECT_EQ(context_->recycledCount(), 0);

  Image* mono = nullptr;
  {
    Ref<Image> image = context_->createMonochrome({640, 480});
    mono = image.get();
  }
  // Each of the next three requests differs from the parked image in one respect, its height or
  // its kind, so none may take it.
  Ref<Image> taller = context_->createMonochrome({640, 481});
  Ref<Image> rgba = context_->createRgba({640, 480});
  Ref<Image> uv = context_->createUv({640, 480});
  EXPECT_NE(taller.get(), mono);
  EXPECT_NE(rgba.get(), mono);
  EXPECT_NE(uv.get(), mono);
  EXPECT_EQ(context_->recycledCount(), 1);
  EXPECT_EQ(context_->createMonochrome({640, 480}).get(), mono);
}

TEST_F(OpenGLContextTest, RecycledImageIsRefilledByCreateImage) {
  Ref<RasterMonochrome> a = RasterMonochrome::create(16, 4);
  Ref<RasterMonochrome> b = RasterMonochrome::create(16, 4);
  fillPattern(*a, 1);
  // Different seeds, so texels left over from the first upload would fail the comparison.
  fillPattern(*b, 100);
  Image* first = nullptr;
  {
    Ref<Image> image = context_->createImage(a.get());
    first = image.get();
  }
  Ref<Image> image = context_->createImage(b.get());
  EXPECT_EQ(image.get(), first);
  expectSameRows(*b, *asPacked(static_cast<GpuImage&>(*image).toRaster()));
}

TEST_F(OpenGLContextTest, FullQueueEvictsTheOldest) {
  GLuint oldestTexture = 0;
  {
    std::vector<Ref<Image>> images;
    for (int32_t i = 0; i < OpenGLContext::kRecycleCapacity + 1; ++i) {
      // Widths run from 1 to capacity + 1, so each image can be asked for by its size alone.
      images.push_back(context_->createMonochrome({i + 1, 1}));
    }
    oldestTexture = static_cast<OpenGLImage&>(*images[0]).texture().name();
    ASSERT_TRUE(glIsTexture(oldestTexture));
    // Released one by one from the front, so that the image of width 1 is surely the oldest; the
    // standard leaves open the order in which a vector destroys its elements.
    for (Ref<Image>& image : images) image.reset();
  }
  EXPECT_EQ(context_->recycledCount(), OpenGLContext::kRecycleCapacity);
  EXPECT_FALSE(context_->takeRecycled<OpenGLMonochrome>({1, 1}));
  // Evicted for good: its texture is gone.
  EXPECT_FALSE(glIsTexture(oldestTexture));
  Ref<OpenGLMonochrome> second = context_->takeRecycled<OpenGLMonochrome>({2, 1});
  // Width 61 exists only if the capacity is at least 60, so this line depends on that constant.
  Ref<OpenGLMonochrome> last = context_->takeRecycled<OpenGLMonochrome>({61, 1});
  EXPECT_TRUE(second);
  EXPECT_TRUE(last);
  EXPECT_EQ(context_->recycledCount(), OpenGLContext::kRecycleCapacity - 2);
}

TEST_F(OpenGLContextTest, AnImageEvictedOnAnotherThreadIsDeletedOnTheContextsThreadStress) {
  std::vector<Ref<Image>> images;
  for (int32_t i = 0; i < OpenGLContext::kRecycleCapacity + 1; ++i) {
    images.push_back(context_->createMonochrome({i + 1, 2}));
  }
  const GLuint oldestTexture = static_cast<OpenGLImage&>(*images[0]).texture().name();
  // These releases fill the queue exactly, without evicting anything. The one on the other thread
  // then pushes out the first image.
  for (int32_t i = 0; i < OpenGLContext::kRecycleCapacity; ++i) images[i].reset();
  // No EGL context is current on that thread, so GL calls there would go nowhere.
  std::thread([&images] { images.back().reset(); }).join();
  EXPECT_EQ(context_->recycledCount(), OpenGLContext::kRecycleCapacity);
  // The image has left the queue, yet its texture lives on until the context's own thread deletes
  // it.
  EXPECT_TRUE(glIsTexture(oldestTexture));
  // Creating an image on the context's thread carries out the waiting deletion. No parked image
  // has this kind, so none is taken from the queue.
  Ref<Image> next = context_->createRgba({1, 1});
  EXPECT_FALSE(glIsTexture(oldestTexture));
}

// A driver that reads the texture's own format needs no packing image at all; one that
// reads only RGBA takes one, and reuses it frame after frame.
TEST_F(OpenGLContextTest, SteadyReadBackReusesItsPackingImage) {
  Ref<Image> image = context_->createMonochrome({64, 8});
  image->fill(ColorRgba(9, 0, 0, 255));
  Ref<RasterImage> back = static_cast<GpuImage&>(*image).toRaster();
  // 0 or 1, depending on the driver. The later reads must leave the count there: a packing image
  // made anew each time would raise it.
  const int32_t first = context_->recycledCount();
  EXPECT_LE(first, 1);
  for (int32_t i = 0; i < 3; ++i) back = static_cast<GpuImage&>(*image).toRaster();
  EXPECT_EQ(context_->recycledCount(), first);
  EXPECT_EQ(static_cast<RasterMonochrome&>(*back).getPixel(63, 7), 9);
}

TEST_F(OpenGLContextTest, YuvImagesFromRastersAndSizes) {
  Ref<RasterYuv420Semiplanar> odd = RasterYuv420Semiplanar::create(641, 481);
  Ref<Image> fromRaster = context_->createImage(odd.get());
  auto* yuv = dynamic_cast<GpuYuv420Semiplanar*>(fromRaster.get());
  ASSERT_NE(yuv, nullptr);
  // An image made from a raster takes over the raster's chroma size, which is rounded up for odd
  // sizes.
  EXPECT_EQ(yuv->chroma()->size(), odd->chroma()->size());

  Ref<Image> sized = context_->createYuv420Semiplanar({641, 481});
  auto* made = dynamic_cast<GpuYuv420Semiplanar*>(sized.get());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->luma()->size(), (IntVector2D{641, 481}));
  // Made from a size alone, the chroma plane is halved by integer division: 641 / 2 = 320 and 481
  // / 2 = 240.
  EXPECT_EQ(made->chroma()->size(), (IntVector2D{320, 240}));
  EXPECT_EQ(made->create({8, 6})->size(), (IntVector2D{8, 6}));

  // Read back at the raster's chroma size: the extra pair repeats the plane's edge.
  made->luma()->fill(ColorRgba(7, 0, 0, 255));
  made->chroma()->fill(ColorRgba(60, 70, 0, 255));
  // The handle returned by toRaster() lives to the end of this statement, so share() takes its
  // reference while the raster still exists.
  auto back = Ref<RasterYuv420Semiplanar>::share(dynamic_cast<RasterYuv420Semiplanar*>(made->toRaster().get()));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->size(), (IntVector2D{641, 481}));
  EXPECT_EQ(back->chroma()->size(), RasterYuv420Semiplanar::chromaSize(641, 481));
  EXPECT_EQ(back->luma()->getPixel(640, 480), 7);
  // Byte 640 of row 240 starts pair 320, one column and one row beyond the 320 x 240 plane on the
  // GPU.
  EXPECT_EQ(back->chroma()->row(240)[640], 60);
  EXPECT_EQ(back->chroma()->row(240)[641], 70);
}

TEST_F(OpenGLContextTest, YuvRoundTripAndFill) {
  Ref<RasterYuv420Semiplanar> source = RasterYuv420Semiplanar::create(640, 480);
  fillPattern(*source->luma(), 5);
  fillPattern(*source->chroma(), 50);
  Ref<Image> image = context_->createImage(source.get());
  auto& yuv = static_cast<GpuYuv420Semiplanar&>(*image);

  auto back = Ref<RasterYuv420Semiplanar>::share(dynamic_cast<RasterYuv420Semiplanar*>(yuv.toRaster().get()));
  ASSERT_TRUE(back);
  expectSameRows(*source->luma(), *back->luma());
  expectSameRows(*source->chroma(), *back->chroma());

  Ref<RasterYuv420Semiplanar> into = RasterYuv420Semiplanar::create(640, 480);
  yuv.toRasterInto(into.get())->wait();
  expectSameRows(*source->luma(), *into->luma());
  expectSameRows(*source->chroma(), *into->chroma());

  yuv.fill(ColorRgba::white());
  yuv.toRasterInto(into.get())->wait();
  const ColorYuv white = ColorRgba::white().toColorYuv();
  EXPECT_EQ(into->luma()->getPixel(0, 0), white.y);
  EXPECT_EQ(into->luma()->getPixel(639, 479), white.y);
  // Byte 638 is the first component of the last pair, 319; byte 1 of row 0 is the second component
  // of the first pair. White is neutral, so both are 128.
  EXPECT_EQ(into->chroma()->row(239)[638], 128);
  EXPECT_EQ(into->chroma()->row(0)[1], 128);

  // Upload of another kind leaves both planes alone.
  Ref<RasterRgba> rgba = RasterRgba::create(640, 480);
  yuv.upload(rgba.get());
  yuv.toRasterInto(into.get())->wait();
  EXPECT_EQ(into->luma()->getPixel(5, 5), white.y);
}

TEST_F(OpenGLContextTest, FillRgbaAndAsyncReadBack) {
  Ref<Image> image = context_->createRgba({5, 3});
  image->fill(ColorRgba(1, 2, 3, 4));
  std::unique_ptr<Future<Ref<RasterImage>>> future = static_cast<GpuImage&>(*image).toRasterAsync();
  // A zero timeout only asks for the state: the result must be there as soon as the call returns.
  EXPECT_TRUE(future->waitFor(TimeSpan::zero()));
  Ref<RasterImage> raster = future->resultOr(nullptr);
  ASSERT_TRUE(raster);
  auto& rgba = static_cast<RasterRgba&>(*raster);
  // Row 2 is the last row and byte 16 starts its last texel, 4 x 4 bytes in. The bytes stand in
  // the order red, green, blue, alpha.
  EXPECT_EQ(0, std::memcmp(rgba.row(2) + 16, "\x01\x02\x03\x04", 4));
}

TEST_F(OpenGLContextTest, FenceIsSyncedAndNativeWhenTheDeviceHasNativeFences) {
  Ref<Image> image = context_->createRgba({4, 4});
  image->fill(ColorRgba::black());
  std::unique_ptr<Promise> fence = context_->fence();
  ASSERT_TRUE(fence);
  EXPECT_TRUE(fence->wait());
  auto* native = dynamic_cast<NativeFenceSource*>(fence.get());
  // Holds both ways: a native fence where the extension was found, and none where it was not.
  EXPECT_EQ(native != nullptr, EGLExtensions::nativeFenceFound());
  if (native != nullptr) {
    const int32_t fd = native->dupFd();
    EXPECT_GE(fd, 0);
    // dupFd() hands over a descriptor of the caller's own, which would leak if it stayed open.
    if (fd >= 0) close(fd);
  }
}

TEST_F(OpenGLContextTest, FontAtlasIsUploadedOnce) {
  Image* atlas = context_->fontAtlas();
  ASSERT_NE(atlas, nullptr);
  // The second call must return the same image rather than upload the atlas again.
  EXPECT_EQ(atlas, context_->fontAtlas());
  EXPECT_EQ(atlas->size(), context_->rasterFontAtlas()->size());
  expectSameRows(*context_->rasterFontAtlas(), *asPacked(static_cast<GpuImage&>(*atlas).toRaster()));
}

TEST_F(OpenGLContextTest, ImagesReleasedOnOtherThreadsAreParkedStress) {
  constexpr int32_t kThreads = 4;
  constexpr int32_t kPerThread = 12;
  std::vector<std::vector<Ref<Image>>> batches(kThreads);
  for (int32_t t = 0; t < kThreads; ++t) {
    // All 48 sizes differ. They must fit in the queue together, or evictions would lower the count
    // checked below.
    for (int32_t i = 0; i < kPerThread; ++i) batches[t].push_back(context_->createUv({t + 1, i + 1}));
  }
  std::vector<std::thread> threads;
  for (int32_t t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it. Each thread clears only its own
    // batch, so the context's queue is what the threads share.
    threads.emplace_back([&batches, t] { batches[t].clear(); });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(context_->recycledCount(), kThreads * kPerThread);
  // The last image of the last batch, 4 x 12, can be found by its size after the parallel
  // releases.
  EXPECT_TRUE(context_->takeRecycled<OpenGLUv>({kThreads, kPerThread}));
}

}  // namespace
}  // namespace stelmar
