// The motion blur reduction exports: each checks its handles, converts the records and
// calls the context or the input, which decide the behaviour.
#include <memory>

#include "capi/CRecords.h"
#include "capi/Handles.h"
#include "base/Debug.h"
#include "settings/Settings.h"
#include "stabilizer/AeblurContext.h"
#include "stelmar.h"

namespace stelmar {
namespace {

// Callers pass their own __func__, so the report for a null handle names the export the host
// called and not this helper.
AeblurContext& contextOf(stelmar_aeblur_context* handle, const char* function) {
  return objectOf<AeblurContext>(handle, function, "context is NULL");
}

// Only borrows the input: the setters and getters leave it with the host. The process export is
// the one that wraps the returned reference in an owner.
AeblurInput& inputOf(stelmar_aeblur_input* handle, const char* function) {
  return objectOf<AeblurInput>(handle, function, "input is NULL");
}

// Gives read access only, so the getters below cannot alter a result. The result stays with the
// host until it is freed.
const AeblurResult& resultOf(stelmar_aeblur_result* handle, const char* function) {
  return objectOf<AeblurResult>(handle, function, "result is NULL");
}

}  // namespace
}  // namespace stelmar

using stelmar::fromC;
using stelmar::inputOf;
using stelmar::resultOf;
using stelmar::toC;

