// The C interface's wraps of host memory: NV12 rasters and graphic-buffer images of
// fuzzed sizes, strides and chroma offsets over buffers of exactly the documented
// extent, each pushed through a render-mode-4 context so that every byte the library
// may touch is read or written. Values the header documents as ending the process are
// not generated; everything else must stay inside the host's buffers.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "stelmar.h"

namespace {

std::vector<uint8_t>* gLocked = nullptr;

void lockBuffer(void*, int32_t, void** address, void*) { *address = gLocked->data(); }
void unlockBuffer(void*, void*) {}
void freeBuffer(void*, intptr_t, void*) {}
void allocate(int32_t, int32_t, int32_t, int32_t, void**, void**, int32_t*, void*) {}
void allocateFrom(int32_t, int32_t, int32_t, int32_t, int32_t, intptr_t, intptr_t, void**, void**, void*) {}

stelmar_context* context() {
  static stelmar_context* made = [] {
    stelmar_graphic_buffer_register_callbacks(&allocate, &allocateFrom, &freeBuffer, &lockBuffer, &unlockBuffer);
    stelmar_settings* settings = stelmar_settings_new();
    stelmar_settings_set_render_mode(settings, 4);
    stelmar_context* c = stelmar_context_new(settings);
    stelmar_context_start(c);
    return c;
  }();
  return made;
}

void process(stelmar_image* image) {
  stelmar_result* result = stelmar_context_process(context(), stelmar_input_from_image(image));
  stelmar_result_free(result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  stelmar::fuzz::setUp();
  stelmar::fuzz::Bytes bytes(data, size);
  const int32_t width = bytes.range(1, 300);
  // A one-row frame has no whole chroma row in its chroma extent and is refused.
  const int32_t height = bytes.range(2, 200);
  const int32_t chromaRow = ((width + 1) / 2) * 2;
  const int32_t stride = chromaRow + bytes.range(0, 40);
  // The chroma extents a host allocates: (stride x height) / 2 bytes beside a raster's
  // luma, (height + 1) / 2 whole rows after a graphic buffer's.
  const size_t chromaBytes = static_cast<size_t>(stride) * static_cast<size_t>(height) / 2;
  const size_t chromaRowBytes = static_cast<size_t>(stride) * static_cast<size_t>((height + 1) / 2);
  if (bytes.u8() % 2 == 0) {
    // Separate planes, each allocated to the extent the header gives, nothing more.
    std::vector<uint8_t> luma(static_cast<size_t>(stride) * height, 0x80);
    std::vector<uint8_t> chroma(chromaBytes, 0x80);
    std::memcpy(luma.data(), bytes.rest(), std::min(luma.size(), bytes.restSize()));
    stelmar_image* image = stelmar_raster_yuv_420_semiplanar_new(width, height, stride, luma.data(), chroma.data());
    process(image);
    stelmar_image_free(image);
  } else {
    // The record is one row taller than the image, so a chroma offset up to a row past
    // the luma still lies inside the memory it describes.
    const int32_t chromaOffset = stride * height + bytes.range(0, stride);
    std::vector<uint8_t> memory(static_cast<size_t>(chromaOffset) + chromaRowBytes, 0x80);
    gLocked = &memory;
    stelmar_graphic_buffer* buffer =
        stelmar_graphic_buffer_new(&memory, nullptr, 1, width, height + 1, stride, 0x23, 0);
    stelmar_image* image = stelmar_graphic_buffer_yuv_420_semiplanar_new(buffer, width, height, stride, chromaOffset);
    process(image);
    stelmar_image_free(image);
    gLocked = nullptr;
  }
  return 0;
}
