#pragma once

#include <string>

#include "TextLines.h"

// The frame timestamp file: one time per line, increasing.
class TimeStamps {
 public:
  TimeStamps(const std::string& path, double secondsPerUnit) : lines_(path), secondsPerUnit_(secondsPerUnit) {}

  // The next frame's time in seconds, or false at the end of the file; throws
  // InputError for a line that is not a time or not after the previous one.
  bool next(double& seconds);
  const std::string& path() const { return lines_.path(); }
  size_t count() const { return count_; }

 private:
  TextLines lines_;
  double secondsPerUnit_;
  double previous_ = 0.0;
  size_t previousLine_ = 0;
  size_t count_ = 0;
};
