/*
 * Turns the rows of the gyroscope log into samples in seconds on the frame clock and rad/s about
 * the camera's axes. Each call of next reads as far as the next sample, picks its columns,
 * converts and checks them, and remembers the time and line for the order check of the following
 * call. The options are held by reference and must outlive the log.
 */
#include "GyroLog.h"

#include <algorithm>
#include <cmath>

#include "InputError.h"

namespace {

// The library takes a sample only below this rate in rad/s on every axis.
constexpr double kLargestRate = 100.0;

}  // namespace

GyroLog::GyroLog(const std::string& path, const Options& options) : lines_(path), options_(options) {}

bool GyroLog::next(GyroSample& sample) {
  std::string line;
  for (;;) {
    if (!lines_.next(line)) return false;
    const std::vector<std::string> fields = csvFields(line);
    // Only the first line can be a header, and one number in it is enough to make it data.
    if (first_) {
      first_ = false;
      double ignored = 0.0;
      if (std::none_of(fields.begin(), fields.end(), [&](const std::string& f) { return parseNumber(f, ignored); })) {
        continue;  // the header
      }
    }
    const size_t row = lines_.lineNumber();
    // The highest column in use decides: a layout of -,t,x,y,z puts the roles in columns 1 to 4,
    // so a row needs 5 fields. Further fields are ignored.
    const int needed = *std::max_element(options_.columns.begin(), options_.columns.end()) + 1;
    if (fields.size() < static_cast<size_t>(needed)) {
      throw InputError(at(path(), row, std::to_string(fields.size()) + " fields where " + std::to_string(needed) +
                                           " are needed (time and three rates): '" + line + "'"));
    }
    static const char* const kNames[4] = {"time", "x rate", "y rate", "z rate"};
    double values[4] = {};
    for (size_t role = 0; role < 4; ++role) {
      const std::string& field = fields[static_cast<size_t>(options_.columns[role])];
      if (!parseNumber(field, values[role])) {
        throw InputError(at(path(), row,
                            std::string("the ") + kNames[role] + " '" + field + "' (column " +
                                std::to_string(options_.columns[role] + 1) + ") is not a number"));
      }
    }
    // The offset is in seconds and is added after the unit conversion: 1500 in ms with an offset
    // of 0.25 gives 1.75.
    const double time = values[0] * options_.secondsPerTimeUnit + options_.gyroOffset;
    if (time < kEarliestTime || time > kLatestTime) {
      throw InputError(at(path(), row, "time " + fields[static_cast<size_t>(options_.columns[0])] + " is out of range"));
    }
    // Equal times are refused too, so the samples handed out are strictly increasing.
    if (any_ && time <= previous_) {
      throw InputError(at(path(), row,
                          "time " + fields[static_cast<size_t>(options_.columns[0])] +
                              " is not after the previous sample's (line " + std::to_string(previousLine_) + ")"));
    }
    for (size_t axis = 0; axis < 3; ++axis) {
      // values[0] is the time, hence the 1. With axes -y,x,z the sources are 1, 0, 2 and the signs
      // -1, 1, 1, so log rates 1, 2, 3 become -2, 1, 3.
      const double rate = values[1 + options_.axisSource[axis]] * options_.radiansPerRateUnit;
      if (std::abs(rate) >= kLargestRate) {
        throw InputError(at(path(), row, "a rate of " + std::to_string(rate) + " rad/s is beyond the gyroscope's " +
                                             "range (below 100 rad/s)"));
      }
      sample.rate[axis] = options_.axisSign[axis] * rate;
    }
    sample.time = time;
    any_ = true;
    previous_ = time;
    previousLine_ = row;
    return true;
  }
}
