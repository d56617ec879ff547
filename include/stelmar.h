/*
 * libstelmar: video enhancement while recording (stabilization, lens and rolling-shutter
 * correction, exposure suggestions, GPU or CPU rendering of the corrected frame).
 *
 * This header declares every exported function and nothing else. Handles are opaque
 * pointers; value records are passed by value. Every function is bound to the symbol
 * version LIBSTELMAR.
 *
 * Where a comment says a call is reported as an error or ends the process, the library
 * prints a line at level 5, as a rule starting with the function's name, and then ends
 * the process (abort); a level-4 warning leaves the call with the result it describes.
 * All times are 100 ns ticks; sizes and positions of images are in pixels.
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
/* Levels rise in weight from 0 (traces) through 1 to 3 (notices) and 4 (warnings) to 5
 * (errors, printed before the process ends over them). Lines below the level are
 * dropped; 6 silences everything. A level below 2 becomes 2. Until a host sets one the
 * level is 1: every line but the traces is printed. */
STELMAR_EXPORT void stelmar_debug_set_level(int level) STELMAR_NOEXCEPT;
/* The current level: 1 until stelmar_debug_set_level is called, then the level it stored. */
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

/* The record (x, y, z), values taken as given. */
STELMAR_EXPORT stelmar_float_point_3d stelmar_float_point_3d_new(float x, float y, float z) STELMAR_NOEXCEPT;
/* The record (x, y, z), values taken as given. */
STELMAR_EXPORT stelmar_float_vector_3d stelmar_float_vector_3d_new(float x, float y, float z) STELMAR_NOEXCEPT;
/* The record (x, y), values taken as given. */
STELMAR_EXPORT stelmar_float_vector_2d stelmar_float_vector_2d_new(float x, float y) STELMAR_NOEXCEPT;
/* The record (x, y), values taken as given (a negative size stays negative). */
STELMAR_EXPORT stelmar_int_vector_2d stelmar_int_vector_2d_new(int x, int y) STELMAR_NOEXCEPT;
/* (10, 10, -4, 6) gives left 6, top 10, width 4, height 6. */
STELMAR_EXPORT stelmar_float_box_2d stelmar_float_box_2d_new(float left, float top, float width, float height) STELMAR_NOEXCEPT;

/* ---- Settings ---------------------------------------------------------------------- */

/* The configuration of a context. The host frees only settings it never passed to a
 * context; a context frees its settings itself. Every function below takes the settings
 * first; a NULL settings is reported as an error. */
typedef struct stelmar_settings stelmar_settings;

/* New settings with the defaults: render mode 0, coordinate systems 0, results
 * synchronised, no sensor logging, no device name, the output image drawn, 30 frames per
 * second, no lens distortion correction, the stabilizer off (crop factor 1, latency 0,
 * reduction 0, no motion blur reduction), no overlays, no proxy role. */
STELMAR_EXPORT stelmar_settings* stelmar_settings_new(void) STELMAR_NOEXCEPT;
/* Releases the settings with every registered motion sensor. NULL is ignored. */
STELMAR_EXPORT void stelmar_settings_free(stelmar_settings* settings) STELMAR_NOEXCEPT;

/* 0 OpenGL ES, 3 OpenGL ES into YUV buffers, 4 CPU. Mode 4 sets the warp mesh to
 * 9 x 33, any other mode to 11 x 21. A context of any other mode takes inputs and
 * renders nothing; stelmar_context_new warns (level 4) naming the mode. */
STELMAR_EXPORT void stelmar_settings_set_render_mode(stelmar_settings* settings, int mode) STELMAR_NOEXCEPT;
/* The stored mode, also one that is none of 0, 3 and 4. */
STELMAR_EXPORT int stelmar_settings_get_render_mode(stelmar_settings* settings) STELMAR_NOEXCEPT;
/* The orientation of the input images: 0 as the library works (the default), 1 mirrored
 * horizontally, 2 mirrored vertically, 3 both (turned by half a turn); only bits 0 and 1
 * are read. An input in another system than 0 is redrawn into system 0 first. */
STELMAR_EXPORT void stelmar_settings_set_input_coordinate_system(stelmar_settings* settings, int value) STELMAR_NOEXCEPT;
/* The orientation the output is drawn in, with the values of the input's; 0 by default. */
STELMAR_EXPORT void stelmar_settings_set_output_coordinate_system(stelmar_settings* settings, int value) STELMAR_NOEXCEPT;
/* 1 (default): results complete after the GPU work; 0: results carry a native fence. */
STELMAR_EXPORT void stelmar_settings_set_synchronize_result(stelmar_settings* settings, uint8_t value) STELMAR_NOEXCEPT;
/* The stored value, 1 by default. */
STELMAR_EXPORT uint8_t stelmar_settings_get_synchronize_result(stelmar_settings* settings) STELMAR_NOEXCEPT;
/* 1 makes stelmar_context_new build the sensor-logging context, which records instead of
 * stabilizing: an input with a render target is copied into it (cropped to the target's
 * shape and scaled when the sizes differ), a frame counter is drawn on the first 60
 * frames after start, and stelmar_context_stop writes the registered sensors' samples
 * and a log of the inputs' capture values into "data/media/0/DCIM/Camera/", relative to
 * the working directory, in files named after the local time of stelmar_context_start
 * ("SensorLogger" before the first start). A file that cannot be created or written is
 * reported at level 4 (the frame log's creation at level 1) and the recording goes on. */
STELMAR_EXPORT void stelmar_settings_set_sensor_logger_enabled(stelmar_settings* settings, uint8_t value) STELMAR_NOEXCEPT;
/* The stored value, 0 by default. */
STELMAR_EXPORT uint8_t stelmar_settings_get_sensor_logger_enabled(stelmar_settings* settings) STELMAR_NOEXCEPT;
/* The device model and camera, joined by "_" as the calibrations are registered
 * ("wendle_21"), that chooses the device calibration (focal length, readout time, lens,
 * sensor time offsets, exposure tables). Keeps a copy of the name; NULL clears it. A name
 * without a calibration is reported at level 4 (cut to 64 bytes) and the context runs
 * without one; no name is reported at level 3. */
STELMAR_EXPORT void stelmar_settings_set_device_name(stelmar_settings* settings, const char* name) STELMAR_NOEXCEPT;
/* The stored name, owned by the settings, or NULL when none is set. */
STELMAR_EXPORT const char* stelmar_settings_get_device_name(stelmar_settings* settings) STELMAR_NOEXCEPT;
/* Not 0 (the default): the output is drawn. 0: nothing is drawn, render targets and input
 * images are left as they are, and results carry an empty crop region. */
