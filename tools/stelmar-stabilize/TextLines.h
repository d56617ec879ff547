#pragma once

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "InputError.h"

// The lines of a text file with their numbers, leaving out blank lines and comments
// (lines starting with #); a missing file is an InputError naming it.
class TextLines {
 public:
  explicit TextLines(const std::string& path) : path_(path), stream_(path) {
    if (!stream_) throw InputError(path + ": " + std::strerror(errno));
  }

  bool next(std::string& line) {
    while (std::getline(stream_, line)) {
      ++number_;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const size_t first = line.find_first_not_of(" \t");
      if (first == std::string::npos || line[first] == '#') continue;
      return true;
    }
    if (stream_.bad()) throw InputError(at(path_, number_, "read failed"));
    return false;
  }

  const std::string& path() const { return path_; }
  size_t lineNumber() const { return number_; }

 private:
  std::string path_;
  std::ifstream stream_;
  size_t number_ = 0;
};

// The comma-separated fields of a line, without the spaces around them.
inline std::vector<std::string> csvFields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t comma = line.find(',', start);
    std::string field = line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const size_t first = field.find_first_not_of(" \t");
    const size_t last = field.find_last_not_of(" \t");
    fields.push_back(first == std::string::npos ? std::string() : field.substr(first, last - first + 1));
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

// A finite number that fills the whole field.
inline bool parseNumber(const std::string& field, double& value) {
  if (field.empty()) return false;
  char* end = nullptr;
  value = std::strtod(field.c_str(), &end);
  return end == field.c_str() + field.size() && std::isfinite(value);
}

// The clock the tool hands to the library counts from this many seconds before time 0
// of the files, so a clip starting at 0 (or a little before it, after a gyro offset)
// still has the positive instants the library needs.
constexpr double kClockBase = 1000.0;
// Times the files may hold, in seconds after their unit and offset: within the clock
// base before 0 and about four months after it, far inside the 64-bit nanosecond range.
constexpr double kEarliestTime = -kClockBase + 1e-3;
constexpr double kLatestTime = 1e7;
