#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace stelmar {

class InputHandle;
class Result;

// One line of a command script: its comma-separated fields.
class CommandScriptEntry {
 public:
  explicit CommandScriptEntry(std::vector<std::string> fields) : fields_(std::move(fields)) {}

  const std::vector<std::string>& fields() const { return fields_; }
  // Field 1.
  const std::string& command() const;
  // Field 0 as a decimal integer; -1 without fields.
  int64_t frameNumber() const;
  // Field index + 2; null past the last field.
  const std::string* argument(int32_t index) const;

 private:
  std::vector<std::string> fields_;
};

// A text file of frame-stamped tracker and zoom commands that a context replays onto
// its inputs. Each line is "frame,command,arguments..."; a line runs on the input
// whose count reaches its frame number. Lines are not sorted: a line with a larger
// frame number holds back every later line.
class CommandScript {
 public:
  // Reads the whole file. A missing file gives an inert script (with a notice); rows
  // with too few fields or a frame number that is not a number are skipped with a
  // warning.
  static std::unique_ptr<CommandScript> create(const std::string& path);

  bool hasEntries() const { return !entries_.empty(); }
  int64_t frameCounter() const { return frameCounter_; }

  // Counts one more input and runs the lines that are due on it.
  void advance(InputHandle& input);

  // Records, for every started object whose frame has been reached, the id the result
  // gives it, so later lines can name it.
  void replayAutoZoom(const Result& result);

  // The id recorded for a started name, -1 when none is.
  int32_t objectId(const std::string& name) const;

 private:
  CommandScript() = default;
  void run(const CommandScriptEntry& entry, InputHandle& input);

  std::deque<std::string> startedNames_;
  std::deque<int64_t> startedFrames_;
  std::unordered_map<std::string, int32_t> objectIds_;
  std::deque<CommandScriptEntry> entries_;
  int64_t frameCounter_ = 0;
};

}  // namespace stelmar
