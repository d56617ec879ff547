#pragma once

#include <memory>
#include <string>
#include <vector>

namespace stelmar {

class FrameHeader;

// Collects one text line of capture metadata per input and writes them to
// "<prefix>.header" on save, so a recording can later be paired with its motion
// samples. Fields, separated by single spaces: timestamp ticks, the constant 0.00,
// rolling-shutter ticks, focal length, exposure ticks, zoom, object and focus distance.
class FrameHeaderLog {
 public:
  FrameHeaderLog();
  ~FrameHeaderLog();
  FrameHeaderLog(const FrameHeaderLog&) = delete;
  FrameHeaderLog& operator=(const FrameHeaderLog&) = delete;

  void add(const FrameHeader& header);
  // Writes the pending lines in order and forgets them, also when the file could not be
  // written: the recording of the headers is lost then, never the recording itself.
  bool save(const std::string& prefix);

  size_t pendingCount() const { return lines_.size(); }
  // The line add appends for the header, line end included.
  static std::string formatLine(const FrameHeader& header);

 private:
  std::vector<std::string> lines_;
};

}  // namespace stelmar