STELMAR_EXPORT void stelmar_settings_set_render_output_image(stelmar_settings* settings, int value) STELMAR_NOEXCEPT;
/* Whether the output is drawn (the stored value is not 0). */
STELMAR_EXPORT bool stelmar_settings_get_render_output_image(stelmar_settings* settings) STELMAR_NOEXCEPT;

/* Overlay bits (only the low 32 bits are read; other bits are ignored). Only the
 * stabilizer overlay draws: with the stabilizer on, the recent path of the frame centre
 * as a white line with a cross at the newest point, into the output. The auto-zoom and
 * tracker bits are kept but draw nothing; those features have no processing. */
#define STELMAR_OVERLAY_STABILIZER 0x20u
#define STELMAR_OVERLAY_AUTO_ZOOM_FIRST 0x200u
#define STELMAR_OVERLAY_AUTO_ZOOM_SECOND 0x400u
#define STELMAR_OVERLAY_TRACKER 0x800u
#define STELMAR_OVERLAY_AUTO_ZOOM_THIRD 0x2000u
/* Switches on the overlays whose bits are set; the others stay as they are. */
STELMAR_EXPORT void stelmar_settings_enable_overlays(stelmar_settings* settings, uint64_t flags) STELMAR_NOEXCEPT;
/* Switches off the overlays whose bits are set; the others stay as they are. */
STELMAR_EXPORT void stelmar_settings_disable_overlays(stelmar_settings* settings, uint64_t flags) STELMAR_NOEXCEPT;

/* A rate that is not a positive finite number is refused with a level-4 message and the
 * previous rate kept. */
STELMAR_EXPORT void stelmar_settings_set_target_fps(stelmar_settings* settings, float fps) STELMAR_NOEXCEPT;
/* The stored rate, 30 by default; the processing itself does not read it. */
STELMAR_EXPORT float stelmar_settings_get_target_fps(stelmar_settings* settings) STELMAR_NOEXCEPT;
/* This context records for a proxy target (and is no proxy target). */
STELMAR_EXPORT void stelmar_settings_enable_proxy_source(stelmar_settings* settings) STELMAR_NOEXCEPT;
/* This context replays a proxy source (and is no proxy source); bits 0 and 1 are read. */
STELMAR_EXPORT void stelmar_settings_enable_proxy_target(stelmar_settings* settings, uint32_t value) STELMAR_NOEXCEPT;
/* How much of the lens distortion of the device calibration's lens the output corrects:
 * 0 none (the default) to 1 all; clamped to 0..1. Without a calibrated lens nothing is
 * corrected. */
STELMAR_EXPORT void stelmar_settings_set_lens_distortion_correction_factor(stelmar_settings* settings, float factor) STELMAR_NOEXCEPT;
/* The stored factor. */
STELMAR_EXPORT float stelmar_settings_get_lens_distortion_correction_factor(stelmar_settings* settings) STELMAR_NOEXCEPT;

/* How far the stabilization gives way while the camera's motion blurs the frame more
 * within its exposure than the stabilized view moves between frames, so a smeared
 * frame is not held still: 0 never (the default), more the larger up to 1; clamped to
 * 0..1. */
STELMAR_EXPORT void stelmar_settings_set_stabilizer_reduction(stelmar_settings* settings, float value) STELMAR_NOEXCEPT;
/* The stored value. */
STELMAR_EXPORT float stelmar_settings_get_stabilizer_reduction(stelmar_settings* settings) STELMAR_NOEXCEPT;
/* 1 switches the stabilizer on (a crop factor still at 1.0 becomes 0.8); any other
 * value switches it off (the crop factor returns to 1.0). */
STELMAR_EXPORT void stelmar_settings_set_stabilizer_mode(stelmar_settings* settings, int mode) STELMAR_NOEXCEPT;
/* 1 while the stabilizer is on, else 0. */
STELMAR_EXPORT int stelmar_settings_get_stabilizer_mode(stelmar_settings* settings) STELMAR_NOEXCEPT;
/* The share of the frame the output keeps, clamped to (0, 1]; a factor that is not a
 * positive finite number is refused with a level-4 message and the previous one kept. */
STELMAR_EXPORT void stelmar_settings_set_stabilizer_crop_factor(stelmar_settings* settings, float factor) STELMAR_NOEXCEPT;
/* The stored factor, 1.0 by default. */
STELMAR_EXPORT float stelmar_settings_get_stabilizer_crop_factor(stelmar_settings* settings) STELMAR_NOEXCEPT;
/* 1 makes results propose the exposure time and sensitivity of the next frames, chosen
 * against motion blur (stelmar_result_get_exposure_time); any other value, the default
 * 0, leaves both 0. It needs a device calibration with an exposure-gain schedule and a
 * lookup table; without one stelmar_context_new warns (level 4) and nothing is proposed. */
STELMAR_EXPORT void stelmar_settings_set_stabilizer_motion_blur_reduction(stelmar_settings* settings, uint8_t value) STELMAR_NOEXCEPT;
/* The stored value. */
STELMAR_EXPORT uint8_t stelmar_settings_get_stabilizer_motion_blur_reduction(stelmar_settings* settings) STELMAR_NOEXCEPT;
/* Frames of look-ahead and delay, clamped to 0..120 (every frame of latency is a frame
 * held in memory). 20 or more lets the stabilizer look ahead. */
STELMAR_EXPORT void stelmar_settings_set_stabilizer_latency(stelmar_settings* settings, int frames) STELMAR_NOEXCEPT;
/* The stored latency in frames, 0 by default. */
STELMAR_EXPORT int stelmar_settings_get_stabilizer_latency(stelmar_settings* settings) STELMAR_NOEXCEPT;

/* ---- Inputs ------------------------------------------------------------------------ */

/* An image: a CPU raster or a host graphic buffer. Counted; released with its own
 * free function. */
typedef struct stelmar_image stelmar_image;

/* One camera frame with its capture metadata, an optional render target, user data and
 * per-frame commands. stelmar_context_process and stelmar_context_send take the input
 * over; an input never handed to a context is freed with stelmar_input_free. Every
 * function below takes the input first; a NULL input is reported as an error. */
typedef struct stelmar_input stelmar_input;

/* A new input over the image, with the header defaults: rolling-shutter time 28 ms,
 * exposure time 15 ms, focal length 1500, zoom 1, object and focus distance +infinity,
 * timestamp 0, no render target. The image stays the caller's; the input holds a
 * count on it. */
STELMAR_EXPORT stelmar_input* stelmar_input_from_image(stelmar_image* image) STELMAR_NOEXCEPT;
/* NULL is ignored. */
STELMAR_EXPORT void stelmar_input_free(stelmar_input* input) STELMAR_NOEXCEPT;

