// The input exports: every setter and getter reads or writes one field of the input's
// frame header; capture values no frame can be processed with are refused.
#include <cmath>
#include <limits>
#include <string>

#include "capi/CRecords.h"
#include "capi/Handles.h"
#include "context/InputHandle.h"
#include "base/Debug.h"
#include "base/Format.h"
#include "draw/Image.h"
#include "graph/FrameHeader.h"
#include "stelmar.h"

namespace stelmar {
namespace {

InputHandle& inputOf(stelmar_input* handle, const char* function) {
  return objectOf<InputHandle>(handle, function, "input is NULL");
}

FrameHeader& headerOf(stelmar_input* handle, const char* function) { return inputOf(handle, function).header(); }

// A refused capture value leaves the header's previous one, so the frame is still
// processed with a usable value; the host learns which one from the message.
bool accepts(bool usable, const char* function, const std::string& what, const std::string& kept) {
  if (!usable) Debug::print(format("%s: %s; keeping %s", function, what.c_str(), kept.c_str()), 4);
  return usable;
}

std::string number(float value) { return format("%g", static_cast<double>(value)); }
std::string ticks(TimeSpan span) { return format("%lld ticks", static_cast<long long>(span.ticks())); }

// The focal length and the zoom scale every warp and crop box: NaN, an infinity, zero
// or a negative value leaves no picture.
bool acceptsPositive(const char* function, const char* name, float value, float current) {
  return accepts(std::isfinite(value) && value > 0.0f, function,
                 format("%s %s is not a positive number", name, number(value).c_str()), number(current));
}

// A distance is 0 or more, +infinity when unknown; NaN fails the comparison.
bool acceptsDistance(const char* function, const char* name, float value, float current) {
  return accepts(value >= 0.0f, function, format("%s %s is not 0 or more", name, number(value).c_str()),
                 number(current));
}

// Exposure and rolling-shutter times place the rows of a frame in time after its
// timestamp; 0 is legal (a global shutter, an unknown exposure).
bool acceptsTime(const char* function, const char* name, TimeSpan value, TimeSpan current) {
  return accepts(value.ticks() >= 0, function, format("%s of %s is negative", name, ticks(value).c_str()),
                 ticks(current));
}

}  // namespace
}  // namespace stelmar

using stelmar::fromC;
using stelmar::headerOf;
using stelmar::inputOf;
using stelmar::toC;

