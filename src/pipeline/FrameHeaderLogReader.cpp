/*
 * Loads a whole header log into memory when opened, then hands the headers out one at a time. Each
 * line is split at spaces and parsed by field position, in the order the log writes them. Lines
 * that fail to parse take no place in the list, so the count covers parsed headers only.
 */
#include "pipeline/FrameHeaderLogReader.h"

#include <cstdint>
#include <limits>
#include <string_view>

#include "base/Debug.h"
#include "base/Format.h"
#include "base/TextFields.h"
#include "base/TextFile.h"

namespace stelmar {
namespace {

// The header of one line, or none when a field present is no number.
FrameHeader* parseLine(const std::vector<std::string_view>& fields) {
  uint64_t timestamp = 0;
  int64_t rollingShutter = 0;
  int64_t exposure = 0;
  float focalLength = 0.0f;
  float zoom = 1.0f;
  float objectDistance = std::numeric_limits<float>::infinity();
  float focusDistance = std::numeric_limits<float>::infinity();
  // The caller must pass at least five fields, as these are read without a size check. Field 1 is
  // skipped, so its text is never checked.
  if (!parseField(fields[0], timestamp) || !parseField(fields[2], rollingShutter) ||
      !parseField(fields[3], focalLength) || !parseField(fields[4], exposure)) {
    return nullptr;
  }
  // An absent field keeps its default, but one that is present and unreadable rejects the line.
  if (fields.size() > 5 && !parseField(fields[5], zoom)) return nullptr;
  if (fields.size() > 6 && !parseField(fields[6], objectDistance)) return nullptr;
  if (fields.size() > 7 && !parseField(fields[7], focusDistance)) return nullptr;
  return FrameHeader::create(DateTime::fromTicks(timestamp), TimeSpan::fromTicks(rollingShutter), focalLength,
                             TimeSpan::fromTicks(exposure), zoom, objectDistance, focusDistance);
}

}  // namespace

std::unique_ptr<FrameHeaderLogReader> FrameHeaderLogReader::open(const std::string& prefix) {
  const std::string path = prefix + ".header";
  std::unique_ptr<TextFileReader> file = TextFileReader::open(path);
  if (file == nullptr) {
    Debug::print("Cannot open path: " + path, 2);
    return nullptr;
  }
  Debug::print("Using header data: " + path, 2);
  std::unique_ptr<FrameHeaderLogReader> reader(new FrameHeaderLogReader());
  std::string line;
  size_t lineNumber = 0;
  while (file->readLine(line)) {
    ++lineNumber;
    const std::vector<std::string_view> fields = splitAtSpaces(line);
    // A blank or cut-off line ends the reading and keeps the headers so far; a file that starts
    // with one gives a reader with a count of 0, not none.
    if (fields.size() < 5) break;
    FrameHeader* header = parseLine(fields);
    if (header == nullptr) {
      // A damaged line costs that frame only; the pairing of the others stays valid.
      Debug::print(format("%s: skipping malformed line %zu", path.c_str(), lineNumber), 4);
      continue;
    }
    reader->headers_.push_back(Ref<FrameHeader>::share(header));
  }
  return reader;
}

Ref<FrameHeader> FrameHeaderLogReader::next() {
  // The position only moves forward, so once the end is reached every further call gives none.
  if (position_ >= headers_.size()) return nullptr;
  return headers_[position_++];
}

}  // namespace stelmar
