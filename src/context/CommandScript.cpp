#include "context/CommandScript.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "context/InputHandle.h"
#include "context/Result.h"
#include "base/Debug.h"
#include "base/Format.h"

namespace stelmar {

namespace {

// Decimal prefix parsing as the C library does it (an empty field is 0, "12abc" is 12).
// A field with no number at all, or one out of range, is malformed.
bool parseInteger64(const std::string& text, int64_t& value) {
  if (text.empty()) {
    value = 0;
    return true;
  }
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str() || errno == ERANGE) {
    return false;
  }
  value = parsed;
  return true;
}

bool parseInteger32(const std::string& text, int32_t& value) {
  int64_t wide = 0;
  if (!parseInteger64(text, wide) || wide < INT32_MIN || wide > INT32_MAX) {
    return false;
  }
  value = static_cast<int32_t>(wide);
  return true;
}

bool parseFloat(const std::string& text, float& value) {
  if (text.empty()) {
    value = 0.0f;
    return true;
  }
  // "nan", "inf" and values beyond the float range are no offset or scale a zoom
  // could use.
  errno = 0;
  char* end = nullptr;
  const float parsed = std::strtof(text.c_str(), &end);
  if (end == text.c_str() || errno == ERANGE || !std::isfinite(parsed)) {
    return false;
  }
  value = parsed;
  return true;
}

std::vector<std::string> splitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::string::size_type start = 0;
  while (true) {
    const std::string::size_type comma = line.find(',', start);
    fields.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return fields;
}

void skipLine(const std::string& reason, const CommandScriptEntry& entry) {
  std::string line;
  for (const std::string& field : entry.fields()) {
    if (!line.empty()) line += ',';
    line += field;
  }
  Debug::print(format("Skipping command script line \"%s\": %s", line.c_str(), reason.c_str()), 4);
}

}  // namespace

const std::string& CommandScriptEntry::command() const {
  static const std::string none;
  return fields_.size() > 1 ? fields_[1] : none;
}

int64_t CommandScriptEntry::frameNumber() const {
  int64_t value = -1;
  if (fields_.empty() || !parseInteger64(fields_[0], value)) {
    return -1;
  }
  return value;
}

const std::string* CommandScriptEntry::argument(int32_t index) const {
  const size_t position = static_cast<size_t>(index) + 2;
  return index >= 0 && position < fields_.size() ? &fields_[position] : nullptr;
}

std::unique_ptr<CommandScript> CommandScript::create(const std::string& path) {
  std::unique_ptr<CommandScript> script(new CommandScript());
  struct stat info {};
  std::ifstream file;
  if (::stat(path.c_str(), &info) == 0) {
    file.open(path, std::ios::in | std::ios::binary);
  }
  if (!file.is_open()) {
    Debug::print("Cannot open input file: " + path, 2);
    return script;
  }
  Debug::print(format("Using input data: %s", path.c_str()), 1);
  std::string line;
  int64_t lineNumber = 0;
  while (std::getline(file, line)) {
    ++lineNumber;
    std::string cleaned;
    cleaned.reserve(line.size());
    for (char c : line) {
      if (c != '\r') cleaned += c;
    }
    std::vector<std::string> fields = splitFields(cleaned);
    if (fields.size() < 2) {
      if (!cleaned.empty()) {
        Debug::print(format("Skipping command script line %lld: too few fields", static_cast<long long>(lineNumber)),
                     4);
      }
      continue;
    }
    int64_t frame = 0;
    if (!parseInteger64(fields[0], frame)) {
      Debug::print(
          format("Skipping command script line %lld: malformed frame number", static_cast<long long>(lineNumber)), 4);
      continue;
    }
    script->entries_.emplace_back(std::move(fields));
  }
  return script;
}

void CommandScript::advance(InputHandle& input) {
  ++frameCounter_;
  while (!entries_.empty()) {
    if (frameCounter_ < entries_.front().frameNumber()) {
      break;
    }
    const CommandScriptEntry entry = std::move(entries_.front());
    entries_.pop_front();
    run(entry, input);
  }
}

int32_t CommandScript::objectId(const std::string& name) const {
  const auto found = objectIds_.find(name);
  return found == objectIds_.end() ? -1 : found->second;
}

void CommandScript::run(const CommandScriptEntry& entry, InputHandle& input) {
  const std::string& command = entry.command();
  const size_t arguments = entry.fields().size() - 2;
  auto needs = [&](size_t count) {
    if (arguments >= count) return true;
    skipLine(format("\"%s\" needs %zu arguments", command.c_str(), count), entry);
    return false;
  };
  if (command == "start") {
    if (!needs(5)) return;
    int32_t x = 0, y = 0, width = 0, height = 0;
    if (!parseInteger32(*entry.argument(1), x) || !parseInteger32(*entry.argument(2), y) ||
        !parseInteger32(*entry.argument(3), width) || !parseInteger32(*entry.argument(4), height)) {
      skipLine("malformed box", entry);
      return;
    }
    startedNames_.push_back(*entry.argument(0));
    startedFrames_.push_back(entry.frameNumber());
    const FloatBox2D box =
        FloatBox2D::createAround(FloatPoint2D{static_cast<float>(x), static_cast<float>(y)},
                                 FloatVector2D{static_cast<float>(width), static_cast<float>(height)});
    input.addBoxCommand(box.leftTop.x, box.leftTop.y, box.size.x, box.size.y);
  } else if (command == "stopall") {
    input.addStopAllCommand();
  } else if (command == "stop") {
    if (!needs(1)) return;
    input.addStopCommand(objectId(*entry.argument(0)));
  } else if (command == "select" || command == "deselect") {
    if (!needs(1)) return;
    input.addSelectCommand(objectId(*entry.argument(0)), command == "select" ? 1 : 0);
  } else if (command == "force") {
    input.addForceCommand();
  } else if (command == "pan") {
    if (!needs(2)) return;
    float x = 0.0f, y = 0.0f;
    if (!parseFloat(*entry.argument(0), x) || !parseFloat(*entry.argument(1), y)) {
      skipLine("malformed offset", entry);
      return;
    }
    input.addPanCommand(x, y);
  } else if (command == "scale") {
    if (!needs(1)) return;
    float s = 0.0f;
    if (!parseFloat(*entry.argument(0), s)) {
      skipLine("malformed scale", entry);
      return;
    }
    input.addScaleCommand(s);
  }
}

void CommandScript::replayAutoZoom(const Result& result) {
  while (!startedNames_.empty() && frameCounter_ >= startedFrames_.front()) {
    const TrackedObjectsResult* tracked = result.getTrackedObjects();
    const int64_t queued = static_cast<int64_t>(startedNames_.size());
    int32_t id = -1;
    if (tracked != nullptr) {
      // The newest objects of the result belong to the names still queued.
      const int64_t index = static_cast<int64_t>(tracked->count()) - queued;
      id = index >= 0 && index < tracked->count() ? tracked->idAt(static_cast<int32_t>(index)) : -1;
    }
    objectIds_[startedNames_.front()] = id;
    startedNames_.pop_front();
    startedFrames_.pop_front();
  }
}

}  // namespace stelmar