/* The instant the exposure of the frame's first row began, in the clock of the motion
 * sensors' samples (the host's clock, converted with stelmar_date_time_from_nanoseconds).
 * The frame's motion is taken at the middle row's mid-exposure, timestamp + exposure
 * time / 2 + rolling-shutter time / 2. A device calibration with a readout time moves
 * the timestamp from the sensor's first row to the first row of the applied crop. */
STELMAR_EXPORT void stelmar_input_set_timestamp(stelmar_input* input, stelmar_date_time timestamp) STELMAR_NOEXCEPT;
/* The stored timestamp, 0 by default. */
STELMAR_EXPORT stelmar_date_time stelmar_input_get_timestamp(stelmar_input* input) STELMAR_NOEXCEPT;
/* The readout time: from the start of the first row's exposure to the start of the last
 * row's, 28 ms by default. A device calibration with a readout time replaces it. 0 or
 * more (0: a global shutter); a negative time is refused with a level-4 message and the
 * previous one kept. */
STELMAR_EXPORT void stelmar_input_set_rolling_shutter_time(stelmar_input* input, stelmar_time_span time) STELMAR_NOEXCEPT;
/* The stored rolling-shutter time. */
STELMAR_EXPORT stelmar_time_span stelmar_input_get_rolling_shutter_time(stelmar_input* input) STELMAR_NOEXCEPT;
/* How long each row was exposed, 15 ms by default. 0 or more; a negative time is
 * refused with a level-4 message and the previous one kept. */
STELMAR_EXPORT void stelmar_input_set_exposure_time(stelmar_input* input, stelmar_time_span time) STELMAR_NOEXCEPT;
/* The stored exposure time. */
STELMAR_EXPORT stelmar_time_span stelmar_input_get_exposure_time(stelmar_input* input) STELMAR_NOEXCEPT;
/* The focal length in pixels of the input image (not millimetres), 1500 by default. A
 * device calibration with a focal length of its own replaces it. A value that is not a
 * positive finite number is refused with a level-4 message and the previous one kept. */
STELMAR_EXPORT void stelmar_input_set_focal_length(stelmar_input* input, float focal_length) STELMAR_NOEXCEPT;
/* The stored focal length. */
STELMAR_EXPORT float stelmar_input_get_focal_length(stelmar_input* input) STELMAR_NOEXCEPT;
/* The sensor sensitivity (ISO gain) the frame was captured with, 0 by default. Motion
 * blur reduction takes it with the exposure time as the frame's amount of light. */
STELMAR_EXPORT void stelmar_input_set_sensitivity(stelmar_input* input, int sensitivity) STELMAR_NOEXCEPT;
/* The stored sensitivity. */
STELMAR_EXPORT int stelmar_input_get_sensitivity(stelmar_input* input) STELMAR_NOEXCEPT;
/* The share of the frame the output shows, on top of the stabilizer's crop factor: the
 * output shows a centred box of the input's size x zoom x crop factor, so 1 (the
 * default) changes nothing and 0.5 shows half as much, enlarged. A value that is not a
 * positive finite number is refused with a level-4 message and the previous one kept. */
STELMAR_EXPORT void stelmar_input_set_zoom(stelmar_input* input, float zoom) STELMAR_NOEXCEPT;
/* The stored zoom. */
STELMAR_EXPORT float stelmar_input_get_zoom(stelmar_input* input) STELMAR_NOEXCEPT;
/* The part of the sensor's active pixel array the camera read the frame from, in active
 * array pixels; with the active array size it tells a device calibration how much of the
 * sensor's readout time the frame's rows take. Stored as given (not normalised). */
STELMAR_EXPORT void stelmar_input_set_applied_crop_region(stelmar_input* input, stelmar_int_box_2d region) STELMAR_NOEXCEPT;
/* The stored region, all 0 by default. */
STELMAR_EXPORT stelmar_int_box_2d stelmar_input_get_applied_crop_region(stelmar_input* input) STELMAR_NOEXCEPT;
/* The distance of the object in focus, in the host's own unit; +infinity (the default)
 * means unknown. It travels with the frame into the sensor-logging frame log; the
 * processing does not read it. 0 or more, +infinity when unknown; NaN or a negative
 * value is refused with a level-4 message and the previous one kept. */
STELMAR_EXPORT void stelmar_input_set_object_distance(stelmar_input* input, float distance) STELMAR_NOEXCEPT;
/* The object distance becomes +infinity. */
STELMAR_EXPORT void stelmar_input_set_object_distance_unknown(stelmar_input* input) STELMAR_NOEXCEPT;
/* The stored object distance. */
STELMAR_EXPORT float stelmar_input_get_object_distance(stelmar_input* input) STELMAR_NOEXCEPT;
/* The distance the lens was focused at, in the host's own unit; +infinity (the default)
 * means unknown. Recorded like the object distance; the processing does not read it. 0
 * or more, +infinity when unknown; NaN or a negative value is refused with a level-4
 * message and the previous one kept. */
STELMAR_EXPORT void stelmar_input_set_focus_distance(stelmar_input* input, float distance) STELMAR_NOEXCEPT;
/* The stored focus distance. */
STELMAR_EXPORT float stelmar_input_get_focus_distance(stelmar_input* input) STELMAR_NOEXCEPT;
/* The device's number for the camera that took the frame (the number in the device
 * name, "wendle_21" for camera 21), 0 by default; a calibration of a device with several
 * cameras chooses its lens, readout time and focal length by it. */
STELMAR_EXPORT void stelmar_input_set_camera_id(stelmar_input* input, int id) STELMAR_NOEXCEPT;
/* The stored camera id. */
STELMAR_EXPORT int stelmar_input_get_camera_id(stelmar_input* input) STELMAR_NOEXCEPT;
/* The size of the sensor's active pixel array, in sensor pixels; (0, 0), the default,
 * means unknown. */
STELMAR_EXPORT void stelmar_input_set_active_array_size(stelmar_input* input, stelmar_int_vector_2d size) STELMAR_NOEXCEPT;
/* The stored size. */
STELMAR_EXPORT stelmar_int_vector_2d stelmar_input_get_active_array_size(stelmar_input* input) STELMAR_NOEXCEPT;
/* The index of the sensor mode (readout configuration) the camera captured the frame in,
 * as the device numbers its modes, 0 by default; a calibration with values per mode
 * chooses readout time and focal length by it and the camera id. */
STELMAR_EXPORT void stelmar_input_set_sensor_mode_index(stelmar_input* input, int index) STELMAR_NOEXCEPT;
/* The stored index. */
STELMAR_EXPORT int stelmar_input_get_sensor_mode_index(stelmar_input* input) STELMAR_NOEXCEPT;
/* The resolution of the camera's master (full-size) stream that this frame accompanies,
 * (0, 0) by default. Stored with the frame; nothing reads it, and there is no getter. */
