// The settings exports.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "settings/Settings.h"
#include "base/Debug.h"
#include "base/Format.h"
#include "capi/Handles.h"
#include "stelmar.h"

namespace stelmar {
namespace {

Settings& settingsOf(stelmar_settings* handle, const char* function) {
  return objectOf<Settings>(handle, function, "settings is NULL");
}

}  // namespace
}  // namespace stelmar

using stelmar::settingsOf;

extern "C" {

stelmar_settings* stelmar_settings_new(void) noexcept {
  return reinterpret_cast<stelmar_settings*>(new stelmar::Settings());
}

void stelmar_settings_free(stelmar_settings* settings) noexcept {
  delete reinterpret_cast<stelmar::Settings*>(settings);
}

void stelmar_settings_set_render_mode(stelmar_settings* settings, int mode) noexcept {
  settingsOf(settings, __func__).setRenderMode(mode);
}

int stelmar_settings_get_render_mode(stelmar_settings* settings) noexcept {
  return settingsOf(settings, __func__).getRenderMode();
}

void stelmar_settings_set_input_coordinate_system(stelmar_settings* settings, int value) noexcept {
  settingsOf(settings, __func__).setInputCoordinateSystem(value);
}

void stelmar_settings_set_output_coordinate_system(stelmar_settings* settings, int value) noexcept {
  settingsOf(settings, __func__).setOutputCoordinateSystem(value);
}

void stelmar_settings_set_synchronize_result(stelmar_settings* settings, uint8_t value) noexcept {
  settingsOf(settings, __func__).setSynchronizeResult(value);
}

uint8_t stelmar_settings_get_synchronize_result(stelmar_settings* settings) noexcept {
  return settingsOf(settings, __func__).getSynchronizeResult();
}

void stelmar_settings_set_sensor_logger_enabled(stelmar_settings* settings, uint8_t value) noexcept {
  settingsOf(settings, __func__).setSensorLoggerEnabled(value);
}

uint8_t stelmar_settings_get_sensor_logger_enabled(stelmar_settings* settings) noexcept {
  return settingsOf(settings, __func__).getSensorLoggerEnabled();
}

void stelmar_settings_set_device_name(stelmar_settings* settings, const char* name) noexcept {
  stelmar::Settings& target = settingsOf(settings, __func__);
  if (name == nullptr) {
    target.setDeviceName(std::nullopt);
  } else {
    target.setDeviceName(std::string(name));
  }
}

const char* stelmar_settings_get_device_name(stelmar_settings* settings) noexcept {
  const auto& name = settingsOf(settings, __func__).getDeviceName();
  return name ? name->c_str() : nullptr;
}

void stelmar_settings_set_render_output_image(stelmar_settings* settings, int value) noexcept {
  settingsOf(settings, __func__).setRenderOutputImage(value);
}

bool stelmar_settings_get_render_output_image(stelmar_settings* settings) noexcept {
  return settingsOf(settings, __func__).getRenderOutputImage() != 0;
}

void stelmar_settings_enable_overlays(stelmar_settings* settings, uint64_t flags) noexcept {
  settingsOf(settings, __func__).setOverlays(flags, 1);
}

void stelmar_settings_disable_overlays(stelmar_settings* settings, uint64_t flags) noexcept {
  settingsOf(settings, __func__).setOverlays(flags, 0);
}

void stelmar_settings_set_target_fps(stelmar_settings* settings, float fps) noexcept {
  stelmar::Settings& target = settingsOf(settings, __func__);
  // A rate that is not a positive number would reach every per-frame time as NaN.
  if (!std::isfinite(fps) || fps <= 0.0f) {
    stelmar::Debug::print(stelmar::format("%s: %g frames per second is not a positive number; keeping %g", __func__,
                                          static_cast<double>(fps), static_cast<double>(target.getTargetFps())),
                          4);
    return;
  }
  target.setTargetFps(fps);
}

float stelmar_settings_get_target_fps(stelmar_settings* settings) noexcept {
  return settingsOf(settings, __func__).getTargetFps();
}

void stelmar_settings_enable_proxy_source(stelmar_settings* settings) noexcept {
  stelmar::Settings& target = settingsOf(settings, __func__);
  target.setProxySource(1);
  target.setProxyTarget(0);
}

void stelmar_settings_enable_proxy_target(stelmar_settings* settings, uint32_t value) noexcept {
  stelmar::Settings& target = settingsOf(settings, __func__);
  target.setProxySource(0);
  target.setProxyTarget(value);
}

void stelmar_settings_set_lens_distortion_correction_factor(stelmar_settings* settings, float factor) noexcept {
  settingsOf(settings, __func__).setLensDistortionCorrectionFactor(factor);
}

float stelmar_settings_get_lens_distortion_correction_factor(stelmar_settings* settings) noexcept {
  return settingsOf(settings, __func__).getLensDistortionCorrectionFactor();
}

void stelmar_settings_set_stabilizer_reduction(stelmar_settings* settings, float value) noexcept {
  settingsOf(settings, __func__).setStabilizerReduction(value);
}

float stelmar_settings_get_stabilizer_reduction(stelmar_settings* settings) noexcept {
  return settingsOf(settings, __func__).getStabilizerSettings().getReduction();
}

void stelmar_settings_set_stabilizer_mode(stelmar_settings* settings, int mode) noexcept {
  settingsOf(settings, __func__).getStabilizerSettings().setMode(stelmar::stabilizeModeFromApi(mode));
}

int stelmar_settings_get_stabilizer_mode(stelmar_settings* settings) noexcept {
  return stelmar::stabilizeModeToApi(settingsOf(settings, __func__).getStabilizerSettings().getMode());
}

void stelmar_settings_set_stabilizer_crop_factor(stelmar_settings* settings, float factor) noexcept {
  stelmar::StabilizerSettings& stabilizer = settingsOf(settings, __func__).getStabilizerSettings();
  // The crop factor scales the output box inside the frame: above 1 the box would
  // leave the frame, and a factor that is not a positive number would reach the warps.
  if (!std::isfinite(factor) || factor <= 0.0f) {
    stelmar::Debug::print(stelmar::format("%s: crop factor %g is not a positive number; keeping %g", __func__,
                                          static_cast<double>(factor),
                                          static_cast<double>(stabilizer.getCropFactor())),
                          4);
    return;
  }
  stabilizer.setCropFactor(std::min(factor, 1.0f));
}

float stelmar_settings_get_stabilizer_crop_factor(stelmar_settings* settings) noexcept {
  return settingsOf(settings, __func__).getStabilizerSettings().getCropFactor();
}

void stelmar_settings_set_stabilizer_motion_blur_reduction(stelmar_settings* settings, uint8_t value) noexcept {
  settingsOf(settings, __func__).getStabilizerSettings().setMotionBlurReduction(value);
}

uint8_t stelmar_settings_get_stabilizer_motion_blur_reduction(stelmar_settings* settings) noexcept {
  return settingsOf(settings, __func__).getStabilizerSettings().getMotionBlurReduction();
}

void stelmar_settings_set_stabilizer_latency(stelmar_settings* settings, int frames) noexcept {
  settingsOf(settings, __func__).getStabilizerSettings().setLatency(frames);
}

int stelmar_settings_get_stabilizer_latency(stelmar_settings* settings) noexcept {
  return settingsOf(settings, __func__).getStabilizerSettings().getLatency();
}

}  // extern "C"
