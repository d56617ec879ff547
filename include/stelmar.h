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

#ifdef __cplusplus
}
#endif

#endif /* STELMAR_H */