STELMAR_EXPORT void stelmar_input_set_master_resolution(stelmar_input* input, stelmar_int_vector_2d resolution) STELMAR_NOEXCEPT;
/* Comes back with the result of the call the input is handed to (see
 * stelmar_result_get_user_data); never read by the library. */
STELMAR_EXPORT void stelmar_input_set_user_data(stelmar_input* input, void* user_data) STELMAR_NOEXCEPT;
/* The image the output is drawn into, or NULL; the input holds a count on it and gives
 * back the one on the previous target. A raster in host memory receives the output in
 * every render mode (modes 0 and 3 read it back from the GPU); so does the input image
 * when no target is set. */
STELMAR_EXPORT void stelmar_input_set_render_target(stelmar_input* input, stelmar_image* image) STELMAR_NOEXCEPT;

/* ---- Results ----------------------------------------------------------------------- */

/* What the host gets back for an input; freed with stelmar_result_free unless it was
 * passed to a callback. A NULL result is reported as an error by the getters. */
typedef struct stelmar_result stelmar_result;
/* The native fence of a result's GPU work; owned by the result. */
typedef struct stelmar_fence stelmar_fence;

#define STELMAR_RESULT_STATUS_OK 0
#define STELMAR_RESULT_STATUS_PLACEHOLDER 1

/* 0 for a result filled from an output frame; 1 for a placeholder (no output image)
 * and for every result a flush completes (stelmar_context_flush, _stop and _free): a
 * frame the graph still held, rendered into the output image without its full
 * look-ahead, or a result no frame came for. */
STELMAR_EXPORT int stelmar_result_get_status(stelmar_result* result) STELMAR_NOEXCEPT;
/* The exposure time proposed for the next frames with motion blur reduction on; 0
 * without it and for a placeholder. */
STELMAR_EXPORT stelmar_time_span stelmar_result_get_exposure_time(stelmar_result* result) STELMAR_NOEXCEPT;
/* The sensitivity proposed with that exposure time, in the input's unit; 0 likewise. */
STELMAR_EXPORT int stelmar_result_get_sensitivity(stelmar_result* result) STELMAR_NOEXCEPT;
/* The crop region of the output, in pixels of the input image, origin top left: the part
 * of the input the output shows (for a render target of another aspect, that aspect
 * fitted into the input). */
STELMAR_EXPORT stelmar_int_box_2d stelmar_result_get_crop_region(stelmar_result* result) STELMAR_NOEXCEPT;
/* The output image, valid while the result lives; NULL for a placeholder. */
STELMAR_EXPORT stelmar_image* stelmar_result_get_output_image(stelmar_result* result) STELMAR_NOEXCEPT;
/* The user data of the input handed over with the call that made the result: with
 * stelmar_context_process that call's own input, also when the output shown is an
 * earlier input's; with stelmar_context_send the input the result answers. */
STELMAR_EXPORT void* stelmar_result_get_user_data(stelmar_result* result) STELMAR_NOEXCEPT;
/* The result's fence, owned by the result; it holds a descriptor only when the settings
 * do not synchronise results and the GPU work has a native fence. */
STELMAR_EXPORT stelmar_fence* stelmar_result_get_fence(stelmar_result* result) STELMAR_NOEXCEPT;
/* Releases the result and closes its fence descriptor. NULL is ignored. A result freed a
 * second time, or one only passed to a callback, is reported at level 4 and left alone. */
STELMAR_EXPORT void stelmar_result_free(stelmar_result* result) STELMAR_NOEXCEPT;
/* A new descriptor for the fence, which the caller owns and closes; -1 when the fence
 * holds none. */
STELMAR_EXPORT int stelmar_fence_duplicate_fd(stelmar_fence* fence) STELMAR_NOEXCEPT;

/* ---- Contexts ---------------------------------------------------------------------- */

/* A processing context: the graph built from one settings object, run on two worker
 * threads of its own. Every function below takes the context first; a NULL context is
 * reported as an error. The functions that wait or lock (all but
 * stelmar_context_register_callback and stelmar_context_set_proxy) must not be called
 * from the context's own result callback, which runs on its worker; that is reported
 * as an error instead of hanging. */
typedef struct stelmar_context stelmar_context;

/* Receives each completed result and a second argument that is always NULL. It runs on
 * the context's worker, one result at a time, in input order. The library frees the
 * result's hold that the callback was given after it returns; the callback does not
 * free it. */
typedef void (*stelmar_result_callback)(stelmar_result* result, void* unused);

/* Builds the context and takes the settings over: the context frees them, also when
 * building fails. Render modes 0 and 3 draw with OpenGL ES 3 through EGL (mode 3 straight
 * into the host's YUV graphic buffers, read back into a raster) and mode 4 on the CPU; with sensor logging
 * enabled the context records instead (see stelmar_settings_set_sensor_logger_enabled).
 * In modes 0 and 3 a device without a usable EGL and OpenGL ES ends the process with a
 * message that names the render mode and the EGL call that failed, with its error
 * ("... render mode 0 needs EGL and OpenGL ES 3, but eglInitialize failed
 * (EGL_NOT_INITIALIZED, 0x3001)"); so does mode 3 on a device whose EGL images of native
 * buffers cannot be rendered into as YUV ("RENDER_MODE_OPENGL_YUV_OPTIMIZED is not
 * supported on this device"). A render mode other than 0, 3 and 4 makes a context that
 * renders nothing: each input is answered at once with a placeholder (status 1, no
 * output image, the input's user data), by stelmar_context_process or, for
 * stelmar_context_send, through the callback in input order; render targets are left as
 * they were and a flush has nothing to emit. */
STELMAR_EXPORT stelmar_context* stelmar_context_new(stelmar_settings* settings) STELMAR_NOEXCEPT;
/* Flushes (held frames are delivered as status-1 results), then frees the graph, the
 * workers and the settings. NULL is ignored. */
STELMAR_EXPORT void stelmar_context_free(stelmar_context* context) STELMAR_NOEXCEPT;
/* Waits for results still being completed and restarts the latency warm-up. A
 * sensor-logging context starts a new recording, named after the local time. */
STELMAR_EXPORT void stelmar_context_start(stelmar_context* context) STELMAR_NOEXCEPT;
/* Flushes; a sensor-logging context writes its recording files instead. */
STELMAR_EXPORT void stelmar_context_stop(stelmar_context* context) STELMAR_NOEXCEPT;
/* Emits every frame the graph holds: results waiting for them complete with status 1
 * and reach the callback; results left without a frame do too. A held frame that no
 * result waits for (one that a later stelmar_context_process call would have answered)
 * is dropped without a message. The latency warm-up then starts again, as after
 * stelmar_context_start, and either of process and send may take the context. */
