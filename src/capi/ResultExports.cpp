// The result and fence exports.
#include "capi/CRecords.h"
#include "capi/Handles.h"
#include "capi/HostResults.h"
#include "context/Result.h"
#include "base/Debug.h"
#include "base/Format.h"
#include "stelmar.h"

namespace stelmar {
namespace {

Result& resultOf(stelmar_result* handle, const char* function) {
  return objectOf<Result>(handle, function, "result is NULL");
}

}  // namespace
}  // namespace stelmar

using stelmar::resultOf;
using stelmar::toC;

extern "C" {

int stelmar_result_get_status(stelmar_result* result) noexcept { return resultOf(result, __func__).getStatus(); }

stelmar_time_span stelmar_result_get_exposure_time(stelmar_result* result) noexcept {
  return toC(resultOf(result, __func__).getExposureTime());
}

int stelmar_result_get_sensitivity(stelmar_result* result) noexcept {
  return resultOf(result, __func__).getSensitivity();
}

stelmar_int_box_2d stelmar_result_get_crop_region(stelmar_result* result) noexcept {
  return toC(resultOf(result, __func__).getCropRegion());
}

stelmar_image* stelmar_result_get_output_image(stelmar_result* result) noexcept {
  return reinterpret_cast<stelmar_image*>(resultOf(result, __func__).getOutputImage());
}

void* stelmar_result_get_user_data(stelmar_result* result) noexcept {
  return resultOf(result, __func__).getUserData();
}

stelmar_fence* stelmar_result_get_fence(stelmar_result* result) noexcept {
  return reinterpret_cast<stelmar_fence*>(&resultOf(result, __func__).getFence());
}

void stelmar_result_free(stelmar_result* result) noexcept {
  if (result == nullptr) return;
  auto* held = reinterpret_cast<stelmar::Result*>(result);
  if (!stelmar::HostResults::takeBack(held)) {
    stelmar::Debug::print(std::string(__func__) +
                              ": the result was already freed by the host, or was only lent to its callback",
                          4);
    return;
  }
  held->decrement();
}

int stelmar_fence_duplicate_fd(stelmar_fence* fence) noexcept {
  return stelmar::objectOf<stelmar::ResultFence>(fence, __func__, "fence is NULL").duplicate();
}

}  // extern "C"
