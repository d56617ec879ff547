#pragma once

#include <cstdint>

namespace stelmar {

// ANSI (ECMA-48) select-graphic-rendition codes.
enum class TerminalAttribute : int32_t {
  Reset = 0,
  Bold = 1,
  Faint = 2,
  Underline = 4,
  Blink = 5,
  Reverse = 7,
  Hidden = 8,
};

enum class TerminalColour : int32_t {
  Black = 30,
  Red = 31,
  Green = 32,
  Yellow = 33,
  Blue = 34,
  Magenta = 35,
  Cyan = 36,
  White = 37,
  Extended = 38,
};

// Switches the colours of standard output; each call writes one escape sequence and
// flushes.
class Terminal {
 public:
  static void setColour(int32_t code);
  static void setAttribute(TerminalAttribute attribute) { setColour(static_cast<int32_t>(attribute)); }
  static void setForeground(TerminalColour colour) { setColour(static_cast<int32_t>(colour)); }
  static void setBackground(TerminalColour colour) { setColour(static_cast<int32_t>(colour) + 10); }
  static void setColours(TerminalColour foreground, TerminalColour background) {
    setForeground(foreground);
    setBackground(background);
  }
  static void reset() { setColour(0); }
};

}  // namespace stelmar
