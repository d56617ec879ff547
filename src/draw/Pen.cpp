#include "draw/Pen.h"

namespace stelmar {

void Pen::setOpacity(float opacity) {
  const float scaled = opacity * 255.0f;
  // Clamped before the conversion: a float outside the byte range (or NaN) has no
  // defined integer value, and wrapping would make 1.01 nearly transparent.
  if (!(scaled > 0.0f)) {
    color_.a = 0;
  } else if (scaled >= 255.0f) {
    color_.a = 255;
  } else {
    color_.a = static_cast<uint8_t>(scaled);
  }
}

}  // namespace stelmar
