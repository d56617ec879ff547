/*
 * Checks GraphicBuffer, the YUV image that wraps one, and two filters, against the recording host
 * of GraphicBufferHost. Most tests install the host, act, and compare the log: which calls
 * arrived, in which order, with which usage and release values. The recurring rules are that pixel
 * access sits inside one lock/unlock pair, usage 4 for reading and 64 for writing, and that each
 * buffer reaches the host's free callback once, through its current owner. Since wrapping a buffer
 * logs a pair of its own, some tests clear the log before the step they measure.
 */
#include <gtest/gtest.h>

#include "base/ByteBuffer.h"
#include "base/Exception.h"
#include "draw/DrawState.h"
#include "draw/GraphicBuffer.h"
#include "draw/RasterMonochrome.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "GraphicBufferHost.h"
#include "GraphTestSupport.h"
#include "graph/GraphicBufferLockFilter.h"
#include "graph/ToRasterMonochrome.h"
#include "Raises.h"

namespace stelmar {
namespace {

using graph_test::GraphicBufferHost;
using graph_test::RecordingSink;
using graph_test::TestHeader;
using graph_test::TestImage;

// Has no code of its own; the tests push frames into a chain through its send().
class PlainSource : public SourceNode {};

// Some other image kind over a host buffer.
class BufferImage : public TestImage, public GraphicBufferImage {
 public:
  // Takes over the buffer: the destructor frees it, so the caller must not.
  explicit BufferImage(GraphicBuffer* buffer) : TestImage(4, 4), buffer_(buffer) {}
  GraphicBuffer* graphicBuffer() const override { return buffer_; }

 protected:
  ~BufferImage() override { GraphicBuffer::free(buffer_); }

