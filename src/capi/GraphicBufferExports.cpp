// The graphic buffer exports.
#include <cstdint>

#include "draw/GraphicBuffer.h"
#include "stelmar.h"

namespace {

// A plain cast with no check: a null handle arrives at the library as a null pointer.
stelmar::GraphicBuffer* bufferOf(stelmar_graphic_buffer* handle) {
  return reinterpret_cast<stelmar::GraphicBuffer*>(handle);
}

// The exact reverse of bufferOf. Both must name the same class, because neither cast adjusts the
// address.
stelmar_graphic_buffer* handleOf(stelmar::GraphicBuffer* buffer) {
  return reinterpret_cast<stelmar_graphic_buffer*>(buffer);
}

}  // namespace

extern "C" {

// Hands the host's values on unchanged and in the same order. The two intptr_t arguments are wide
// enough to carry a pointer, but nothing here interprets them.
stelmar_graphic_buffer* stelmar_graphic_buffer_new(void* handle, void* native_buffer, intptr_t allocation_value,
                                                   int32_t width, int32_t height, int32_t stride, int32_t format,
                                                   intptr_t release_value) noexcept {
  return handleOf(stelmar::GraphicBuffer::create(handle, native_buffer, allocation_value, width, height, stride, format,
                                                 release_value));
}

// Takes the same arguments as the first form, with identity added at the end.
stelmar_graphic_buffer* stelmar_graphic_buffer_new_v2(void* handle, void* native_buffer, intptr_t allocation_value,
                                                      int32_t width, int32_t height, int32_t stride, int32_t format,
                                                      intptr_t release_value, intptr_t identity) noexcept {
  return handleOf(stelmar::GraphicBuffer::createV2(handle, native_buffer, allocation_value, width, height, stride,
                                                   format, release_value, identity));
}

// Goes through the library's own free instead of a delete, and passes the export's name along.
void stelmar_graphic_buffer_free(stelmar_graphic_buffer* buffer) noexcept {
  stelmar::GraphicBuffer::free(bufferOf(buffer), __func__);
}

stelmar_image* stelmar_graphic_buffer_yuv_420_semiplanar_new(stelmar_graphic_buffer* buffer, int32_t width,
                                                             int32_t height, int32_t stride,
                                                             int32_t chroma_offset) noexcept {
  // The host holds the one count of the new image; stelmar_image_free gives it back.
  stelmar::Ref<stelmar::GraphicBufferYuv420Semiplanar> image =
      stelmar::GraphicBufferYuv420Semiplanar::create(bufferOf(buffer), width, height, stride, chroma_offset, __func__);
  // The step to Image* comes first because the image exports turn the handle back into an Image*.
  // If the base part did not start at the object's own address, casting the derived pointer
  // directly would give them a wrong one.
  return reinterpret_cast<stelmar_image*>(static_cast<stelmar::Image*>(image.release()));
}

// Takes no buffer handle: the five functions are registered with the GraphicBuffer class and not
// with one buffer. They are passed by position, so their order must match registerCallbacks.
void stelmar_graphic_buffer_register_callbacks(stelmar_graphic_buffer_allocate_callback allocate,
                                               stelmar_graphic_buffer_allocate_from_callback allocate_from,
                                               stelmar_graphic_buffer_free_callback free,
                                               stelmar_graphic_buffer_lock_callback lock,
                                               stelmar_graphic_buffer_unlock_callback unlock) noexcept {
  stelmar::GraphicBuffer::registerCallbacks(allocate, allocate_from, free, lock, unlock);
}

}  // extern "C"
