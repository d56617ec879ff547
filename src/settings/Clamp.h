#pragma once

namespace stelmar {

// Clamp for float settings. std::clamp keeps NaN, which every later comparison would
// then treat as in range; a NaN setting falls to the lower bound instead.
inline float clampSetting(float value, float low, float high) {
  if (!(value >= low)) return low;
  return value > high ? high : value;
}

}  // namespace stelmar