 private:
  GraphicBuffer* buffer_;
};

TEST(GraphicBufferTest, ValuesIdentityAndStride) {
  GraphicBufferHost::install();
  GraphicBuffer* buffer = GraphicBuffer::create(GraphicBufferHost::newBlock(16), nullptr, 7, 640, 480, 640, 0, 9);
  // A buffer made by create() reports its allocation value as identity; createV2() below takes a
  // separate identity, 11, beside the same allocation value 7.
  EXPECT_EQ(buffer->identity(), 7);
  EXPECT_EQ(buffer->allocationValue(), 7);
  // 640 pixels at 4 bytes each. The second buffer, created with 17 in place of 0, counts 1 byte
  // per pixel and gives 640.
  EXPECT_EQ(buffer->strideInBytes(), 2560);
  EXPECT_EQ(buffer->byteSize(), int64_t{2560} * 480);
  GraphicBuffer* other = GraphicBuffer::createV2(GraphicBufferHost::newBlock(16), nullptr, 7, 640, 480, 640, 17, 3, 11);
  EXPECT_EQ(other->identity(), 11);
  EXPECT_EQ(other->strideInBytes(), 640);
  // Read before the free, because the buffer object may not be touched afterwards.
  void* handle = buffer->handle();
  GraphicBuffer::free(buffer);
  GraphicBuffer::free(other);
  ASSERT_EQ(GraphicBufferHost::count("free"), 2);
  // Index 0 is already the first free: wrapping an existing handle makes no host call.
  EXPECT_EQ(GraphicBufferHost::calls[0].handle, handle);
  EXPECT_EQ(GraphicBufferHost::calls[0].value, 9);
  // 1000 comes back unchanged although isSupported refuses it, so the result must not be taken as
  // proof of support.
  EXPECT_EQ(GraphicBuffer::nearestSupported(1000, 2), 1000);
  EXPECT_FALSE(GraphicBuffer::isSupported(1000));
  EXPECT_TRUE(GraphicBufferHost::contextsNull);
}

TEST(GraphicBufferTest, AllocateLockUnlockAndAllocateFrom) {
  GraphicBufferHost::install();
  // Wider than the requested 20, to show that the buffer keeps the host's stride while its size
  // stays as requested.
  GraphicBufferHost::hostStride = 32;
  GraphicBuffer* buffer = GraphicBuffer::allocate(20, 10, 0, kGraphicBufferUsageRender);
  EXPECT_EQ(buffer->stride(), 32);
  EXPECT_EQ(buffer->size().x, 20);
  EXPECT_EQ(buffer->identity(), 0);
  EXPECT_EQ(GraphicBufferHost::calls.at(0).usage, 768);
  EXPECT_EQ(buffer->lock(kGraphicBufferUsageRead), buffer->handle());
  buffer->unlock();
  GraphicBufferHost::lockWritesNothing = true;
  // Null, not a stale or indeterminate address, when the host writes nothing.
  EXPECT_EQ(buffer->lock(kGraphicBufferUsageRead), nullptr);

  GraphicBuffer* parent = GraphicBuffer::create(GraphicBufferHost::newBlock(4), nullptr, 5, 1, 1, 1, 0, 6);
  GraphicBuffer* child = GraphicBuffer::allocateFrom(*parent, 8, 8, 8, 0, 256);
  // The child has a block of its own but inherits the parent's allocation value 5 and release
  // value 6.
  EXPECT_EQ(child->allocationValue(), 5);
  EXPECT_EQ(child->identity(), 5);
  EXPECT_EQ(child->releaseValue(), 6);
  GraphicBuffer::free(child);
  GraphicBuffer::free(parent);
  GraphicBuffer::free(buffer);
  EXPECT_EQ(GraphicBufferHost::count("free"), 3);
  EXPECT_TRUE(GraphicBufferHost::contextsNull);
}

TEST(GraphicBufferTest, MissingCallbacksRaiseInsteadOfCallingNull) {
  GraphicBuffer::registerCallbacks(nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_THROW(GraphicBuffer::allocate(4, 4, 0, 768), Exception);
  // Lives on the stack, so it must never reach the recording host's release, which calls
  // std::free.
  int block = 0;
  GraphicBuffer* buffer = GraphicBuffer::create(&block, nullptr, 0, 1, 1, 1, 0, 0);
  EXPECT_THROW(buffer->lock(4), Exception);
  EXPECT_THROW(buffer->unlock(), Exception);
  // The failed free leaves the buffer object intact, which is why it can be freed further down
  // once a release callback exists.
  EXPECT_THROW(GraphicBuffer::free(buffer), Exception);
  GraphicBufferHost::install();
  GraphicBufferHost::calls.clear();
  // The host's free would release the block; this one lives on the stack.
  GraphicBuffer::registerCallbacks(nullptr, nullptr, [](void*, intptr_t, void*) {}, nullptr, nullptr);
  GraphicBuffer::free(buffer);
  // Registration is global, so the recording host is put back in place of the mostly null set.
  GraphicBufferHost::install();
}

TEST(GraphicBufferTest, YuvMappingSizeFromChromaOffsetAndOneLockBracket) {
  GraphicBufferHost::install();
  GraphicBuffer* buffer =
      GraphicBuffer::create(GraphicBufferHost::newBlock(1920 * 1088 * 2), nullptr, 0, 1920, 1088, 1920, 17, 0);
  // A buffer of 1088 rows (aligned as hosts allocate them) holds images of up to 1088 rows.
  Ref<ByteBuffer> pixels = buffer->mapYuv420Semiplanar(1920, 1080, 1920, 1920 * 1080);
  // 1920 * 1080 luma bytes plus 1920 * 540 chroma bytes: 2073600 + 1036800.
  EXPECT_EQ(pixels->size(), 3110400);
  EXPECT_EQ(pixels->pointer(), buffer->handle());
  EXPECT_FALSE(pixels->ownsMemory());
  // The pair is already closed when the mapping returns; the ByteBuffer keeps the address without
  // owning the memory or holding the lock.
  ASSERT_EQ(GraphicBufferHost::calls.size(), 2u);
  EXPECT_EQ(GraphicBufferHost::calls[0].usage, 4);
  EXPECT_EQ(GraphicBufferHost::calls[1].name, "unlock");
  // An odd height has (h + 1) / 2 chroma rows; a gap before the chroma plane counts.
  EXPECT_EQ(buffer->mapYuv420Semiplanar(1920, 1081, 1920, 1920 * 1088)->size(), 1920 * 1088 + 1920 * 541);
  // The view points into the buffer's block, so it is dropped before the buffer is freed.
  pixels.reset();
  GraphicBuffer::free(buffer);
}

TEST(GraphicBufferTest, YuvMappingRefusesHostValuesThatCannotDescribeTheImage) {
  GraphicBufferHost::install();
  GraphicBuffer* buffer = GraphicBuffer::create(GraphicBufferHost::newBlock(64), nullptr, 0, 4, 4, 4, 17, 0);
  struct Case {
    int32_t width, height, stride, chromaOffset;
  };
  // Variations on the valid layout 4, 4, 4, 16, where 16 = 4 * 4 is the smallest chroma offset
  // that clears the luma rows; 15 is one byte short.
  const Case refused[] = {
      {0, 4, 4, 16},                // no pixels
      {4, -2, 4, 16},               // negative height
      {5, 4, 5, 20},                // odd width: a chroma row needs 6 bytes
      {4, 4, -4, 16},               // negative stride
      {4, 4, 4, 15},                // chroma plane inside the luma rows
      {65536, 65536, 65536, 2147483647},  // more than 32 bits of bytes
  };
  for (const Case& c : refused) {
    EXPECT_THROW(buffer->mapYuv420Semiplanar(c.width, c.height, c.stride, c.chromaOffset), Exception)
        << c.width << " " << c.height << " " << c.stride << " " << c.chromaOffset;
  }
  // The layout is checked before the host is involved, so a refusal needs no unlock.
  EXPECT_EQ(GraphicBufferHost::count("lock"), 0);
  GraphicBufferHost::lockWritesNothing = true;
  // The layout itself is valid here, so the exception comes from the missing address alone.
  EXPECT_THROW(buffer->mapYuv420Semiplanar(4, 4, 4, 16), Exception);
  EXPECT_EQ(GraphicBufferHost::count("unlock"), 1);  // the bracket is closed before raising
  GraphicBuffer::free(buffer);
}

TEST(GraphicBufferYuvTest, WrapsOnceLocksAroundCopiesAndFreesTheBufferOnce) {
  GraphicBufferHost::install();
  void* block = GraphicBufferHost::newBlock(1920 * 1080 * 3 / 2);
  GraphicBuffer* buffer = GraphicBuffer::create(block, nullptr, 0, 1920, 1080, 1920, 17, 33);
  Ref<GraphicBufferYuv420Semiplanar> image =
      GraphicBufferYuv420Semiplanar::create(buffer, 1920, 1080, 1920, 1920 * 1080);
  // Creation maps the buffer once to learn its address, which takes a single read lock.
  EXPECT_EQ(GraphicBufferHost::count("lock"), 1);
  EXPECT_EQ(GraphicBufferHost::count("unlock"), 1);
  EXPECT_EQ(GraphicBufferHost::calls[0].usage, 4);
  EXPECT_EQ(image->graphicBuffer(), buffer);
  // The chroma offset 1920 * 1080 equals stride times height, so no bytes lie between the planes.
  EXPECT_EQ(image->chromaGap(), 0);
  EXPECT_EQ(image->width(), 1920);
  EXPECT_EQ(image->luma()->width(), 1920);
  // The image owns the buffer now: freeing it or wrapping it again is refused, and the
  // host's free callback is not called.
  EXPECT_THROW(GraphicBuffer::free(buffer), Exception);
  // Unlike a refused layout, a refused second wrap must not free the buffer, since the first image
  // still owns it. The unchanged counts below show that it does not lock it either.
  EXPECT_THROW(GraphicBufferYuv420Semiplanar::create(buffer, 1920, 1080, 1920, 1920 * 1080), Exception);
  EXPECT_EQ(GraphicBufferHost::count("free"), 0);
  EXPECT_EQ(GraphicBufferHost::count("lock"), 1);

  Ref<Image> copied = image->copy();
  EXPECT_EQ(GraphicBufferHost::count("lock"), 2);
  // Each operation logs a lock and an unlock, so locks sit at even indices: 0 for creation, 2 for
  // copy(), 4 for copyFrom().
  EXPECT_EQ(GraphicBufferHost::calls[2].usage, 4);
  Ref<RasterYuv420Semiplanar> source = RasterYuv420Semiplanar::create(1920, 1080);
  image->copyFrom(*source);
  EXPECT_EQ(GraphicBufferHost::calls[4].usage, 64);
  EXPECT_EQ(GraphicBufferHost::count("unlock"), 3);
  // Through the raster base and through the Image overload the write lock is taken too.
  static_cast<RasterYuv420Semiplanar&>(*image).copyFrom(*source);
  image->copyFrom(static_cast<Image*>(source.get()));
  EXPECT_EQ(GraphicBufferHost::count("lock"), 5);
  // The last entry is the unlock, so the one before it is the lock of the latest copy.
  EXPECT_EQ(GraphicBufferHost::calls[GraphicBufferHost::calls.size() - 2].usage, 64);
  EXPECT_EQ(GraphicBufferHost::count("unlock"), 5);

  // The copy made above is still held, so the free that follows shows that a copy does not keep
  // the buffer alive.
  image.reset();
  ASSERT_EQ(GraphicBufferHost::count("free"), 1);
  EXPECT_EQ(GraphicBufferHost::calls.back().handle, block);
  EXPECT_EQ(GraphicBufferHost::calls.back().value, 33);
  EXPECT_TRUE(GraphicBufferHost::contextsNull);
}

TEST(GraphicBufferYuvTest, DrawLocksTheInputForReadingAndTheTargetForWriting) {
  GraphicBufferHost::install();
  void* sourceBlock = GraphicBufferHost::newBlock(8 * 8 * 3 / 2);
  void* targetBlock = GraphicBufferHost::newBlock(4 * 4 * 3 / 2);
  Ref<GraphicBufferYuv420Semiplanar> source = GraphicBufferYuv420Semiplanar::create(
      GraphicBuffer::create(sourceBlock, nullptr, 0, 8, 8, 8, 17, 0), 8, 8, 8, 64);
  Ref<GraphicBufferYuv420Semiplanar> target = GraphicBufferYuv420Semiplanar::create(
      GraphicBuffer::create(targetBlock, nullptr, 0, 4, 4, 4, 17, 0), 4, 4, 4, 16);
  // Drops the lock pairs logged while the two images were created, so that index 0 is the first
  // call of the draw.
  GraphicBufferHost::calls.clear();
  DrawState::create(target.get()).setInputImage(source.get()).draw();
  ASSERT_EQ(GraphicBufferHost::calls.size(), 4u);
  EXPECT_EQ(GraphicBufferHost::calls[0].name, "lock");
  EXPECT_EQ(GraphicBufferHost::calls[0].handle, sourceBlock);
  EXPECT_EQ(GraphicBufferHost::calls[0].usage, 4);
  EXPECT_EQ(GraphicBufferHost::calls[1].name, "lock");
  EXPECT_EQ(GraphicBufferHost::calls[1].handle, targetBlock);
  EXPECT_EQ(GraphicBufferHost::calls[1].usage, 64);
  // Only the number of unlocks is checked; the order in which the two buffers are unlocked is left
  // open.
  EXPECT_EQ(GraphicBufferHost::count("unlock"), 2);

  // A plain raster as input: only the target is locked.
  Ref<RasterYuv420Semiplanar> plain = RasterYuv420Semiplanar::create(8, 8);
  GraphicBufferHost::calls.clear();
  DrawState::create(target.get()).setInputImage(plain.get()).draw();
  ASSERT_EQ(GraphicBufferHost::calls.size(), 2u);
  EXPECT_EQ(GraphicBufferHost::calls[0].handle, targetBlock);
  EXPECT_EQ(GraphicBufferHost::calls[0].usage, 64);
}

TEST(GraphicBufferYuvTest, RefusedLayoutFreesTheBuffer) {
  GraphicBufferHost::install();
  GraphicBuffer* buffer = GraphicBuffer::create(GraphicBufferHost::newBlock(64), nullptr, 0, 4, 4, 4, 17, 0);
  // Offset 3 lies inside the 16 luma bytes. create() takes the buffer over even when it raises, so
  // the caller must not free it again.
  EXPECT_THROW(GraphicBufferYuv420Semiplanar::create(buffer, 4, 4, 4, 3), Exception);
  EXPECT_EQ(GraphicBufferHost::count("free"), 1);
  EXPECT_THROW(GraphicBufferYuv420Semiplanar::create(nullptr, 4, 4, 4, 16), Exception);
}

TEST(GraphicBufferLockFilterTest, LocksOnceForWritingPerBufferFrame) {
  GraphicBufferHost::install();
  auto filter = GraphicBufferLockFilter::create();
  PlainSource source;
  RecordingSink sink;
  source.connect(filter.get());
  filter->connect(&sink);
  GraphicBuffer* buffer = GraphicBuffer::create(GraphicBufferHost::newBlock(96), nullptr, 0, 8, 8, 8, 17, 0);
  Ref<GraphicBufferYuv420Semiplanar> image = GraphicBufferYuv420Semiplanar::create(buffer, 8, 8, 8, 64);
  Frame frame = Frame::fromImage(new TestHeader(), image.get());
  // These frames do not pass through a graph that would give them a table, so one is attached by
  // hand.
  frame.setMeta(Meta::create(2));
  GraphicBufferHost::calls.clear();
  source.send(frame);
  Frame plain = Frame::fromImage(new TestHeader(), new TestImage(2, 2));
  plain.setMeta(Meta::create(2));
  source.send(plain);
  // Wrapped in BufferImage, which is not the YUV class, to show that the filter acts on any
  // GraphicBufferImage.
  GraphicBuffer* other = GraphicBuffer::create(GraphicBufferHost::newBlock(64), nullptr, 0, 4, 4, 4, 0, 0);
  Frame otherKind = Frame::fromImage(new TestHeader(), new BufferImage(other));
  otherKind.setMeta(Meta::create(2));
  source.send(otherKind);
  EXPECT_EQ(sink.seen.size(), 3u);
  // The sink stores raw pointers only, so this reference is what kept the first buffer alive
  // through the later sends.
  image.reset();
  // Every graphic-buffer kind is locked once for writing and unlocked; the plain image
  // is not. Each buffer is freed once with its image.
  ASSERT_EQ(GraphicBufferHost::calls.size(), 6u);
  // Entries 0 and 1 belong to the YUV frame, 2 and 3 to the BufferImage frame; the plain frame
  // sent between them adds nothing.
  const char* expected[] = {"lock", "unlock", "lock", "unlock", "free", "free"};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(GraphicBufferHost::calls[i].name, expected[i]) << i;
  EXPECT_EQ(GraphicBufferHost::calls[0].usage, 64);
  EXPECT_EQ(GraphicBufferHost::calls[2].usage, 64);
  EXPECT_TRUE(GraphicBufferHost::contextsNull);
}

TEST(ToRasterMonochromeTest, ConvertsRastersAndRefusesOtherContent) {
  ToRasterMonochrome filter;
  PlainSource source;
  RecordingSink sink;
  source.connect(&filter);
  filter.connect(&sink);
  Ref<RasterMonochrome> raster = RasterMonochrome::create(6, 4);
  Frame frame = Frame::fromImage(new TestHeader(), raster.get());
  frame.setMeta(Meta::create(2));
  source.send(frame);
  ASSERT_EQ(sink.seen.size(), 1u);
  // The content is a new image, not the input passed through. The recorded pointer is only
  // compared, never followed.
  EXPECT_NE(sink.seen[0].content, raster.get());
  // The remaining count is the test's own Ref.
  EXPECT_EQ(raster->referenceCount(), 1);  // the input's count went back

  Frame other = Frame::fromImage(new TestHeader(), new TestImage(2, 2));
  other.setMeta(Meta::create(2));
  // apply() is called directly here, without a source, so the test holds the frame's objects
  // itself across the exception and lets them go with release() below.
  other.retain();
  EXPECT_RAISES(filter.apply(other), "Invalid image type in ToRasterMonochrome filter");
  other.release();
}

}  // namespace
}  // namespace stelmar
