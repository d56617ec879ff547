/*
 * Prints the code in decimal between ESC[ and m, so 31 gives ESC[31m.
 */
#include "base/Terminal.h"

#include <cstdio>

namespace stelmar {

void Terminal::setColour(int32_t code) {
  std::printf("\x1b[%dm", code);
  std::fflush(stdout);
}

}  // namespace stelmar
