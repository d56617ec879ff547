#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "base/RefCounted.h"
#include "graph/FrameHeader.h"

namespace stelmar {

// Replays a ".header" log that FrameHeaderLog wrote: one FrameHeader per line, in file
// order. Reading stops at the first line of fewer than five fields; zoom and the two
// distances default to 1.0 and +infinity when a line ends before them.
class FrameHeaderLogReader {
 public:
  // Reads "<prefix>.header" whole. None, after "Cannot open path: <path>" at level 2,
  // when the file does not exist.
  static std::unique_ptr<FrameHeaderLogReader> open(const std::string& prefix);

  // The next header (a new one, count 0 until the caller holds it), or none after the
  // last line.
  Ref<FrameHeader> next();
  size_t count() const { return headers_.size(); }

 private:
  FrameHeaderLogReader() = default;

  std::vector<Ref<FrameHeader>> headers_;
  size_t position_ = 0;
};

}  // namespace stelmar