STELMAR_EXPORT void stelmar_context_flush(stelmar_context* context) STELMAR_NOEXCEPT;
/* Takes the input over and waits for its result. With a latency of L frames the first
 * L calls after start answer placeholders (status 1, no output image); call k > L
 * answers the output of input k - L rendered into call k's render target (or input
 * image). The caller frees the result with stelmar_result_free, also when a callback
 * is registered (the callback then sees it too). With a latency, one of process and
 * send takes the context: the first of them after stelmar_context_new or a flush
 * (stop and free flush), until the next flush. A process call on a context that send
 * has taken is refused with a level-4 message: the input is freed and a placeholder
 * (status 1, no output image, the input's user data) is answered at once. With
 * latency 0 the two may alternate. */
STELMAR_EXPORT stelmar_result* stelmar_context_process(stelmar_context* context, stelmar_input* input) STELMAR_NOEXCEPT;
/* Takes the input over and returns at once; the result reaches only the callback. Without
 * a registered callback the result is dropped (with a warning the first time). With a
 * latency, a send on a context that stelmar_context_process has taken is refused with a
 * level-4 message: the input is freed and the callback gets a placeholder (status 1, no
 * output image, the input's user data) in its place, in input order. */
STELMAR_EXPORT void stelmar_context_send(stelmar_context* context, stelmar_input* input) STELMAR_NOEXCEPT;
/* Prepares a host image the context will read inputs from, ahead of its first frame, so
 * the first frame does not pay for it; takes over one count of the image. */
STELMAR_EXPORT void stelmar_context_preregister_input(stelmar_context* context, stelmar_image* image) STELMAR_NOEXCEPT;
/* The same for an image the context will render into; takes over one count of it. */
STELMAR_EXPORT void stelmar_context_preregister_output(stelmar_context* context, stelmar_image* image) STELMAR_NOEXCEPT;
/* Forgets every host buffer the context has prepared. */
STELMAR_EXPORT void stelmar_context_invalidate_buffers(stelmar_context* context) STELMAR_NOEXCEPT;
/* Replaces the callback; NULL removes it. Register it before the first frame. */
STELMAR_EXPORT void stelmar_context_register_callback(stelmar_context* context,
                                                      stelmar_result_callback callback) STELMAR_NOEXCEPT;
/* Links a proxy source context to a proxy target context. Contexts not configured for
 * it are reported at level 3 and nothing is linked. */
STELMAR_EXPORT void stelmar_context_set_proxy(stelmar_context* target, stelmar_context* source) STELMAR_NOEXCEPT;

/* ---- Graphic buffers ---------------------------------------------------------------- */

/* Pixel memory that the host allocates and owns. The library reaches it only through
 * the five callbacks below, which the host registers before the first buffer is used;
 * they may be called from any thread. The last argument of each is always NULL. Usage
 * codes: 4 read by the CPU, 64 written by the CPU, 768 rendered into. */
typedef struct stelmar_graphic_buffer stelmar_graphic_buffer;

/* Allocates a buffer and writes its handle, native buffer and row stride. */
typedef void (*stelmar_graphic_buffer_allocate_callback)(int32_t width, int32_t height, int32_t format,
                                                         int32_t usage, void** out_handle,
                                                         void** out_native_buffer, int32_t* out_stride,
                                                         void* unused);
/* Allocates a buffer related to the buffer whose allocation value is given; the seventh
 * argument is 0. */
typedef void (*stelmar_graphic_buffer_allocate_from_callback)(int32_t width, int32_t height, int32_t format,
                                                              int32_t usage, int32_t stride,
                                                              intptr_t parent_allocation_value, intptr_t reserved,
                                                              void** out_handle, void** out_native_buffer,
                                                              void* unused);
typedef void (*stelmar_graphic_buffer_free_callback)(void* handle, intptr_t release_value, void* unused);
/* Maps the buffer for CPU access and writes the address of its first byte. */
typedef void (*stelmar_graphic_buffer_lock_callback)(void* handle, int32_t usage, void** out_address, void* unused);
typedef void (*stelmar_graphic_buffer_unlock_callback)(void* handle, void* unused);

/* A buffer record; its identity (the key by which a GPU context recognises the buffer
 * again) is the allocation value. Width and height are pixels; the stride is the row
 * pitch as the host reports it, in 4-byte pixels for format 0 and in bytes for any other
 * format. The handle, native buffer, format and host values are the host's, passed back
 * unchanged (the release value to the free callback). Nothing is called on the host. */
STELMAR_EXPORT stelmar_graphic_buffer* stelmar_graphic_buffer_new(void* handle, void* native_buffer,
                                                                  intptr_t allocation_value, int32_t width,
                                                                  int32_t height, int32_t stride, int32_t format,
                                                                  intptr_t release_value) STELMAR_NOEXCEPT;
/* The same with an explicit identity. */
STELMAR_EXPORT stelmar_graphic_buffer* stelmar_graphic_buffer_new_v2(void* handle, void* native_buffer,
                                                                     intptr_t allocation_value, int32_t width,
                                                                     int32_t height, int32_t stride, int32_t format,
                                                                     intptr_t release_value,
                                                                     intptr_t identity) STELMAR_NOEXCEPT;
/* Calls the free callback with the handle and release value, then frees the record.
 * NULL is ignored. A buffer that an image has taken over is the image's to free, and
 * without a registered free callback nothing can free it: for either this call ends the
 * process with a message. */
STELMAR_EXPORT void stelmar_graphic_buffer_free(stelmar_graphic_buffer* buffer) STELMAR_NOEXCEPT;
/* A YUV 4:2:0 semi-planar image over the buffer, which it takes over: luma rows of
 * `stride` bytes, (height + 1) / 2 chroma rows from `chroma_offset` bytes on. The buffer
 * is locked once for reading to learn its address. Values that cannot describe such an
 * image, an image that does not fit the buffer's own size, row stride and rows (chroma
 * rows after the luma rows), a NULL buffer or one another image took over, a lock or
 * unlock callback not registered, or a lock that writes no address, end the process with
 * a message. The caller holds one count on the image. */
STELMAR_EXPORT stelmar_image* stelmar_graphic_buffer_yuv_420_semiplanar_new(stelmar_graphic_buffer* buffer,
                                                                           int32_t width, int32_t height,
                                                                           int32_t stride,
                                                                           int32_t chroma_offset) STELMAR_NOEXCEPT;
/* Stores the five callbacks; a later call replaces all five. */
STELMAR_EXPORT void stelmar_graphic_buffer_register_callbacks(stelmar_graphic_buffer_allocate_callback allocate,
                                                              stelmar_graphic_buffer_allocate_from_callback allocate_from,
                                                              stelmar_graphic_buffer_free_callback free,
                                                              stelmar_graphic_buffer_lock_callback lock,
                                                              stelmar_graphic_buffer_unlock_callback unlock) STELMAR_NOEXCEPT;

