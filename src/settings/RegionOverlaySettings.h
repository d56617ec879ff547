#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "draw/Color.h"
#include "geometry/Box2D.h"
#include "geometry/Point2D.h"

namespace stelmar {

// One timed overlay box.
struct RegionOverlayEntry {
  int32_t startFrame = 0;
  int32_t fadeFrames = 0;
  FloatBox2D box{};
  ColorYuva firstColour = ColorYuva::black();
  ColorYuva secondColour = ColorYuva::black();

  RegionOverlayEntry() = default;
  RegionOverlayEntry(int32_t start, int32_t fade, FloatBox2D box, ColorYuva first, ColorYuva second)
      : startFrame(start), fadeFrames(fade), box(box), firstColour(first), secondColour(second) {}
  RegionOverlayEntry(int32_t start, int32_t fade, FloatBox2D box, ColorYuva colour)
      : RegionOverlayEntry(start, fade, box, colour, colour) {}
  RegionOverlayEntry(int32_t start, int32_t fade, FloatBox2D box)
      : RegionOverlayEntry(start, fade, box, ColorYuva::black()) {}

  // Start frame, fade frames, the quoted box text and zero to two colour texts. With
  // fewer than three fields the default entry. False, with the default entry, when a
  // start or fade field is not an integer, the box text is not four numbers, or a
  // colour text is not one to four integers.
  static bool parse(const std::vector<std::string>& fields, RegionOverlayEntry& entry);

  // 1 without a fade, else the smoothstep of the fade's progress at the frame.
  float fadeWeight(int32_t frame) const;
};

// Timed region overlays. Nothing in the system adds entries, so the feature is off.
class RegionOverlaySettings {
 public:
  bool isEnabled() const { return !entries_.empty(); }
  std::vector<RegionOverlayEntry>& getEntries() { return entries_; }
  const std::vector<RegionOverlayEntry>& getEntries() const { return entries_; }
  IntVector2D getReferenceSize() const { return referenceSize_; }

  // Appends one entry per well-formed row of the CSV file; a file that cannot be opened
  // adds nothing, and a row with too few fields or malformed numbers (frame numbers,
  // box or colours) is skipped with a warning.
  void loadFile(const std::string& path);

 private:
  std::vector<RegionOverlayEntry> entries_;
  IntVector2D referenceSize_{1920, 1080};
};

}  // namespace stelmar
