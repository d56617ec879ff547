/*
 * libstelmar: video enhancement while recording (stabilization, lens and rolling-shutter
 * correction, exposure suggestions, GPU or CPU rendering of the corrected frame).
 *
 * This header declares every exported function and nothing else. Handles are opaque
 * pointers; value records are passed by value. Every function is bound to the symbol
 * version LIBSTELMAR.
 */
#ifndef STELMAR_H
#define STELMAR_H

#include <stdbool.h>
#include <stdint.h>

#if defined(__GNUC__)
#define STELMAR_EXPORT __attribute__((visibility("default")))
#else
#define STELMAR_EXPORT
#endif

#ifdef __cplusplus
#define STELMAR_NOEXCEPT noexcept
extern "C" {
#else
#define STELMAR_NOEXCEPT
#endif

/* ---- Version ---------------------------------------------------------------------- */

/* Writes 2, 28, 2 into each pointer that is not NULL. */
STELMAR_EXPORT void stelmar_get_version(int32_t* major, int32_t* minor, int32_t* patch) STELMAR_NOEXCEPT;
/* The version name, "default"; owned by the library. */
STELMAR_EXPORT const char* stelmar_get_version_name(void) STELMAR_NOEXCEPT;

/* ---- Time values and logging ----------------------------------------------------- */

/* An instant: 100 ns ticks, one 64-bit word passed by value. The library's own clock
 * starts at 0001-01-01; instants that come from the host are counts of the host's
 * clock, converted with the functions below. */
typedef struct stelmar_date_time {
  uint64_t ticks;
} stelmar_date_time;

/* A signed duration in 100 ns ticks; INT64_MAX ticks means "no time limit". */
typedef struct stelmar_time_span {
  int64_t ticks;
} stelmar_time_span;

/* ticks x 100. Meant for instants of the host's clock: larger counts wrap. */
STELMAR_EXPORT uint64_t stelmar_date_time_to_nanoseconds(stelmar_date_time time) STELMAR_NOEXCEPT;
/* nanoseconds / 100, truncating. */
STELMAR_EXPORT stelmar_date_time stelmar_date_time_from_nanoseconds(uint64_t nanoseconds) STELMAR_NOEXCEPT;
/* ticks x 100, saturated at the 64-bit limits (no limit stays INT64_MAX). */
STELMAR_EXPORT int64_t stelmar_time_span_to_nanoseconds(stelmar_time_span span) STELMAR_NOEXCEPT;
/* nanoseconds / 100, truncating toward zero. */
STELMAR_EXPORT stelmar_time_span stelmar_time_span_from_nanoseconds(int64_t nanoseconds) STELMAR_NOEXCEPT;

/* Receives every printed line (NUL-terminated) and a second argument that is always NULL. */
typedef void (*stelmar_debug_callback)(const char* message, void* unused);

/* Replaces the log callback; NULL restores the standard-output printer. Set it before
 * creating contexts. */
STELMAR_EXPORT void stelmar_debug_register_callback(stelmar_debug_callback callback) STELMAR_NOEXCEPT;
/* Lines below the level are dropped; 6 silences everything. A level below 2 becomes 2. */
STELMAR_EXPORT void stelmar_debug_set_level(int level) STELMAR_NOEXCEPT;
STELMAR_EXPORT int stelmar_debug_get_level(void) STELMAR_NOEXCEPT;

/* ---- Geometry values ------------------------------------------------------------- */

/* Plain value records, passed and returned by value; their fields in this order. */
typedef struct stelmar_float_point_2d {
  float x;
  float y;
} stelmar_float_point_2d;

/* A size or displacement. */
typedef struct stelmar_float_vector_2d {
  float x;
  float y;
} stelmar_float_vector_2d;

typedef struct stelmar_int_point_2d {
  int32_t x;
  int32_t y;
} stelmar_int_point_2d;

/* Image and buffer sizes: x is the width, y the height. */
typedef struct stelmar_int_vector_2d {
  int32_t x;
  int32_t y;
} stelmar_int_vector_2d;

typedef struct stelmar_float_point_3d {
  float x;
  float y;
  float z;
} stelmar_float_point_3d;

typedef struct stelmar_float_vector_3d {
  float x;
  float y;
  float z;
} stelmar_float_vector_3d;

/* An axis-aligned box: left-top corner and size. The library never stores a negative
 * size: it is made positive by moving the left or top edge. */
typedef struct stelmar_float_box_2d {
  stelmar_float_point_2d left_top;
  stelmar_float_vector_2d size;
} stelmar_float_box_2d;

typedef struct stelmar_int_box_2d {
  stelmar_int_point_2d left_top;
  stelmar_int_vector_2d size;
} stelmar_int_box_2d;

STELMAR_EXPORT stelmar_float_point_3d stelmar_float_point_3d_new(float x, float y, float z) STELMAR_NOEXCEPT;
STELMAR_EXPORT stelmar_float_vector_3d stelmar_float_vector_3d_new(float x, float y, float z) STELMAR_NOEXCEPT;
STELMAR_EXPORT stelmar_float_vector_2d stelmar_float_vector_2d_new(float x, float y) STELMAR_NOEXCEPT;
STELMAR_EXPORT stelmar_int_vector_2d stelmar_int_vector_2d_new(int32_t x, int32_t y) STELMAR_NOEXCEPT;
/* (10, 10, -4, 6) gives left 6, top 10, width 4, height 6. */
STELMAR_EXPORT stelmar_float_box_2d stelmar_float_box_2d_new(float left, float top, float width, float height) STELMAR_NOEXCEPT;

/* ---- Settings ---------------------------------------------------------------------- */

/* The configuration of a context. The host frees only settings it never passed to a
 * context; a context frees its settings itself. Every function below takes the settings
 * first; a NULL settings is reported as an error. */
typedef struct stelmar_settings stelmar_settings;

STELMAR_EXPORT stelmar_settings* stelmar_settings_new(void) STELMAR_NOEXCEPT;
/* Releases the settings with every registered motion sensor. NULL is ignored. */
STELMAR_EXPORT void stelmar_settings_free(stelmar_settings* settings) STELMAR_NOEXCEPT;

/* 0 OpenGL ES, 3 OpenGL ES into YUV buffers, 4 CPU. Mode 4 sets the warp mesh to
 * 9 x 33, any other mode to 11 x 21. */
STELMAR_EXPORT void stelmar_settings_set_render_mode(stelmar_settings* settings, int mode) STELMAR_NOEXCEPT;
STELMAR_EXPORT int stelmar_settings_get_render_mode(stelmar_settings* settings) STELMAR_NOEXCEPT;
STELMAR_EXPORT void stelmar_settings_set_input_coordinate_system(stelmar_settings* settings, int value) STELMAR_NOEXCEPT;
STELMAR_EXPORT void stelmar_settings_set_output_coordinate_system(stelmar_settings* settings, int value) STELMAR_NOEXCEPT;
/* 1 (default): results complete after the GPU work; 0: results carry a native fence. */
STELMAR_EXPORT void stelmar_settings_set_synchronize_result(stelmar_settings* settings, uint8_t value) STELMAR_NOEXCEPT;
STELMAR_EXPORT uint8_t stelmar_settings_get_synchronize_result(stelmar_settings* settings) STELMAR_NOEXCEPT;
/* 1 makes stelmar_context_new build the sensor-logging context. */
STELMAR_EXPORT void stelmar_settings_set_sensor_logger_enabled(stelmar_settings* settings, uint8_t value) STELMAR_NOEXCEPT;
STELMAR_EXPORT uint8_t stelmar_settings_get_sensor_logger_enabled(stelmar_settings* settings) STELMAR_NOEXCEPT;
/* Keeps a copy of the name; NULL clears it. */
STELMAR_EXPORT void stelmar_settings_set_device_name(stelmar_settings* settings, const char* name) STELMAR_NOEXCEPT;
/* The stored name, owned by the settings, or NULL when none is set. */
STELMAR_EXPORT const char* stelmar_settings_get_device_name(stelmar_settings* settings) STELMAR_NOEXCEPT;
STELMAR_EXPORT void stelmar_settings_set_render_output_image(stelmar_settings* settings, int value) STELMAR_NOEXCEPT;
STELMAR_EXPORT bool stelmar_settings_get_render_output_image(stelmar_settings* settings) STELMAR_NOEXCEPT;

/* Overlay bits (only the low 32 bits are read; other bits are ignored). */
#define STELMAR_OVERLAY_STABILIZER 0x20u
#define STELMAR_OVERLAY_AUTO_ZOOM_FIRST 0x200u
#define STELMAR_OVERLAY_AUTO_ZOOM_SECOND 0x400u
#define STELMAR_OVERLAY_TRACKER 0x800u
#define STELMAR_OVERLAY_AUTO_ZOOM_THIRD 0x2000u
STELMAR_EXPORT void stelmar_settings_enable_overlays(stelmar_settings* settings, uint64_t flags) STELMAR_NOEXCEPT;
STELMAR_EXPORT void stelmar_settings_disable_overlays(stelmar_settings* settings, uint64_t flags) STELMAR_NOEXCEPT;

STELMAR_EXPORT void stelmar_settings_set_target_fps(stelmar_settings* settings, float fps) STELMAR_NOEXCEPT;
STELMAR_EXPORT float stelmar_settings_get_target_fps(stelmar_settings* settings) STELMAR_NOEXCEPT;
/* This context records for a proxy target (and is no proxy target). */
STELMAR_EXPORT void stelmar_settings_enable_proxy_source(stelmar_settings* settings) STELMAR_NOEXCEPT;
/* This context replays a proxy source (and is no proxy source); bits 0 and 1 are read. */
STELMAR_EXPORT void stelmar_settings_enable_proxy_target(stelmar_settings* settings, uint32_t value) STELMAR_NOEXCEPT;
/* Clamped to 0..1. */
STELMAR_EXPORT void stelmar_settings_set_lens_distortion_correction_factor(stelmar_settings* settings, float factor) STELMAR_NOEXCEPT;
STELMAR_EXPORT float stelmar_settings_get_lens_distortion_correction_factor(stelmar_settings* settings) STELMAR_NOEXCEPT;

/* Clamped to 0..1. */
STELMAR_EXPORT void stelmar_settings_set_stabilizer_reduction(stelmar_settings* settings, float value) STELMAR_NOEXCEPT;
STELMAR_EXPORT float stelmar_settings_get_stabilizer_reduction(stelmar_settings* settings) STELMAR_NOEXCEPT;
/* 1 switches the stabilizer on (a crop factor still at 1.0 becomes 0.8); any other
 * value switches it off (the crop factor returns to 1.0). The getter answers 0 or 1. */
STELMAR_EXPORT void stelmar_settings_set_stabilizer_mode(stelmar_settings* settings, int mode) STELMAR_NOEXCEPT;
STELMAR_EXPORT int stelmar_settings_get_stabilizer_mode(stelmar_settings* settings) STELMAR_NOEXCEPT;
STELMAR_EXPORT void stelmar_settings_set_stabilizer_crop_factor(stelmar_settings* settings, float factor) STELMAR_NOEXCEPT;
STELMAR_EXPORT float stelmar_settings_get_stabilizer_crop_factor(stelmar_settings* settings) STELMAR_NOEXCEPT;
STELMAR_EXPORT void stelmar_settings_set_stabilizer_motion_blur_reduction(stelmar_settings* settings, uint8_t value) STELMAR_NOEXCEPT;
STELMAR_EXPORT uint8_t stelmar_settings_get_stabilizer_motion_blur_reduction(stelmar_settings* settings) STELMAR_NOEXCEPT;
/* Frames of look-ahead and delay, clamped to 0..120 (every frame of latency is a frame
 * held in memory). 20 or more lets the stabilizer look ahead. */
STELMAR_EXPORT void stelmar_settings_set_stabilizer_latency(stelmar_settings* settings, int frames) STELMAR_NOEXCEPT;
STELMAR_EXPORT int stelmar_settings_get_stabilizer_latency(stelmar_settings* settings) STELMAR_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* STELMAR_H */
