/*
 * Checks reference-counted byte buffers by counting what their allocator hands out and takes back,
 * so ownership shows up as plain numbers. Each test builds a buffer through a factory, drops its
 * Ref holders one by one and compares the counts before and after the last release. Slices and
 * recyclable buffers add a second party that can keep a block alive: the slice holds its parent,
 * the recycler's answer decides whether the buffer is freed. The closing stress test repeats the
 * last release across threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "base/ByteBuffer.h"
#include "base/Exception.h"

namespace stelmar {
namespace {

// Counts the blocks it hands out and takes back, so tests see who frees what.
class CountingAllocator : public Allocator {
 public:
  // The destructor writes through destroyed, so that int must outlive the allocator. With fail
  // set, allocate answers null and counts nothing.
  explicit CountingAllocator(Owner owner, int* destroyed = nullptr, bool fail = false)
      : Allocator(owner), destroyed_(destroyed), fail_(fail) {}
  ~CountingAllocator() override {
    if (destroyed_ != nullptr) ++*destroyed_;
  }
  void* allocate(size_t size) override {
    if (fail_) return nullptr;
    ++allocated;
    // The extra byte keeps a zero-size request away from malloc(0), which may return null and look
    // like a failure.
    return std::malloc(size + 1);
  }
  void free(void* pointer) override {
    ++freed;
    std::free(pointer);
  }
  int allocated = 0;
  int freed = 0;

 private:
  int* destroyed_;
  bool fail_;
};

TEST(ByteBuffer, OwnedBlocksGoBackToTheirAllocator) {
  CountingAllocator allocator(Owner::Sender);
  {
    Ref<ByteBuffer> owned = ByteBuffer::allocate(16, &allocator);
    ASSERT_TRUE(owned);
    EXPECT_EQ(owned->size(), 16);
    EXPECT_TRUE(owned->ownsMemory());
    Ref<ByteBuffer> second = owned;  // two holders: the first release keeps it
    owned.reset();
    EXPECT_EQ(allocator.freed, 0);
  }
  EXPECT_EQ(allocator.freed, 1);

  // A stack array: passing it to free would be invalid, so the count has to stay at 1.
  uint8_t host[8] = {};
  { Ref<ByteBuffer> wrapped = ByteBuffer::create(host, 8, false, &allocator); }
  EXPECT_EQ(allocator.freed, 1);  // never frees memory it does not own
}

TEST(ByteBuffer, AllocatorTaggedReceiverIsFreedWithTheBuffer) {
  int destroyed = 0;
  { Ref<ByteBuffer> b = ByteBuffer::allocate(4, new CountingAllocator(Owner::Receiver, &destroyed)); }
  EXPECT_EQ(destroyed, 1);
  // This one lives on the stack and must not be deleted by the buffer. Its own destructor raises
  // the count only when the test ends, after the checks; destroyed is declared earlier and so
  // still exists then.
  CountingAllocator kept(Owner::Sender, &destroyed);
  { Ref<ByteBuffer> b = ByteBuffer::allocate(4, &kept); }
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(ByteBuffer::allocate(4)->allocator(), Allocator::defaultAllocator());
}

TEST(ByteBuffer, FailedAllocationAndNegativeSizesAreReported) {
  CountingAllocator failing(Owner::Sender, nullptr, true);
  EXPECT_FALSE(ByteBuffer::allocate(64, &failing));
  int destroyed = 0;
  // A Receiver allocator is handed over even when no buffer results, so the failed call has to
  // delete it.
  EXPECT_FALSE(ByteBuffer::allocate(64, new CountingAllocator(Owner::Receiver, &destroyed, true)));
  EXPECT_EQ(destroyed, 1);
  EXPECT_THROW(ByteBuffer::allocate(-1), Exception);
  EXPECT_THROW(ByteBuffer::create(nullptr, -5, false, nullptr), Exception);
  // Zero is a valid size: the result is a real buffer, not the empty Ref that a failure gives.
  Ref<ByteBuffer> empty = ByteBuffer::allocate(0);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->size(), 0);
}

TEST(ByteBuffer, CopyFillAndZero) {
  Ref<ByteBuffer> b = ByteBuffer::allocate(10);
  b->fill(7);
  Ref<ByteBuffer> c = ByteBuffer::copy(*b);
  // Zeroing the original after the copy proves that the two do not share memory.
  b->zero();
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(c->pointer()[i], 7);
    EXPECT_EQ(b->pointer()[i], 0);
  }
  EXPECT_NE(c->pointer(), b->pointer());
}

TEST(ByteBuffer, CopyToClampsItsLength) {
  struct Case {
    // The expected count is the smaller of the room left in source and target: for the first row
    // min(100 - 10, 50 - 20) = 30.
    int32_t sourceSize, targetSize, sourceOffset, targetOffset, copied;
  };
  const Case cases[] = {
      {100, 50, 10, 20, 30},  // limited by the target
      {20, 50, 10, 0, 10},    // limited by the source
      {20, 50, 30, 0, 0},     // source offset past the end: nothing, not a negative length
      {20, 50, 0, 60, 0},     // target offset past the end
      {20, 50, -1, 0, 0},
  };
  for (const Case& c : cases) {
    Ref<ByteBuffer> source = ByteBuffer::allocate(c.sourceSize);
    Ref<ByteBuffer> target = ByteBuffer::allocate(c.targetSize);
    // Bytes run from 1 to at most 100, so none is zero and the non-zero bytes in the cleared
    // target count exactly what was copied.
    for (int32_t i = 0; i < c.sourceSize; ++i) source->pointer()[i] = static_cast<uint8_t>(i + 1);
    target->zero();
    source->copyTo(*target, c.sourceOffset, c.targetOffset);
    int copied = 0;
    for (int32_t i = 0; i < c.targetSize; ++i) copied += target->pointer()[i] != 0;
    EXPECT_EQ(copied, c.copied);
    if (c.copied > 0) {
      // In the first row target byte 20 must hold source byte 10, whose value is 11.
      EXPECT_EQ(target->pointer()[c.targetOffset], c.sourceOffset + 1);
    }
  }
}

TEST(ByteBuffer, CopyRangeChecksBothBuffers) {
  Ref<ByteBuffer> source = ByteBuffer::allocate(8);
  Ref<ByteBuffer> target = ByteBuffer::allocate(8);
  source->fill(3);
  target->zero();
  // Arguments are source offset, target offset and length: bytes 4 to 7 of the target change and
  // byte 3 does not.
  source->copyRange(*target, 2, 4, 4);
  EXPECT_EQ(target->pointer()[3], 0);
  EXPECT_EQ(target->pointer()[4], 3);
  EXPECT_EQ(target->pointer()[7], 3);
  // Unlike copyTo, a range that does not fit raises instead of being shortened: here 5 + 4 passes
  // the target's 8 bytes, next 6 + 4 passes the source's.
  EXPECT_THROW(source->copyRange(*target, 2, 5, 4), Exception);
  EXPECT_THROW(source->copyRange(*target, 6, 0, 4), Exception);
  EXPECT_THROW(source->copyRange(*target, 0, 0, -1), Exception);
}

TEST(ByteBufferSlice, KeepsItsParentAlive) {
  CountingAllocator allocator(Owner::Sender);
  Ref<ByteBuffer> parent = ByteBuffer::allocate(32, &allocator);
  Ref<ByteBufferSlice> slice = ByteBufferSlice::create(parent, 8, 16);
  EXPECT_EQ(slice->pointer(), parent->pointer() + 8);
  EXPECT_EQ(slice->size(), 16);
  EXPECT_FALSE(slice->ownsMemory());
  parent.reset();  // another holder (the slice) remains
  EXPECT_EQ(allocator.freed, 0);
  slice.reset();  // the slice was the parent's last holder
  EXPECT_EQ(allocator.freed, 1);

  Ref<ByteBuffer> small = ByteBuffer::allocate(8);
  // 4 + 5 = 9 is one byte past the parent's end.
  EXPECT_THROW(ByteBufferSlice::create(small, 4, 5), Exception);
  EXPECT_THROW(ByteBufferSlice::create(small, -1, 2), Exception);
  EXPECT_EQ(small->referenceCount(), 1);  // a rejected slice takes no hold
}

TEST(RecyclableByteBuffer, RecyclerKeepsTheBufferAndCanRecountIt) {
  uint8_t memory[4] = {1, 2, 3, 4};
  RecyclableByteBuffer* parked = nullptr;
  int calls = 0;
  bool keep = true;
  // The recycler's result decides the buffer's fate: true keeps it alive for the recycler, false
  // lets it be freed.
  Ref<RecyclableByteBuffer> b = RecyclableByteBuffer::create(memory, 4, [&](RecyclableByteBuffer* buffer) {
    ++calls;
    parked = buffer;
    return keep;
  });
  RecyclableByteBuffer* raw = b.get();
  b.reset();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(parked, raw);
  EXPECT_EQ(memory[2], 3);  // untouched

  // The parked buffer restarts from a count of zero, so the share below makes again its sole
  // holder and the reset reaches the recycler a second time.
  parked->resetReferences();
  EXPECT_EQ(parked->referenceCount(), 0);
  Ref<RecyclableByteBuffer> again = Ref<RecyclableByteBuffer>::share(parked);
  keep = false;
  again.reset();  // now freed (ASan would report the buffer otherwise)
  EXPECT_EQ(calls, 2);
}

TEST(ReferenceCounter, TextForm) {
  Ref<ByteBuffer> b = ByteBuffer::allocate(1);
  const std::string text = b->referenceText();
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(text.rfind("Object ID: 0x", 0), 0u) << text;
  EXPECT_NE(text.find(" Count: 1"), std::string::npos) << text;
}

TEST(ReferenceCounterStress, ConcurrentHoldersReleaseExactlyOnce) {
  CountingAllocator allocator(Owner::Sender);
  for (int round = 0; round < 200; ++round) {
    Ref<ByteBuffer> buffer = ByteBuffer::allocate(8, &allocator);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      // The capture copies the Ref on the creating thread, so every thread has its hold before
      // buffer.reset() below can run.
      threads.emplace_back([held = buffer]() mutable {
        for (int i = 0; i < 100; ++i) {
          Ref<ByteBuffer> copy = held;
        }
        held.reset();
      });
    }
    buffer.reset();
    // Joining also orders a free made on any of these threads before the next round and before the
    // plain int counters are read.
    for (std::thread& t : threads) t.join();
  }
  EXPECT_EQ(allocator.allocated, 200);
  EXPECT_EQ(allocator.freed, 200);
}

}  // namespace
}  // namespace stelmar