extern "C" {

// Takes over the settings: the host must neither use nor free that handle afterwards. Like the
// other exports this is noexcept, so a C++ exception ends the process instead of unwinding into C
// code.
stelmar_aeblur_context* stelmar_aeblur_context_new(stelmar_settings* settings) noexcept {
  using stelmar::Debug;
  Debug::print("Enter stelmar_aeblur_context_new", 0);
  // The null check runs before the owner is built. From here on the settings belong to the
  // unique_ptr, which hands them to the context on the next line.
  std::unique_ptr<stelmar::Settings> owned(&stelmar::objectOf<stelmar::Settings>(settings, __func__, "settings is NULL"));
  auto* context = new stelmar::AeblurContext(std::move(owned));
  Debug::print("Exit stelmar_aeblur_context_new", 0);
  return reinterpret_cast<stelmar_aeblur_context*>(context);
}

// A null handle is accepted without a report, since deleting a null pointer does nothing. The
// handle must not be used again.
void stelmar_aeblur_context_free(stelmar_aeblur_context* context) noexcept {
  delete reinterpret_cast<stelmar::AeblurContext*>(context);
}

// Consumes the input: it is deleted when the call returns, so its handle is invalid afterwards and
// each call needs a new input. The returned result is a separate heap object that the host
// releases with stelmar_aeblur_result_free.
stelmar_aeblur_result* stelmar_aeblur_context_process(stelmar_aeblur_context* context,
                                                      stelmar_aeblur_input* input) noexcept {
  // The context is checked before the input is taken over, so with both handles null the report is
  // about the context.
  stelmar::AeblurContext& target = stelmar::contextOf(context, __func__);
  // Held to the end of the function, because process works on the input by reference.
  std::unique_ptr<stelmar::AeblurInput> consumed(&inputOf(input, __func__));
  auto* result = new stelmar::AeblurResult(target.process(*consumed));
  return reinterpret_cast<stelmar_aeblur_result*>(result);
}

// The host holds the new input, fills it through the setters and gives it up by passing it to
// stelmar_aeblur_context_process.
stelmar_aeblur_input* stelmar_aeblur_input_new(void) noexcept {
  return reinterpret_cast<stelmar_aeblur_input*>(new stelmar::AeblurInput());
}

void stelmar_aeblur_input_set_timestamp(stelmar_aeblur_input* input, stelmar_date_time timestamp) noexcept {
  inputOf(input, __func__).setTimestamp(fromC(timestamp));
}

void stelmar_aeblur_input_set_abd_50hz_gap(stelmar_aeblur_input* input, int32_t gap) noexcept {
  inputOf(input, __func__).setAbd50HzGap(gap);
}

// The name goes out twice: inputOf uses it for a null handle, and the setter receives it as well,
// so it knows which export passed the value. Setters called without it, such as the one for
// brightness, get the value alone.
void stelmar_aeblur_input_set_sensor_gain(stelmar_aeblur_input* input, float gain) noexcept {
  inputOf(input, __func__).setSensorGain(gain, __func__);
}

void stelmar_aeblur_input_set_gain(stelmar_aeblur_input* input, float gain) noexcept {
  inputOf(input, __func__).setGain(gain, __func__);
}

void stelmar_aeblur_input_set_hdr_short_gain(stelmar_aeblur_input* input, float gain) noexcept {
  inputOf(input, __func__).setHdrShortGain(gain, __func__);
}

void stelmar_aeblur_input_set_hdr_long_gain(stelmar_aeblur_input* input, float gain) noexcept {
  inputOf(input, __func__).setHdrLongGain(gain, __func__);
}

void stelmar_aeblur_input_set_brightness(stelmar_aeblur_input* input, int32_t brightness) noexcept {
  inputOf(input, __func__).setBrightness(brightness);
}

void stelmar_aeblur_input_set_target_fps(stelmar_aeblur_input* input, float fps) noexcept {
  inputOf(input, __func__).setTargetFps(fps, __func__);
}

// The span crosses the C boundary as a tick count, and fromC rebuilds the TimeSpan from it. No
// unit is converted here.
void stelmar_aeblur_input_set_exposure_time(stelmar_aeblur_input* input, stelmar_time_span time) noexcept {
  inputOf(input, __func__).setExposureTime(fromC(time), __func__);
}

void stelmar_aeblur_input_set_hdr_short_exposure_time(stelmar_aeblur_input* input, stelmar_time_span time) noexcept {
  inputOf(input, __func__).setHdrShortExposureTime(fromC(time), __func__);
}

void stelmar_aeblur_input_set_hdr_long_exposure_time(stelmar_aeblur_input* input, stelmar_time_span time) noexcept {
  inputOf(input, __func__).setHdrLongExposureTime(fromC(time), __func__);
}

void stelmar_aeblur_input_set_focal_length(stelmar_aeblur_input* input, float focal_length) noexcept {
  inputOf(input, __func__).setFocalLength(focal_length, __func__);
}

void stelmar_aeblur_input_set_physical_size(stelmar_aeblur_input* input, stelmar_float_vector_2d size) noexcept {
  inputOf(input, __func__).setPhysicalSize(fromC(size), __func__);
}

// The box is a left-top corner plus a size, not two corners. A region from (10, 20) to (310, 220)
// is passed as left_top (10, 20) and size (300, 200), and it reaches the setter in that form.
void stelmar_aeblur_input_set_crop_region(stelmar_aeblur_input* input, stelmar_float_box_2d region) noexcept {
  inputOf(input, __func__).setCropRegion(fromC(region), __func__);
}

// Despite the word size this is a whole box with its own left-top corner, unlike the pixel array
// size, which is a plain pair of integers.
void stelmar_aeblur_input_set_active_array_size(stelmar_aeblur_input* input, stelmar_float_box_2d box) noexcept {
  inputOf(input, __func__).setActiveArraySize(fromC(box), __func__);
}

void stelmar_aeblur_input_set_pixel_array_size(stelmar_aeblur_input* input, stelmar_int_vector_2d size) noexcept {
  inputOf(input, __func__).setPixelArraySize(fromC(size), __func__);
}

void stelmar_aeblur_input_set_debug_pointer(stelmar_aeblur_input* input, stelmar_int_vector_2d words) noexcept {
  inputOf(input, __func__).setDebugPointer(fromC(words));
}

// The getters read from the input itself, so they must be called before the input is handed to
// process.
float stelmar_aeblur_input_get_target_fps(stelmar_aeblur_input* input) noexcept {
  return inputOf(input, __func__).targetFps();
}

float stelmar_aeblur_input_get_focal_length(stelmar_aeblur_input* input) noexcept {
  return inputOf(input, __func__).focalLength();
}

// Returned by value, so the record stays usable after the input is gone.
stelmar_float_vector_2d stelmar_aeblur_input_get_physical_size(stelmar_aeblur_input* input) noexcept {
  return toC(inputOf(input, __func__).physicalSize());
}

stelmar_float_box_2d stelmar_aeblur_input_get_crop_region(stelmar_aeblur_input* input) noexcept {
  return toC(inputOf(input, __func__).cropRegion());
}

stelmar_float_box_2d stelmar_aeblur_input_get_active_array_size(stelmar_aeblur_input* input) noexcept {
  return toC(inputOf(input, __func__).activeArraySize());
}

stelmar_int_vector_2d stelmar_aeblur_input_get_pixel_array_size(stelmar_aeblur_input* input) noexcept {
  return toC(inputOf(input, __func__).pixelArraySize());
}

// Accepts null. Values already read through the getters are copies and outlive the result.
void stelmar_aeblur_result_free(stelmar_aeblur_result* result) noexcept {
  delete reinterpret_cast<stelmar::AeblurResult*>(result);
}

// Reading takes nothing out of the result, so the getters can be called in any order and
// repeatedly until it is freed.
float stelmar_aeblur_result_get_sensor_gain(stelmar_aeblur_result* result) noexcept {
  return resultOf(result, __func__).sensorGain;
}

float stelmar_aeblur_result_get_gain(stelmar_aeblur_result* result) noexcept {
  return resultOf(result, __func__).gain;
}

float stelmar_aeblur_result_get_hdr_short_gain(stelmar_aeblur_result* result) noexcept {
  return resultOf(result, __func__).hdrShortGain;
}

float stelmar_aeblur_result_get_hdr_long_gain(stelmar_aeblur_result* result) noexcept {
  return resultOf(result, __func__).hdrLongGain;
}

// The same tick form as the input's exposure setter takes, so the span can be passed back
// unchanged.
stelmar_time_span stelmar_aeblur_result_get_exposure_time(stelmar_aeblur_result* result) noexcept {
  return toC(resultOf(result, __func__).exposureTime);
}

stelmar_time_span stelmar_aeblur_result_get_hdr_short_exposure_time(stelmar_aeblur_result* result) noexcept {
  return toC(resultOf(result, __func__).hdrShortExposureTime);
}

stelmar_time_span stelmar_aeblur_result_get_hdr_long_exposure_time(stelmar_aeblur_result* result) noexcept {
  return toC(resultOf(result, __func__).hdrLongExposureTime);
}

}  // extern "C"
