#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "ImageFiles.h"

// Where the stabilized frames go. Each frame is complete on disk when write returns, so
// a run stopped by bad input keeps every frame it wrote.
class FrameWriter {
 public:
  virtual ~FrameWriter() = default;
  // Throws std::runtime_error naming the file and the reason when it cannot write.
  virtual void write(size_t index, const Nv12Image& frame) = 0;
  virtual std::string describe() const = 0;
};

// The frames DIR/frame_NNNNN.png already holds: all of them, and those numbered from
// `frames` on, which a run of that many frames does not write over.
struct EarlierFrames {
  size_t count = 0;
  size_t beyond = 0;
};
EarlierFrames earlierFrames(const std::string& folder, size_t frames);

// DIR/frame_00000.png, ...; creates the folder.
std::unique_ptr<FrameWriter> pngFolderWriter(const std::string& folder);
// One raw NV12 file, frame after frame (tightly packed: even sizes only).
std::unique_ptr<FrameWriter> nv12FileWriter(const std::string& path);
