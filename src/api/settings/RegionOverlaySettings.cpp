/*
 * Reads region overlays from a comma-separated file and computes how far each has faded in at a
 * given frame. loadFile collects the fields of a row, parse turns them into an entry, and good
 * rows are appended to those already held. Bad rows are reported and skipped, so one of them does
 * not stop the load.
 */
#include "api/settings/RegionOverlaySettings.h"

#include <charconv>

#include "base/Csv.h"
#include "base/Debug.h"
#include "base/Format.h"

namespace stelmar {

namespace {

// The whole text must be a number that fits 32 bits: "12" passes, while "12 ", "+5" and empty text
// fail, since from_chars skips no blanks and takes no plus sign.
bool parseInteger(const std::string& text, int32_t& value) {
  const char* end = text.data() + text.size();
  const auto [last, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && last == end;
}

ColorYuva parseColour(const std::string& text) { return ColorRgba::parse(text).toColorYuva(); }

}  // namespace

bool RegionOverlayEntry::parse(const std::vector<std::string>& fields, RegionOverlayEntry& entry) {
  entry = RegionOverlayEntry();
  // Short input counts as success and leaves the default entry, which is why loadFile tests the
  // field count itself first.
  if (fields.size() < 3) {
    return true;
  }
  int32_t start = 0;
  int32_t fade = 0;
  if (!parseInteger(fields[0], start) || !parseInteger(fields[1], fade)) {
    return false;
  }
  entry.startFrame = start;
  entry.fadeFrames = fade;
  entry.box = FloatBox2D::parse(fields[2]);
  // Three fields, or more than five, keep the entry's default colours.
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
  // With startFrame 100 and fadeFrames 10, frame 102 gives t = 0.2 and a weight of 0.12 - 0.016 =
  // 0.104. Frames before 100 clamp to 0 and frames from 110 on to 1.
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
    // Counted before the empty-row test, so reported numbers start at 1 and include empty rows.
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
    } else if (!RegionOverlayEntry::parse(fields, entry)) {
      Debug::print(format("Skipping region overlay row %lld: malformed frame numbers", rowNumber), 4);
    } else {
      entries_.push_back(entry);
    }
  }
}

}  // namespace stelmar
