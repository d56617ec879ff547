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

#ifdef __cplusplus
}
#endif

#endif /* STELMAR_H */