/* ---- Images ---------------------------------------------------------------------- */

/* Gives back one count of the image; the image is freed with its last holder. */
STELMAR_EXPORT void stelmar_image_free(stelmar_image* image) STELMAR_NOEXCEPT;
/* Saves the image as PNG, creating missing directories. A failure is logged at level 4
 * with the path. */
STELMAR_EXPORT void stelmar_image_save(stelmar_image* image, const char* path) STELMAR_NOEXCEPT;
/* A YUV 4:2:0 semi-planar (NV12) image over host memory, nothing copied: width x height
 * luma bytes in rows of `stride` bytes at `luma`, and (height + 1) / 2 rows of
 * (width + 1) / 2 (u, v) pairs, also `stride` bytes apart, at `chroma`. Both planes are
 * read and written as whole rows: luma needs stride x height bytes, chroma
 * stride x ((height + 1) / 2), half the luma rows rounded up. The memory stays the
 * host's and must outlive the image. Sizes below 1, a stride that cannot hold a row, a
 * null plane or planes beyond 2 GB end the process with a message. The caller holds one
 * count on the image. */
STELMAR_EXPORT stelmar_image* stelmar_raster_yuv_420_semiplanar_new(int32_t width, int32_t height, int32_t stride,
                                                                    uint8_t* luma, uint8_t* chroma) STELMAR_NOEXCEPT;

/* ---- Motion measurements ------------------------------------------------------------ */

/* Time-stamped samples, 24 bytes each, passed by value. A sample is valid for the library
 * when |x|, |y| and |z| are below 100 and its timestamp is not 0. Angular velocities are
 * in radians per second about the device axes. */
typedef struct stelmar_angular_velocity_measurement {
  float x;
  float y;
  float z;
  stelmar_date_time timestamp;
} stelmar_angular_velocity_measurement;

typedef struct stelmar_acceleration_measurement {
  float x;
  float y;
  float z;
  stelmar_date_time timestamp;
} stelmar_acceleration_measurement;

typedef struct stelmar_lens_position_measurement {
  float x;
  float y;
  float z;
  stelmar_date_time timestamp;
} stelmar_lens_position_measurement;

/* Sets of samples, kept in the order added. The host frees the sets it creates, except
 * one it returns from a sensor function or passes to a buffered sensor's update: the
 * library takes that one over and frees it. */
typedef struct stelmar_angular_velocity_measurements stelmar_angular_velocity_measurements;
typedef struct stelmar_acceleration_measurements stelmar_acceleration_measurements;
typedef struct stelmar_lens_position_measurements stelmar_lens_position_measurements;

/* A sample of angular velocity (x, y, z) at the instant, in the clock of the frames'
 * timestamps; values taken as given. */
STELMAR_EXPORT stelmar_angular_velocity_measurement stelmar_angular_velocity_measurement_new(
    float x, float y, float z, stelmar_date_time timestamp) STELMAR_NOEXCEPT;
/* A sample of acceleration (x, y, z) along the device axes, as the host's sensor gives
 * it, at the instant. */
STELMAR_EXPORT stelmar_acceleration_measurement stelmar_acceleration_measurement_new(
    float x, float y, float z, stelmar_date_time timestamp) STELMAR_NOEXCEPT;
/* A sample of the lens position, as the host's lens sensor gives it, at the instant. */
STELMAR_EXPORT stelmar_lens_position_measurement stelmar_lens_position_measurement_new(
    stelmar_float_point_3d position, stelmar_date_time timestamp) STELMAR_NOEXCEPT;

/* A new empty set of angular velocity samples. */
STELMAR_EXPORT stelmar_angular_velocity_measurements* stelmar_angular_velocity_measurements_new_v2(void) STELMAR_NOEXCEPT;
/* A new empty set of acceleration samples. */
STELMAR_EXPORT stelmar_acceleration_measurements* stelmar_acceleration_measurements_new(void) STELMAR_NOEXCEPT;
/* A new empty set of lens position samples. */
STELMAR_EXPORT stelmar_lens_position_measurements* stelmar_lens_position_measurements_new_v2(void) STELMAR_NOEXCEPT;
/* Append a copy of the sample; a NULL set ends the process with a message. */
STELMAR_EXPORT void stelmar_angular_velocity_measurements_add(stelmar_angular_velocity_measurements* set,
                                                              stelmar_angular_velocity_measurement measurement) STELMAR_NOEXCEPT;
/* The same for acceleration samples. */
STELMAR_EXPORT void stelmar_acceleration_measurements_add(stelmar_acceleration_measurements* set,
                                                          stelmar_acceleration_measurement measurement) STELMAR_NOEXCEPT;
/* The same for lens position samples. */
STELMAR_EXPORT void stelmar_lens_position_measurements_add(stelmar_lens_position_measurements* set,
                                                           stelmar_lens_position_measurement measurement) STELMAR_NOEXCEPT;
/* Frees a set the host still owns, with its samples; NULL is ignored. */
STELMAR_EXPORT void stelmar_angular_velocity_measurements_free(stelmar_angular_velocity_measurements* set) STELMAR_NOEXCEPT;
/* The same for a set of acceleration samples. */
STELMAR_EXPORT void stelmar_acceleration_measurements_free(stelmar_acceleration_measurements* set) STELMAR_NOEXCEPT;
/* The same for a set of lens position samples. */
STELMAR_EXPORT void stelmar_lens_position_measurements_free(stelmar_lens_position_measurements* set) STELMAR_NOEXCEPT;

/* ---- Motion sensors ------------------------------------------------------------------ */

/* A motion sensor or orientation provider. A sensor registered with settings belongs to
 * them and is freed with them; the host frees only sensors it never registered. */
typedef struct stelmar_motion_sensor stelmar_motion_sensor;

/* Host sample functions: answer a new set with the samples of the window
 * [start, start + length] of the host's own clock. The library takes the set over and
 * frees it; a NULL answer counts as no samples. They are called synchronously on the
 * library thread that needs the samples (any thread), and must not call back into the
 * context. */
typedef stelmar_angular_velocity_measurements* (*stelmar_gyro_sensor_function)(stelmar_date_time start,
                                                                                stelmar_time_span length,
                                                                                void* user_data);
typedef stelmar_acceleration_measurements* (*stelmar_accelerometer_function)(stelmar_date_time start,
                                                                              stelmar_time_span length,
                                                                              void* user_data);

/* A gyroscope that asks the function for its samples; time offset zero, bias (0, 0, 0),
 * logging off. The sampling interval is the host's time between two samples. A NULL
 * function, or a sampling interval of 0 ticks or less, ends the process with a message. */
