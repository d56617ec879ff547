#pragma once

#include <memory>
#include <string>

#include "geometry/Point2D.h"

namespace stelmar {

class CameraWarp;
class FrameHeader;
class TextFileWriter;

// A debug log of the sensor camera model of every frame for offline analysis: one
// comma-separated line per frame with the frame size, the header's capture values and
// the model's translation, rotation quaternion (w first) and scaling.
class MotionCsvWriter {
 public:
  // Creates (or replaces) the file and writes the column names; raises when the file
  // cannot be created.
  static std::unique_ptr<MotionCsvWriter> open(const std::string& path);
  ~MotionCsvWriter();
  MotionCsvWriter(const MotionCsvWriter&) = delete;
  MotionCsvWriter& operator=(const MotionCsvWriter&) = delete;

  // Appends the frame's line in one write. Rows after close are dropped: the file is
  // complete then and reopening it would replace it.
  void writeRow(const CameraWarp& warp, const FrameHeader& header, FloatVector2D frameSize);
  void close();
  bool isOpen() const { return file_ != nullptr; }

  static const char* columnNames();
  // Timestamp, lifetime, rolling-shutter time, focal length and exposure time.
  static std::string headerCells(const FrameHeader& header);
  // Translation x, y, z, rotation w, x, y, z and scaling.
  static std::string cameraWarpCells(const CameraWarp& warp);

 private:
  explicit MotionCsvWriter(std::unique_ptr<TextFileWriter> file);

  std::unique_ptr<TextFileWriter> file_;
};

}  // namespace stelmar
