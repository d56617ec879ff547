#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ImageFiles.h"

// The clip's frames, one at a time, so a long clip never sits in memory and a bad frame
// is found after the frames before it were processed.
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // The next frame, or false at the end of the clip; throws InputError for a frame that
  // cannot be read or whose size differs from the first frame's.
  virtual bool next(Nv12Image& frame) = 0;
  virtual size_t frameCount() const = 0;
};

// Every .png, .jpg and .jpeg file of the folder, in natural name order (frame 9 before
// frame 10).
std::unique_ptr<FrameSource> openFrameFolder(const std::string& folder);
// Frames of width x height (both even) packed one after another.
std::unique_ptr<FrameSource> openNv12File(const std::string& path, int width, int height);