STELMAR_EXPORT stelmar_motion_sensor* stelmar_gyro_sensor_new(stelmar_gyro_sensor_function function,
                                                              stelmar_time_span sampling_interval,
                                                              void* user_data) STELMAR_NOEXCEPT;
/* An accelerometer that asks the function for its samples; time offset zero. A NULL
 * function or a sampling interval of 0 ticks or less ends the process with a message. */
STELMAR_EXPORT stelmar_motion_sensor* stelmar_accelerometer_new(stelmar_accelerometer_function function,
                                                                stelmar_time_span sampling_interval,
                                                                void* user_data) STELMAR_NOEXCEPT;
/* Frees a sensor that was never registered. NULL is ignored. */
STELMAR_EXPORT void stelmar_motion_sensor_free(stelmar_motion_sensor* sensor) STELMAR_NOEXCEPT;

/* Sensors that keep the newest 500 samples the host pushes into them, for hosts that
 * deliver samples as their sensor framework produces them. Time offset zero (bias
 * (0, 0, 0), identity lens transform). A sampling interval of 0 ticks or less ends the
 * process with a message. This one keeps angular velocities. */
STELMAR_EXPORT stelmar_motion_sensor* stelmar_buffered_gyro_sensor_new(stelmar_time_span sampling_interval) STELMAR_NOEXCEPT;
/* The buffered sensor of accelerations. */
STELMAR_EXPORT stelmar_motion_sensor* stelmar_buffered_acceleration_sensor_new(stelmar_time_span sampling_interval) STELMAR_NOEXCEPT;
/* The buffered sensor of lens positions. */
STELMAR_EXPORT stelmar_motion_sensor* stelmar_buffered_lens_position_sensor_new(stelmar_time_span sampling_interval) STELMAR_NOEXCEPT;
/* Callable from any host thread, also while a context reads the sensor. The sensor takes
 * the set over and frees it. Only samples newer than the newest buffered one are kept,
 * in timestamp order; of a batch larger than the buffer only its newest 500. A NULL set
 * or a sensor of another kind ends the process with a message. */
STELMAR_EXPORT void stelmar_buffered_gyro_sensor_update(stelmar_motion_sensor* sensor,
                                                        stelmar_angular_velocity_measurements* set) STELMAR_NOEXCEPT;
/* The same for a buffered acceleration sensor. */
STELMAR_EXPORT void stelmar_buffered_acceleration_sensor_update(stelmar_motion_sensor* sensor,
                                                                stelmar_acceleration_measurements* set) STELMAR_NOEXCEPT;
/* The same for a buffered lens position sensor. */
STELMAR_EXPORT void stelmar_buffered_lens_position_sensor_update(stelmar_motion_sensor* sensor,
                                                                 stelmar_lens_position_measurements* set) STELMAR_NOEXCEPT;

/* Hands the sensor over to the settings, which free it with themselves. A gyroscope
 * becomes the settings' rotation source (wrapped into an orientation provider that owns
 * it); an accelerometer or a lens-position sensor takes its role, replacing an earlier
 * one, which stays registered. Registering a sensor again lists it again and frees it
 * once; a sensor belongs to one settings object only. NULL settings end the process
 * with a message, a NULL sensor is ignored. The host keeps using a registered buffered
 * sensor's handle for its updates while the settings (or their context) live. */
STELMAR_EXPORT void stelmar_settings_register_motion_sensor(stelmar_settings* settings,
                                                            stelmar_motion_sensor* sensor) STELMAR_NOEXCEPT;

/* ---- Motion blur reduction ------------------------------------------------------------ */

/* For a host that runs its own auto-exposure: once per frame, in time order, it passes
 * the exposure times and gains it is about to use and gets back the ones to use instead,
 * chosen from the device's exposure-gain schedule by the current camera shake. Runs on
 * the calling thread; a context must not be used by two threads at once. Every function
 * below reports a NULL context, input or result as an error, except the two frees, which
 * ignore NULL. Gains are multiples of the schedule's lowest gain (1.0 = the lowest); times
 * are 100 ns ticks, stored as given. */
typedef struct stelmar_aeblur_context stelmar_aeblur_context;
/* One frame's exposure state; consumed by stelmar_aeblur_context_process. */
typedef struct stelmar_aeblur_input stelmar_aeblur_input;
/* The proposed exposure; freed with stelmar_aeblur_result_free. */
typedef struct stelmar_aeblur_result stelmar_aeblur_result;

/* Takes the settings over (the context frees them). Settings without a calibration get
 * the one registered for their device name. Without an exposure-gain schedule in the
 * calibration every result repeats the input; without a registered gyroscope the shake
 * counts as none and the still schedule is applied. */
STELMAR_EXPORT stelmar_aeblur_context* stelmar_aeblur_context_new(stelmar_settings* settings) STELMAR_NOEXCEPT;
/* Frees the context with its settings and sensors. */
STELMAR_EXPORT void stelmar_aeblur_context_free(stelmar_aeblur_context* context) STELMAR_NOEXCEPT;
/* Frees the input and answers a new result. The calibration's master exposure ("main")
 * drives the choice with gain and exposure time; without a master the HDR short pair
 * drives it. The result's exposure time and HDR short exposure time are the chosen time,
 * its gain the chosen gain. The HDR short gain keeps the short exposure's light amount
 * (input short gain x input short time / chosen time) and the sensor gain moves with the
 * gain (input sensor gain x result gain / input gain); where that ratio is undefined (a
 * chosen time of 0 ticks, an input gain of 0) or not finite, the input's own value is the
 * answer. The HDR long pair passes unchanged. */
STELMAR_EXPORT stelmar_aeblur_result* stelmar_aeblur_context_process(stelmar_aeblur_context* context,
                                                                     stelmar_aeblur_input* input) STELMAR_NOEXCEPT;

/* An input with every field 0 except a target frame rate of 30. There is no free: the
 * input is consumed by stelmar_aeblur_context_process. */
STELMAR_EXPORT stelmar_aeblur_input* stelmar_aeblur_input_new(void) STELMAR_NOEXCEPT;
/* The end of the gyroscope window, in the clock of the host's gyroscope samples. */
STELMAR_EXPORT void stelmar_aeblur_input_set_timestamp(stelmar_aeblur_input* input, stelmar_date_time timestamp) STELMAR_NOEXCEPT;
/* Stored and never read, like the brightness and the debug pointer. */
STELMAR_EXPORT void stelmar_aeblur_input_set_abd_50hz_gap(stelmar_aeblur_input* input, int32_t gap) STELMAR_NOEXCEPT;
/* The gain setters keep the previous value, with a level-4 warning, for a gain that is
 * negative or not a finite number. */