extern "C" {

stelmar_input* stelmar_input_from_image(stelmar_image* image) noexcept {
  stelmar::Image& source = stelmar::objectOf<stelmar::Image>(image, __func__, "image is NULL");
  return reinterpret_cast<stelmar_input*>(stelmar::InputHandle::fromImage(&source).release());
}

void stelmar_input_free(stelmar_input* input) noexcept { delete reinterpret_cast<stelmar::InputHandle*>(input); }

void stelmar_input_set_timestamp(stelmar_input* input, stelmar_date_time timestamp) noexcept {
  headerOf(input, __func__).setTimestamp(fromC(timestamp));
}

stelmar_date_time stelmar_input_get_timestamp(stelmar_input* input) noexcept {
  return toC(headerOf(input, __func__).getTimestamp());
}

void stelmar_input_set_rolling_shutter_time(stelmar_input* input, stelmar_time_span time) noexcept {
  stelmar::FrameHeader& header = headerOf(input, __func__);
  if (stelmar::acceptsTime(__func__, "rolling-shutter time", fromC(time), header.getRollingShutterTime())) {
    header.setRollingShutterTime(fromC(time));
  }
}

stelmar_time_span stelmar_input_get_rolling_shutter_time(stelmar_input* input) noexcept {
  return toC(headerOf(input, __func__).getRollingShutterTime());
}

void stelmar_input_set_exposure_time(stelmar_input* input, stelmar_time_span time) noexcept {
  stelmar::FrameHeader& header = headerOf(input, __func__);
  if (stelmar::acceptsTime(__func__, "exposure time", fromC(time), header.getExposureTime())) {
    header.setExposureTime(fromC(time));
  }
}

stelmar_time_span stelmar_input_get_exposure_time(stelmar_input* input) noexcept {
  return toC(headerOf(input, __func__).getExposureTime());
}

void stelmar_input_set_focal_length(stelmar_input* input, float focalLength) noexcept {
  stelmar::FrameHeader& header = headerOf(input, __func__);
  if (stelmar::acceptsPositive(__func__, "focal length", focalLength, header.getFocalLength())) {
    header.setFocalLength(focalLength);
  }
}

float stelmar_input_get_focal_length(stelmar_input* input) noexcept {
  return headerOf(input, __func__).getFocalLength();
}

void stelmar_input_set_sensitivity(stelmar_input* input, int sensitivity) noexcept {
  headerOf(input, __func__).setSensitivity(sensitivity);
}

int stelmar_input_get_sensitivity(stelmar_input* input) noexcept {
  return headerOf(input, __func__).getSensitivity();
}

void stelmar_input_set_zoom(stelmar_input* input, float zoom) noexcept {
  stelmar::FrameHeader& header = headerOf(input, __func__);
  if (stelmar::acceptsPositive(__func__, "zoom", zoom, header.getZoom())) header.setZoom(zoom);
}

float stelmar_input_get_zoom(stelmar_input* input) noexcept { return headerOf(input, __func__).getZoom(); }

void stelmar_input_set_applied_crop_region(stelmar_input* input, stelmar_int_box_2d region) noexcept {
  headerOf(input, __func__).setAppliedCropRegion(fromC(region));
}

stelmar_int_box_2d stelmar_input_get_applied_crop_region(stelmar_input* input) noexcept {
  return toC(headerOf(input, __func__).getAppliedCropRegion());
}

void stelmar_input_set_object_distance(stelmar_input* input, float distance) noexcept {
  stelmar::FrameHeader& header = headerOf(input, __func__);
  if (stelmar::acceptsDistance(__func__, "object distance", distance, header.getObjectDistance())) {
    header.setObjectDistance(distance);
  }
}

void stelmar_input_set_object_distance_unknown(stelmar_input* input) noexcept {
  headerOf(input, __func__).setObjectDistance(std::numeric_limits<float>::infinity());
}

float stelmar_input_get_object_distance(stelmar_input* input) noexcept {
  return headerOf(input, __func__).getObjectDistance();
}

void stelmar_input_set_focus_distance(stelmar_input* input, float distance) noexcept {
  stelmar::FrameHeader& header = headerOf(input, __func__);
  if (stelmar::acceptsDistance(__func__, "focus distance", distance, header.getFocusDistance())) {
    header.setFocusDistance(distance);
  }
}

float stelmar_input_get_focus_distance(stelmar_input* input) noexcept {
  return headerOf(input, __func__).getFocusDistance();
}

void stelmar_input_set_camera_id(stelmar_input* input, int id) noexcept { headerOf(input, __func__).setCameraId(id); }

int stelmar_input_get_camera_id(stelmar_input* input) noexcept { return headerOf(input, __func__).getCameraId(); }

void stelmar_input_set_active_array_size(stelmar_input* input, stelmar_int_vector_2d size) noexcept {
  headerOf(input, __func__).setActiveArraySize(fromC(size));
}

stelmar_int_vector_2d stelmar_input_get_active_array_size(stelmar_input* input) noexcept {
  return toC(headerOf(input, __func__).getActiveArraySize());
}

void stelmar_input_set_sensor_mode_index(stelmar_input* input, int index) noexcept {
  headerOf(input, __func__).setSensorModeIndex(index);
}

int stelmar_input_get_sensor_mode_index(stelmar_input* input) noexcept {
  return headerOf(input, __func__).getSensorModeIndex();
}

void stelmar_input_set_master_resolution(stelmar_input* input, stelmar_int_vector_2d resolution) noexcept {
  headerOf(input, __func__).setMasterResolution(fromC(resolution));
}

void stelmar_input_set_user_data(stelmar_input* input, void* userData) noexcept {
  inputOf(input, __func__).setUserData(userData);
}

void stelmar_input_set_render_target(stelmar_input* input, stelmar_image* image) noexcept {
  inputOf(input, __func__).setRenderTarget(reinterpret_cast<stelmar::Image*>(image));
}

}  // extern "C"
