// The input exports: every setter and getter reads or writes one field of the input's
// frame header.
#include <limits>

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
  headerOf(input, __func__).setRollingShutterTime(fromC(time));
}

stelmar_time_span stelmar_input_get_rolling_shutter_time(stelmar_input* input) noexcept {
  return toC(headerOf(input, __func__).getRollingShutterTime());
}

void stelmar_input_set_exposure_time(stelmar_input* input, stelmar_time_span time) noexcept {
  headerOf(input, __func__).setExposureTime(fromC(time));
}

stelmar_time_span stelmar_input_get_exposure_time(stelmar_input* input) noexcept {
  return toC(headerOf(input, __func__).getExposureTime());
}

void stelmar_input_set_focal_length(stelmar_input* input, float focalLength) noexcept {
  headerOf(input, __func__).setFocalLength(focalLength);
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

void stelmar_input_set_zoom(stelmar_input* input, float zoom) noexcept { headerOf(input, __func__).setZoom(zoom); }

float stelmar_input_get_zoom(stelmar_input* input) noexcept { return headerOf(input, __func__).getZoom(); }

void stelmar_input_set_applied_crop_region(stelmar_input* input, stelmar_int_box_2d region) noexcept {
  headerOf(input, __func__).setAppliedCropRegion(fromC(region));
}

stelmar_int_box_2d stelmar_input_get_applied_crop_region(stelmar_input* input) noexcept {
  return toC(headerOf(input, __func__).getAppliedCropRegion());
}

void stelmar_input_set_object_distance(stelmar_input* input, float distance) noexcept {
  headerOf(input, __func__).setObjectDistance(distance);
}

void stelmar_input_set_object_distance_unknown(stelmar_input* input) noexcept {
  headerOf(input, __func__).setObjectDistance(std::numeric_limits<float>::infinity());
}

float stelmar_input_get_object_distance(stelmar_input* input) noexcept {
  return headerOf(input, __func__).getObjectDistance();
}

void stelmar_input_set_focus_distance(stelmar_input* input, float distance) noexcept {
  headerOf(input, __func__).setFocusDistance(distance);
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
