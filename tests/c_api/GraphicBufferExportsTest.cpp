/*
 * Drives host graphic buffers through the C interface with callbacks that record what they are
 * handed, so the tests can tell which handle was locked or freed, and when. The records sit in
 * function-local statics because the callbacks are plain function pointers; a test that counts
 * calls therefore registers its callbacks and clears the records first. The death tests cover a
 * host without a free callback and one whose lock gives no address.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "stelmar.h"

namespace {

struct FreeCall {
  void* handle;
  intptr_t releaseValue;
  bool contextNull;
};

std::vector<FreeCall>& freeCalls() {
  static std::vector<FreeCall> calls;
  return calls;
}

// The tests that reach this hand over malloc or calloc blocks, so free is the matching release; a
// second call for one buffer would free its block twice.
void hostFree(void* handle, intptr_t releaseValue, void* context) {
  freeCalls().push_back(FreeCall{handle, releaseValue, context == nullptr});
  std::free(handle);
}

TEST(GraphicBufferExportsTest, NewFreeAndRegister) {
  stelmar_graphic_buffer_register_callbacks(nullptr, nullptr, &hostFree, nullptr, nullptr);
  freeCalls().clear();
  void* first = std::malloc(16);
  void* second = std::malloc(16);
  stelmar_graphic_buffer* a = stelmar_graphic_buffer_new(first, nullptr, 7, 640, 480, 640, 0, 21);
  // The release values 21 and 22 differ, so a mix-up between the two buffers would show in the
  // records.
  stelmar_graphic_buffer* b = stelmar_graphic_buffer_new_v2(second, nullptr, 7, 640, 480, 640, 0, 22, 9);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  stelmar_graphic_buffer_free(a);
  stelmar_graphic_buffer_free(b);
  // Freeing null must not reach the host: the count below stays at two.
  stelmar_graphic_buffer_free(nullptr);
  ASSERT_EQ(freeCalls().size(), 2u);
  EXPECT_EQ(freeCalls()[0].handle, first);
  EXPECT_EQ(freeCalls()[0].releaseValue, 21);
  EXPECT_EQ(freeCalls()[1].handle, second);
  EXPECT_EQ(freeCalls()[1].releaseValue, 22);
  EXPECT_TRUE(freeCalls()[0].contextNull && freeCalls()[1].contextNull);
}

void hostUnlock(void*, void*) {}

struct LockCall {
  void* handle;
  int32_t usage;
  bool contextNull;
};

std::vector<LockCall>& lockCalls() {
  static std::vector<LockCall> calls;
  return calls;
}

int& unlockCount() {
  static int count = 0;
  return count;
}

void hostLock(void* handle, int32_t usage, void** outAddress, void* context) {
  lockCalls().push_back(LockCall{handle, usage, context == nullptr});
  *outAddress = handle;
}

void hostCountingUnlock(void*, void* context) {
  if (context == nullptr) ++unlockCount();
}

TEST(GraphicBufferExportsTest, YuvImageLocksOnceAndItsFreeReleasesTheBuffer) {
  stelmar_graphic_buffer_register_callbacks(nullptr, nullptr, &hostFree, &hostLock, &hostCountingUnlock);
  freeCalls().clear();
  lockCalls().clear();
  unlockCount() = 0;
  // An odd height: three chroma rows of 8 bytes after the 5 luma rows.
  void* block = std::calloc(8 * 5 + 8 * 3, 1);
  stelmar_graphic_buffer* buffer = stelmar_graphic_buffer_new(block, nullptr, 3, 8, 5, 8, 17, 44);
  // hostLock gives the handle itself back as the pixel address, so the chroma plane starts at byte
  // 8 * 5 = 40 of the block's 64.
  stelmar_image* image = stelmar_graphic_buffer_yuv_420_semiplanar_new(buffer, 8, 5, 8, 8 * 5);
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(lockCalls().size(), 1u);
  EXPECT_EQ(lockCalls()[0].handle, block);
  EXPECT_EQ(lockCalls()[0].usage, 4);
  EXPECT_TRUE(lockCalls()[0].contextNull);
  // Lock and unlock are both over once the image exists, while the buffer stays until the image is
  // freed.
  EXPECT_EQ(unlockCount(), 1);
  EXPECT_TRUE(freeCalls().empty());

  stelmar_image_free(image);  // the caller's one count: the image and its buffer go
  ASSERT_EQ(freeCalls().size(), 1u);
  EXPECT_EQ(freeCalls()[0].handle, block);
  EXPECT_EQ(freeCalls()[0].releaseValue, 44);
  EXPECT_TRUE(freeCalls()[0].contextNull);
  EXPECT_EQ(lockCalls().size(), 1u);
}

void hostLockWritingNothing(void*, int32_t, void**, void*) {}

TEST(GraphicBufferExportsTest, YuvImageOverALockWithoutAddressEndsWithAMessage) {
  // The statement runs in a child process, so the callbacks it registers do not replace those of
  // the parent.
  EXPECT_DEATH(
      {
        stelmar_graphic_buffer_register_callbacks(nullptr, nullptr, &hostFree, &hostLockWritingNothing, &hostUnlock);
        stelmar_graphic_buffer* buffer =
            stelmar_graphic_buffer_new(std::malloc(64), nullptr, 0, 4, 4, 4, 17, 0);
        stelmar_graphic_buffer_yuv_420_semiplanar_new(buffer, 4, 4, 4, 16);
      },
      "stelmar_graphic_buffer_yuv_420_semiplanar_new: the host's lock callback wrote no address");
}

TEST(GraphicBufferExportsTest, FreeWithoutRegisteredCallbackEndsWithAMessage) {
  EXPECT_DEATH(
      {
        stelmar_graphic_buffer_register_callbacks(nullptr, nullptr, nullptr, nullptr, nullptr);
        stelmar_graphic_buffer_free(stelmar_graphic_buffer_new(nullptr, nullptr, 0, 1, 1, 1, 0, 0));
      },
      "stelmar_graphic_buffer_free: the host's free callback is not registered");
}

}  // namespace
