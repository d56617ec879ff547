#pragma once

#include <memory>

#include "graph/LookAheadFilter.h"

namespace stelmar {

// Emits every frame delay inputs later; a flush emits the frames not yet emitted,
// marked flushed.
class DelayFilter : public LookAheadFilter {
 public:
  // The queue holds delay + lookAhead frames; the look-ahead reported is the delay.
  DelayFilter(int32_t delay, int32_t lookAhead);

  // Null for a delay of 0, otherwise a delay with one frame of look-ahead.
  static std::unique_ptr<DelayFilter> create(int32_t delay);

  Frame apply(Frame frame) override;
  void flush() override;
};

}  // namespace stelmar
