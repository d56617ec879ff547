#pragma once

#include <array>
#include <string>

#include "Options.h"
#include "TextLines.h"

struct GyroSample {
  double time = 0.0;                // seconds on the frame clock
  std::array<double, 3> rate{};     // rad/s about the camera's x, y, z
};

// The gyroscope log, read row by row as the frames need it: the columns, units, time
// offset and axis mapping of the options applied.
class GyroLog {
 public:
  GyroLog(const std::string& path, const Options& options);

  // The next sample, or false at the end of the log; throws InputError naming the
  // file and line of a malformed row.
  bool next(GyroSample& sample);
  const std::string& path() const { return lines_.path(); }

 private:
  TextLines lines_;
  const Options& options_;
  bool first_ = true;
  bool any_ = false;
  double previous_ = 0.0;
  size_t previousLine_ = 0;
};