STELMAR_EXPORT void stelmar_aeblur_input_set_sensor_gain(stelmar_aeblur_input* input, float gain) STELMAR_NOEXCEPT;
/* The gain of the main exposure, which drives the choice when the calibration's master
 * is "main". */
STELMAR_EXPORT void stelmar_aeblur_input_set_gain(stelmar_aeblur_input* input, float gain) STELMAR_NOEXCEPT;
/* The gain of the short HDR exposure, which drives the choice when the calibration's
 * master is "short" or it has none. */
STELMAR_EXPORT void stelmar_aeblur_input_set_hdr_short_gain(stelmar_aeblur_input* input, float gain) STELMAR_NOEXCEPT;
/* The gain of the long HDR exposure, passed to the result unchanged. */
STELMAR_EXPORT void stelmar_aeblur_input_set_hdr_long_gain(stelmar_aeblur_input* input, float gain) STELMAR_NOEXCEPT;
/* Stored and never read. */
STELMAR_EXPORT void stelmar_aeblur_input_set_brightness(stelmar_aeblur_input* input, int32_t brightness) STELMAR_NOEXCEPT;
/* A rate that is not finite and above 0 is refused the same way. */
STELMAR_EXPORT void stelmar_aeblur_input_set_target_fps(stelmar_aeblur_input* input, float fps) STELMAR_NOEXCEPT;
/* The time setters refuse a negative time the same way. This is the main exposure's
 * time, which also sets the window the camera shake is measured over. */
STELMAR_EXPORT void stelmar_aeblur_input_set_exposure_time(stelmar_aeblur_input* input, stelmar_time_span time) STELMAR_NOEXCEPT;
/* The short HDR exposure's time. */
STELMAR_EXPORT void stelmar_aeblur_input_set_hdr_short_exposure_time(stelmar_aeblur_input* input,
                                                                     stelmar_time_span time) STELMAR_NOEXCEPT;
/* The long HDR exposure's time, passed to the result unchanged. */
STELMAR_EXPORT void stelmar_aeblur_input_set_hdr_long_exposure_time(stelmar_aeblur_input* input,
                                                                    stelmar_time_span time) STELMAR_NOEXCEPT;
/* Stored, not read by the choice; refused when negative or not finite. */
STELMAR_EXPORT void stelmar_aeblur_input_set_focal_length(stelmar_aeblur_input* input, float focal_length) STELMAR_NOEXCEPT;
/* Refused when a value is negative or not finite. */
STELMAR_EXPORT void stelmar_aeblur_input_set_physical_size(stelmar_aeblur_input* input,
                                                           stelmar_float_vector_2d size) STELMAR_NOEXCEPT;
/* The camera's crop region, stored and not read by the choice. Boxes with a value that
 * is not finite are refused; a negative size is made positive by moving the edge. */
STELMAR_EXPORT void stelmar_aeblur_input_set_crop_region(stelmar_aeblur_input* input, stelmar_float_box_2d region) STELMAR_NOEXCEPT;
/* The sensor's active array, stored likewise; refused as a crop region is, and also when
 * it has no area. */
STELMAR_EXPORT void stelmar_aeblur_input_set_active_array_size(stelmar_aeblur_input* input,
                                                               stelmar_float_box_2d box) STELMAR_NOEXCEPT;
/* A size of 0 or less in either direction is refused. */
STELMAR_EXPORT void stelmar_aeblur_input_set_pixel_array_size(stelmar_aeblur_input* input,
                                                              stelmar_int_vector_2d size) STELMAR_NOEXCEPT;
/* Two 32-bit words of the host's own, passed as an integer pair. */
STELMAR_EXPORT void stelmar_aeblur_input_set_debug_pointer(stelmar_aeblur_input* input, stelmar_int_vector_2d words) STELMAR_NOEXCEPT;
/* The stored rate, 30 by default. */
STELMAR_EXPORT float stelmar_aeblur_input_get_target_fps(stelmar_aeblur_input* input) STELMAR_NOEXCEPT;
/* The stored focal length, 0 by default. */
STELMAR_EXPORT float stelmar_aeblur_input_get_focal_length(stelmar_aeblur_input* input) STELMAR_NOEXCEPT;
/* The stored physical size, (0, 0) by default. */
STELMAR_EXPORT stelmar_float_vector_2d stelmar_aeblur_input_get_physical_size(stelmar_aeblur_input* input) STELMAR_NOEXCEPT;
/* The stored crop region, all 0 by default. */
STELMAR_EXPORT stelmar_float_box_2d stelmar_aeblur_input_get_crop_region(stelmar_aeblur_input* input) STELMAR_NOEXCEPT;
/* The stored active array, all 0 by default. */
STELMAR_EXPORT stelmar_float_box_2d stelmar_aeblur_input_get_active_array_size(stelmar_aeblur_input* input) STELMAR_NOEXCEPT;
/* The stored pixel array size, (0, 0) by default. */
STELMAR_EXPORT stelmar_int_vector_2d stelmar_aeblur_input_get_pixel_array_size(stelmar_aeblur_input* input) STELMAR_NOEXCEPT;

/* Frees a result of stelmar_aeblur_context_process; NULL is ignored. */
STELMAR_EXPORT void stelmar_aeblur_result_free(stelmar_aeblur_result* result) STELMAR_NOEXCEPT;
/* The sensor gain to use: the input's, moved with the gain. */
STELMAR_EXPORT float stelmar_aeblur_result_get_sensor_gain(stelmar_aeblur_result* result) STELMAR_NOEXCEPT;
/* The gain to use, in multiples of the schedule's lowest gain. */
STELMAR_EXPORT float stelmar_aeblur_result_get_gain(stelmar_aeblur_result* result) STELMAR_NOEXCEPT;
/* The short HDR exposure's gain, keeping its light amount at the chosen time. */
STELMAR_EXPORT float stelmar_aeblur_result_get_hdr_short_gain(stelmar_aeblur_result* result) STELMAR_NOEXCEPT;
/* The long HDR exposure's gain, the input's. */
STELMAR_EXPORT float stelmar_aeblur_result_get_hdr_long_gain(stelmar_aeblur_result* result) STELMAR_NOEXCEPT;
/* The exposure time to use. */
STELMAR_EXPORT stelmar_time_span stelmar_aeblur_result_get_exposure_time(stelmar_aeblur_result* result) STELMAR_NOEXCEPT;
/* The short HDR exposure's time: the chosen time. */
STELMAR_EXPORT stelmar_time_span stelmar_aeblur_result_get_hdr_short_exposure_time(stelmar_aeblur_result* result) STELMAR_NOEXCEPT;
/* The long HDR exposure's time, the input's. */
STELMAR_EXPORT stelmar_time_span stelmar_aeblur_result_get_hdr_long_exposure_time(stelmar_aeblur_result* result) STELMAR_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* STELMAR_H */
