/*
 * Reads one frame time per call, converts it to seconds and checks it against the allowed range
 * and the time before it.
 */
#include "TimeStamps.h"

#include "InputError.h"

bool TimeStamps::next(double& seconds) {
  std::string line;
  if (!lines_.next(line)) return false;
  const std::vector<std::string> fields = csvFields(line);
  double value = 0.0;
  if (fields.size() != 1 || !parseNumber(fields[0], value)) {
    throw InputError(at(path(), lines_.lineNumber(), "'" + line + "' is not a time"));
  }
  // Scaled first, since the limits are in seconds.
  value *= secondsPerUnit_;
  if (value < kEarliestTime || value > kLatestTime) {
    throw InputError(at(path(), lines_.lineNumber(), "time " + fields[0] + " is out of range"));
  }
  // Equal times fail too. The count lets a first time of 0 or below pass.
  if (count_ > 0 && value <= previous_) {
    throw InputError(at(path(), lines_.lineNumber(),
                        "time " + fields[0] + " is not after the previous frame's (line " +
                            std::to_string(previousLine_) + ")"));
  }
  previous_ = value;
  previousLine_ = lines_.lineNumber();
  ++count_;
  seconds = value;
  return true;
}
