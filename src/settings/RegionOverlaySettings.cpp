#include "settings/RegionOverlaySettings.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "base/Csv.h"
#include "base/Debug.h"
#include "base/Format.h"

namespace stelmar {

namespace {

bool parseInteger(const std::string& text, int32_t& value) {
  const char* end = text.data() + text.size();
  const auto [last, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && last == end;
}

bool onlySpaces(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  return *text == '\0';
}

// A quoted box or colour text: between minimum and maximum comma-separated numbers,
// each a finite value (an integer when integral is set) with at most spaces around it.
// The box and colour readers take any text and read what is not a number as 0, so a
// row is checked here before they see it.
bool isNumberList(const std::string& text, size_t minimum, size_t maximum, bool integral) {
  size_t parts = 0;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    char* end = nullptr;
    errno = 0;
    if (integral) {
      std::strtol(part.c_str(), &end, 10);
    } else {
      const float value = std::strtof(part.c_str(), &end);
      if (!std::isfinite(value)) return false;
    }
    if (end == part.c_str() || errno == ERANGE || !onlySpaces(end)) return false;
    ++parts;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return parts >= minimum && parts <= maximum;
}

// Why the numbers of a row of three or more fields cannot be read, or none.
const char* malformedPart(const std::vector<std::string>& fields) {
  int32_t ignored = 0;
  if (!parseInteger(fields[0], ignored) || !parseInteger(fields[1], ignored)) return "malformed frame numbers";
  if (!isNumberList(fields[2], 4, 4, false)) return "malformed box";
  if (fields.size() == 4 || fields.size() == 5) {
    for (size_t i = 3; i < fields.size(); ++i) {
      if (!isNumberList(fields[i], 1, 4, true)) return "malformed colour";
    }
  }
  return nullptr;
}

ColorYuva parseColour(const std::string& text) { return ColorRgba::parse(text).toColorYuva(); }

}  // namespace

bool RegionOverlayEntry::parse(const std::vector<std::string>& fields, RegionOverlayEntry& entry) {
  entry = RegionOverlayEntry();
  if (fields.size() < 3) {
    return true;
  }
  if (malformedPart(fields) != nullptr) {
    return false;
  }
  parseInteger(fields[0], entry.startFrame);
  parseInteger(fields[1], entry.fadeFrames);
  entry.box = FloatBox2D::parse(fields[2]);
  if (fields.size() == 5) {
    entry.firstColour = parseColour(fields[3]);
    entry.secondColour = parseColour(fields[4]);
  } else if (fields.size() == 4) {
    entry.firstColour = parseColour(fields[3]);
    entry.secondColour = entry.firstColour;
  }
  return true;
}

float RegionOverlayEntry::fadeWeight(int32_t frame) const {
  if (fadeFrames < 1) {
    return 1.0f;
  }
  // The difference in 64 bits: frame numbers near the limits must not overflow.
  const int64_t elapsed = static_cast<int64_t>(frame) - startFrame;
  float t = static_cast<float>(elapsed) / static_cast<float>(fadeFrames);
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  return 3.0f * t * t - 2.0f * t * t * t;
}

void RegionOverlaySettings::loadFile(const std::string& path) {
  std::unique_ptr<CsvReader> reader = CsvReader::open(path, ',', false);
  if (!reader) {
    return;
  }
  long long rowNumber = 0;
  while (reader->hasNext()) {
    std::unique_ptr<CsvRow> row = reader->next();
    ++rowNumber;
    if (!row || row->count() < 1) {
      continue;
    }
    std::vector<std::string> fields;
    for (int32_t i = 0; i < row->count(); ++i) {
      fields.push_back(row->get(i));
    }
    RegionOverlayEntry entry;
    if (fields.size() < 3) {
      Debug::print(format("Skipping region overlay row %lld: too few fields", rowNumber), 4);
    } else if (const char* problem = malformedPart(fields)) {
      Debug::print(format("Skipping region overlay row %lld: %s", rowNumber, problem), 4);
    } else {
      RegionOverlayEntry::parse(fields, entry);
      entries_.push_back(entry);
    }
  }
}

}  // namespace stelmar
