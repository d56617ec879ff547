#pragma once

// Images and contexts the way a host makes them, through the public header only.
#include <cstdint>
#include <memory>
#include <vector>

#include "stelmar.h"

namespace context_c_test {

// An NV12 frame over memory the test owns, of one luma value; the memory outlives the
// image.
class HostFrame {
 public:
  HostFrame(int32_t width, int32_t height, uint8_t luma = 16)
      : luma_(static_cast<size_t>(width) * static_cast<size_t>(height), luma),
        chroma_(static_cast<size_t>(width) * static_cast<size_t>((height + 1) / 2), 128),
        image_(stelmar_raster_yuv_420_semiplanar_new(width, height, width, luma_.data(), chroma_.data())) {}
  ~HostFrame() { stelmar_image_free(image_); }
  HostFrame(const HostFrame&) = delete;
  HostFrame& operator=(const HostFrame&) = delete;

  stelmar_image* image() const { return image_; }
  const std::vector<uint8_t>& luma() const { return luma_; }

 private:
  std::vector<uint8_t> luma_;
  std::vector<uint8_t> chroma_;
  stelmar_image* image_;
};

// A CPU context; with a latency the stabilizer is on.
inline stelmar_context* newCpuContext(int latency = 0) {
  stelmar_settings* settings = stelmar_settings_new();
  stelmar_settings_set_render_mode(settings, 4);
  if (latency > 0) {
    stelmar_settings_set_stabilizer_mode(settings, 1);
    stelmar_settings_set_stabilizer_latency(settings, latency);
  }
  return stelmar_context_new(settings);
}

inline void* userDataOf(int tag) { return reinterpret_cast<void*>(static_cast<intptr_t>(1000 + tag)); }

inline stelmar_input* inputOf(const HostFrame& frame, int tag, stelmar_image* target = nullptr) {
  stelmar_input* input = stelmar_input_from_image(frame.image());
  stelmar_input_set_user_data(input, userDataOf(tag));
  if (target != nullptr) stelmar_input_set_render_target(input, target);
  return input;
}

}  // namespace context_c_test
