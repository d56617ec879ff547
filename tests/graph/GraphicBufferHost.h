/*
 * Stands in for the platform side of GraphicBuffer: install() registers five callbacks that hand
 * out zeroed heap blocks and log each call in order. All state is static, because the callbacks
 * are plain functions, so a test calls install() first to drop what an earlier one left. Tests
 * then read calls by index or through count(), and set the two switches after install(), which
 * resets them.
 */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "draw/GraphicBuffer.h"

namespace stelmar::graph_test {

// A host whose graphic buffers are plain malloc'd blocks. Every callback is recorded
// with its arguments; the context argument must always be null.
struct GraphicBufferHost {
  // usage is 0 for calls that take none. value holds the parent for allocateFrom and the release
  // value for free, otherwise 0.
  struct Call {
    std::string name;
    void* handle;
    int32_t usage;
    intptr_t value;
  };

  static inline std::vector<Call> calls;
  // Sticky: one non-null context turns it false until the next install().
  static inline bool contextsNull = true;
  // When set, lock leaves the out address untouched, which shows what the caller does if the host
  // delivers none.
  static inline bool lockWritesNothing = false;
  // Row length in pixels reported by allocate; 0 means the requested width. allocateFrom ignores
  // it and uses the stride it is given.
  static inline int32_t hostStride = 0;

  static void install() {
    calls.clear();
    contextsNull = true;
    lockWritesNothing = false;
    hostStride = 0;
    GraphicBuffer::registerCallbacks(&allocate, &allocateFrom, &release, &lock, &unlock);
  }

  // A block of the given size as a handle: the handle is the memory itself.
  static void* newBlock(size_t bytes) { return std::calloc(bytes, 1); }

  static void allocate(int32_t width, int32_t height, int32_t, int32_t usage, void** outHandle,
                       void** outNativeBuffer, int32_t* outStride, void* context) {
    contextsNull = contextsNull && context == nullptr;
    // With width 20, height 10 and hostStride 32 the block has 32 * 10 * 4 = 1280 bytes.
    const int32_t stride = hostStride != 0 ? hostStride : width;
    *outHandle = newBlock(static_cast<size_t>(stride) * static_cast<size_t>(height) * 4);
    *outNativeBuffer = *outHandle;
    *outStride = stride;
    calls.push_back({"allocate", *outHandle, usage, 0});
  }
  static void allocateFrom(int32_t width, int32_t height, int32_t, int32_t usage, int32_t stride, intptr_t parent,
                           intptr_t, void** outHandle, void** outNativeBuffer, void* context) {
    contextsNull = contextsNull && context == nullptr;
    (void)width;
    *outHandle = newBlock(static_cast<size_t>(stride) * static_cast<size_t>(height) * 4);
    *outNativeBuffer = *outHandle;
    calls.push_back({"allocateFrom", *outHandle, usage, parent});
  }
  static void release(void* handle, intptr_t releaseValue, void* context) {
    contextsNull = contextsNull && context == nullptr;
    // Logged under the name "free". The stored handle dangles after the next line and serves for
    // comparison only.
    calls.push_back({"free", handle, 0, releaseValue});
    std::free(handle);
  }
  static void lock(void* handle, int32_t usage, void** outAddress, void* context) {
    contextsNull = contextsNull && context == nullptr;
    if (!lockWritesNothing) *outAddress = handle;
    calls.push_back({"lock", handle, usage, 0});
  }
  static void unlock(void* handle, void* context) {
    contextsNull = contextsNull && context == nullptr;
    calls.push_back({"unlock", handle, 0, 0});
  }

  static int count(const std::string& name) {
    int n = 0;
    for (const Call& call : calls) n += call.name == name ? 1 : 0;
    return n;
  }
};

}  // namespace stelmar::graph_test
