#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// An animated PNG (APNG) made of whole PNG files of one size and kind, frame after
// frame: each file's image data becomes a frame that replaces the one before, and the
// animation loops. Browsers and most image viewers play it; a viewer that knows only
// PNG shows the first frame. The frames go to the file as they come, so a long
// sequence never sits in memory.
class AnimatedPng {
 public:
  // `frames` is the count the animation will hold, each shown for delayNumerator /
  // delayDenominator seconds. Throws std::runtime_error naming the file on failure.
  AnimatedPng(const std::string& path, uint32_t frames, uint16_t delayNumerator, uint16_t delayDenominator);
  ~AnimatedPng();
  AnimatedPng(const AnimatedPng&) = delete;
  AnimatedPng& operator=(const AnimatedPng&) = delete;

  // One frame from a complete PNG file in memory; its header must be the first's.
  void add(const std::vector<uint8_t>& png);
  // Ends the file; throws when fewer frames came than were announced.
  void finish();

 private:
  void chunk(const char type[4], const std::vector<uint8_t>& data);
  void fail(const std::string& why);

  std::string path_;
  std::FILE* file_ = nullptr;
  uint32_t frames_;
  uint16_t delayNumerator_;
  uint16_t delayDenominator_;
  uint32_t added_ = 0;
  uint32_t sequence_ = 0;        // of the frame control and frame data chunks, from 0
  std::vector<uint8_t> header_;  // the first file's IHDR data
};
