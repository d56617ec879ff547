/*
 * Checks the ownership rules of a raw byte block and the range arithmetic of its copies and
 * slices. A block ties a pointer and a size to an owner tag, and the tag decides whether free()
 * releases the bytes. Several blocks can name the same bytes, so a test that allocates has to
 * release them through exactly one block. Copies, hand-overs and slices differ in the tag they
 * give the result, which the tests check along with the pointers.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/OwnedMemory.h"

namespace stelmar {
namespace {

TEST(OwnerTest, Names) {
  EXPECT_STREQ(ownerName(Owner::Receiver), "Receiver");
  EXPECT_STREQ(ownerName(Owner::Unknown), "Unknown");
  EXPECT_STREQ(ownerName(static_cast<Owner>(7)), "Invalid enum type in Owner");
}

TEST(OwnedMemoryTest, FreeReleasesOnlyReceiverAndSenderBlocks) {
  uint8_t stackBytes[4] = {};
  for (Owner owner : {Owner::Stack, Owner::Static, Owner::Unknown}) {
    // These bytes live on the stack, so free() must not pass them to the allocator. It still
    // resets the block to null, size 0 and Unknown.
    OwnedMemory block(stackBytes, 4, owner);
    EXPECT_FALSE(block.needsFree());
    EXPECT_FALSE(block.free()) << ownerName(owner);
    EXPECT_EQ(block.pointer(), nullptr);
    EXPECT_EQ(block.size(), 0u);
    EXPECT_EQ(block.owner(), Owner::Unknown);
  }
  for (Owner owner : {Owner::Receiver, Owner::Sender}) {
    OwnedMemory block = OwnedMemory::allocate(8, owner);
    EXPECT_TRUE(block.needsFree());
    EXPECT_TRUE(block.free()) << ownerName(owner);
    EXPECT_EQ(block.owner(), Owner::Unknown);
    // A null pointer outweighs a freeing owner and a nonzero size: there is nothing to release.
    OwnedMemory null(nullptr, 8, owner);
    EXPECT_FALSE(null.needsFree());
    EXPECT_FALSE(null.free());
  }
}

TEST(OwnedMemoryTest, FreeIfOwnerAndHandOver) {
  OwnedMemory block = OwnedMemory::allocate(4, Owner::Sender);
  // A mismatched owner leaves the block whole, unlike free(), which resets it even when it
  // releases nothing.
  EXPECT_FALSE(block.freeIfOwner(Owner::Receiver));
  EXPECT_EQ(block.owner(), Owner::Sender);
  EXPECT_NE(block.pointer(), nullptr);

  // take() leaves block itself tagged Sender, so the last line can still free it; received is
  // never freed.
  const OwnedMemory received = block.take();
  EXPECT_EQ(received.owner(), Owner::Receiver);
  EXPECT_EQ(received.give().owner(), Owner::Sender);
  // Null blocks keep their tag: give() and take() change nothing on them.
  EXPECT_EQ(OwnedMemory(nullptr, 0, Owner::Receiver).give().owner(), Owner::Receiver);
  EXPECT_EQ(OwnedMemory(nullptr, 0, Owner::Sender).take().owner(), Owner::Sender);
  EXPECT_TRUE(block.freeIfOwner(Owner::Sender));
}

TEST(OwnedMemoryTest, AllocateZeroFills) {
  OwnedMemory block = OwnedMemory::allocate(64, Owner::Receiver);
  const std::vector<uint8_t> zeros(64, 0);
  EXPECT_EQ(std::memcmp(block.pointer(), zeros.data(), 64), 0);
  block.free();
}

TEST(OwnedMemoryTest, Copies) {
  static uint8_t table[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const OwnedMemory staticBlock(table, 16, Owner::Static);
  OwnedMemory copy = staticBlock.copy();
  EXPECT_NE(copy.pointer(), staticBlock.pointer());
  EXPECT_EQ(copy.owner(), Owner::Receiver);
  EXPECT_TRUE(copy.equals(staticBlock));

  const OwnedMemory zeroSize(table, 0, Owner::Static);
  // With no bytes to copy, the same pointer and tag come back, so this copy needs no free.
  EXPECT_EQ(zeroSize.copy().pointer(), zeroSize.pointer());
  EXPECT_EQ(zeroSize.copy().owner(), Owner::Static);

  OwnedMemory owned = staticBlock.ownedCopy();
  EXPECT_NE(owned.pointer(), table);
  // copy already belongs to the receiver, so no new memory is made. Freeing both results would
  // free one block twice.
  EXPECT_EQ(copy.ownedCopy().pointer(), copy.pointer());
  owned.free();

  uint8_t target[4] = {};
  EXPECT_EQ(staticBlock.copyInto(OwnedMemory(target, 4, Owner::Stack)), 4u);
  EXPECT_EQ(target[3], 4);
  EXPECT_EQ(staticBlock.copyInto(OwnedMemory(target, 0, Owner::Stack)), 0u);
  EXPECT_EQ(staticBlock.copySliceInto(10, std::nullopt, OwnedMemory(target, 4, Owner::Stack)), 4u);
  EXPECT_EQ(target[0], 11);
  // The second argument is an inclusive end index: 2 to 3 copies two bytes, 3 and 4. target[2]
  // keeps the 13 from the copy before.
  EXPECT_EQ(staticBlock.copySliceInto(2, 3, OwnedMemory(target, 4, Owner::Stack)), 2u);
  EXPECT_EQ(target[0], 3);
  EXPECT_EQ(target[1], 4);
  EXPECT_EQ(target[2], 13);

  // A prefix is not equal: sizes differ.
  EXPECT_FALSE(OwnedMemory(table, 8, Owner::Static).equals(staticBlock));
  copy.free();
}

TEST(OwnedMemoryTest, Slices) {
  static uint8_t bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  const OwnedMemory block(bytes, 10, Owner::Sender);
  struct Case {
    int32_t start;
    int32_t length;
    int32_t first;  // -1: the empty block
    uint32_t size;
  };
  // A negative start counts from the end (-3 gives 10 - 3 = 7), and a negative length selects the
  // bytes before the start (4 and -2 give 2 and 3). For -12 and 4 the range is -2 to 1, of which
  // bytes 0 and 1 remain.
  const Case cases[] = {
      {-3, 2, 7, 2}, {4, -2, 2, 2}, {10, 3, -1, 0}, {8, 5, 8, 2}, {0, 10, 0, 10},
      // Selections reaching before the block are cut to it instead of pointing outside.
      {2, -5, 0, 2}, {-15, 2, -1, 0}, {-12, 4, 0, 2},
  };
  for (const Case& c : cases) {
    const OwnedMemory s = block.slice(c.start, c.length);
    // Slices drop the Sender tag, so freeing one cannot release memory from the middle of a block.
    EXPECT_EQ(s.owner(), Owner::Unknown);
    EXPECT_EQ(s.size(), c.size) << c.start << " " << c.length;
    if (c.first < 0) {
      EXPECT_EQ(s.pointer(), nullptr) << c.start << " " << c.length;
    } else {
      EXPECT_EQ(s.bytes(), bytes + c.first) << c.start << " " << c.length;
    }
  }
  EXPECT_EQ(block.sliceFrom(6).size(), 4u);
  EXPECT_EQ(block.sliceFrom(-2).bytes(), bytes + 8);
  EXPECT_EQ(block.sliceBetween(3, 5).size(), 3u);
  EXPECT_EQ(block.sliceBetween(3, 5).bytes(), bytes + 3);
}

}  // namespace
}  // namespace stelmar
