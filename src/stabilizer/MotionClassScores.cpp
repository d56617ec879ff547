/*
 * Turns a frame's scores into one class by casting the highest score's index to MotionClass.
 */
#include "stabilizer/MotionClassScores.h"

namespace stelmar {

MotionClass MotionClassScores::argmax() const {
  size_t best = 0;
  for (size_t i = 1; i < scores_.size(); ++i) {
    if (scores_[i] > scores_[best]) best = i;
  }
  return static_cast<MotionClass>(best);
}

}  // namespace stelmar
