// The input copies of the processing context: the bytes Image::copy gives, an image
// handed out again only once nobody else holds it, and the release of a copy on the
// graph's thread ordered before its next use.
#include "context/InputCopies.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "base/ByteBuffer.h"
#include "draw/RasterMonochrome.h"
#include "draw/RasterUv.h"
#include "draw/RasterYuv420Semiplanar.h"

namespace stelmar {
namespace {

// Every byte of both planes' buffers, padding included, from a seed.
// A chroma offset past the luma rows leaves a gap the luma buffer may take in.
Ref<RasterYuv420Semiplanar> hostImage(int32_t width, int32_t height, int32_t stride, uint32_t seed,
                                      int32_t chromaOffset = 0) {
  Ref<RasterYuv420Semiplanar> image =
      chromaOffset > 0 ? RasterYuv420Semiplanar::createWithLayout(width, height, stride, chromaOffset)
                       : RasterYuv420Semiplanar::createWithStride(width, height, stride);
  uint32_t x = seed * 2654435761u + 1u;
  for (ByteBuffer* buffer : {image->luma()->buffer().get(), image->chroma()->buffer().get()}) {
    for (int32_t i = 0; i < buffer->size(); ++i) {
      x = x * 1664525u + 1013904223u;
      buffer->pointer()[i] = static_cast<uint8_t>(x >> 24);
    }
  }
  return image;
}

bool sameBytes(const RasterYuv420Semiplanar& a, const RasterYuv420Semiplanar& b) {
  const auto same = [](const ByteBuffer& x, const ByteBuffer& y) {
    return x.size() == y.size() && std::memcmp(x.pointer(), y.pointer(), static_cast<size_t>(x.size())) == 0;
  };
  return a.width() == b.width() && a.height() == b.height() && a.stride() == b.stride() &&
         same(*a.luma()->buffer(), *b.luma()->buffer()) && same(*a.chroma()->buffer(), *b.chroma()->buffer());
}

TEST(InputCopies, CopiesHoldWhatImageCopyGivesForEveryLayout) {
  struct Case {
    int32_t width, height, stride, chromaOffset;
  };
  // Even and odd sizes, padded rows, an odd stride (left to Image::copy), a gap before
  // the chroma, a frame large enough for many stripes, and one row.
  for (const Case c : {Case{64, 48, 64, 0}, Case{63, 47, 64, 0}, Case{64, 48, 96, 0}, Case{62, 47, 63, 0},
                       Case{64, 48, 64, 64 * 48 + 200}, Case{1920, 1080, 1920, 0}, Case{7, 1, 8, 0}}) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", stride " << c.stride << ", chroma at "
                                    << c.chromaOffset);
    for (bool recycle : {true, false}) {
      InputCopies copies(recycle, 2);
      // The second and third rounds write into images of the earlier ones: stale bytes
      // would show.
      for (uint32_t round = 0; round < 3; ++round) {
        Ref<RasterYuv420Semiplanar> host =
            hostImage(c.width, c.height, c.stride, round + 10u * recycle, c.chromaOffset);
        Ref<Image> copy = copies.copyOf(host.get());
        auto* yuv = dynamic_cast<RasterYuv420Semiplanar*>(copy.get());
        ASSERT_NE(yuv, nullptr);
        EXPECT_NE(yuv, host.get());
        Ref<Image> expected = host->copy();
        EXPECT_TRUE(sameBytes(*yuv, *dynamic_cast<RasterYuv420Semiplanar*>(expected.get()))) << "round " << round;
      }
    }
  }
}

TEST(InputCopies, AnImageComesBackOnlyOnceNobodyElseHoldsIt) {
  InputCopies copies(true, 2);
  Ref<RasterYuv420Semiplanar> host = hostImage(32, 16, 32, 1);
  Ref<Image> first = copies.copyOf(host.get());
  Ref<Image> second = copies.copyOf(host.get());
  EXPECT_NE(first.get(), second.get());
  // Both places are taken and held: a third copy is made and not kept.
  Ref<Image> third = copies.copyOf(host.get());
  EXPECT_NE(third.get(), first.get());
  EXPECT_NE(third.get(), second.get());
  EXPECT_EQ(copies.keptCount(), 2);
  Image* const firstImage = first.get();
  first.reset();
  third.reset();
  EXPECT_EQ(copies.copyOf(host.get()).get(), firstImage);
  // Another size takes the place of a free image of the old size.
  Ref<RasterYuv420Semiplanar> other = hostImage(16, 8, 16, 2);
  Ref<Image> small = copies.copyOf(other.get());
  EXPECT_EQ(small->size(), (IntVector2D{16, 8}));
  EXPECT_EQ(copies.keptCount(), 2);
  Image* const smallImage = small.get();
  small.reset();
  EXPECT_EQ(copies.copyOf(other.get()).get(), smallImage);
  // Other kinds are copied as before, never kept.
  Ref<RasterMonochrome> mono = RasterMonochrome::create(8, 8);
  Ref<Image> monoCopy = copies.copyOf(mono.get());
  EXPECT_NE(dynamic_cast<RasterMonochrome*>(monoCopy.get()), nullptr);
  EXPECT_EQ(copies.keptCount(), 2);
}

// The host's thread copies frame after frame while a graph thread reads each copy it is
// handed and then lets go of it, as the graph's last node does: a copy handed out again
// while the graph still reads it would show a later frame's fill, and the graph's reads
// must be ordered before the next copy's writes (TSan watches this).
TEST(InputCopiesStress, CopiesReleasedOnTheGraphThreadAreRewrittenOnlyAfterwards) {
  InputCopies copies(true, 3);
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::pair<int, Ref<Image>>> queue;
  bool done = false;
  int wrong = 0;
  std::thread graph([&] {
    for (;;) {
      std::pair<int, Ref<Image>> item;
      {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return done || !queue.empty(); });
        if (queue.empty()) return;
        item = std::move(queue.front());
        queue.pop_front();
        changed.notify_all();
      }
      auto* yuv = dynamic_cast<RasterYuv420Semiplanar*>(item.second.get());
      const auto fill = static_cast<uint8_t>(item.first);
      int bad = 0;
      for (const ByteBuffer* buffer : {yuv->luma()->buffer().get(), yuv->chroma()->buffer().get()}) {
        for (int32_t i = 0; i < buffer->size(); ++i) bad += buffer->pointer()[i] != fill;
      }
      item.second.reset();  // the graph's last hold
      std::lock_guard<std::mutex> lock(mutex);
      wrong += bad;
    }
  });
  Ref<RasterYuv420Semiplanar> host = RasterYuv420Semiplanar::createWithStride(640, 360, 640);
  for (int frame = 0; frame < 300; ++frame) {
    for (ByteBuffer* buffer : {host->luma()->buffer().get(), host->chroma()->buffer().get()}) {
      std::memset(buffer->pointer(), frame & 0xFF, static_cast<size_t>(buffer->size()));
    }
    Ref<Image> copy = copies.copyOf(host.get());
    std::unique_lock<std::mutex> lock(mutex);
    // At most two frames in the graph, like a short delay.
    changed.wait(lock, [&] { return queue.size() < 2; });
    queue.emplace_back(frame, std::move(copy));
    changed.notify_all();
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
    changed.notify_all();
  }
  graph.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_LE(copies.keptCount(), 3);
}

}  // namespace
}  // namespace stelmar
