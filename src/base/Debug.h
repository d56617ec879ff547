#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/Module.h"
#include "base/Owner.h"

namespace stelmar {

// The number of levels and the two levels with a fixed meaning (see Debug).
inline constexpr int32_t kDebugLevelCount = 7;
inline constexpr int32_t kDebugLevelError = 5;
inline constexpr int32_t kDebugLevelSilent = 6;

// Marks an error raised by code that names its own type: the printed line then gets
// the run-time name prefix "X: ".
struct NamedType {};
inline constexpr NamedType kNamedType{};

// The one logging facility. Levels: 0 trace, 1 to 4 notices and warnings of rising
// weight, 5 errors; a current level of 6 silences everything. A message is printed
// when its level is at least the current level.
class Debug {
 public:
  using PrintFunction = void (*)(const char* message, void* context);

  // Takes the text by view: a message built with format() frees itself, so print
  // also serves where a formatted message would otherwise be printed and freed.
  static void print(std::string_view message, int32_t level);

  // Prints the message at level 5 and raises stelmar::Exception with it. The raise
  // happens even when the filter drops the line.
  [[noreturn]] static void error(std::string_view message);
  [[noreturn]] static void error(std::string_view message, NamedType);
  static void errorIf(bool condition, std::string_view message) {
    if (condition) error(message);
  }
  static void errorIf(bool condition, std::string_view message, NamedType) {
    if (condition) error(message, kNamedType);
  }

  // Replaces the print callback. The previous callback's context is freed with the
  // plain memory release once no thread is still printing through it, unless its tag
  // says it is not ours (Stack, Static, Unknown) or the new callback takes the same
  // context. The previous function is not called by prints that start after this
  // returns. A null function installs the standard-output printer.
  static void registerCallback(PrintFunction function, void* context, Owner owner);

  // Frees the current callback's context and falls back to the standard-output printer.
  static void releaseCallback();

  static int32_t getLevel();
  static void setLevel(int32_t level);

  // The default printer: the message and one newline on standard output, unflushed.
  static void printToStdout(const char* message, void* context);
};

// The logging facility's module: the default level and printer, and at unload the
// fallback to the standard-output printer.
Module& debugFacilityModule();

}  // namespace stelmar
