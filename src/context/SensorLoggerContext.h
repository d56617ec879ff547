#pragma once

#include <ctime>
#include <memory>
#include <string>

#include "base/RefCounted.h"
#include "context/GpuWorker.h"
#include "context/StelmarContext.h"
#include "pipeline/FrameHeaderLog.h"

namespace stelmar {

class Image;
class RasterMonochrome;

// The context of a recording session: no stabilization. Each input's capture metadata
// goes to a frame log, its image is copied (or scaled) into the host's render target
// with a frame counter on the first 60 frames, and the graph pulls every registered
// sensor's samples up to the frame's time. stop writes the sensors' logs and the frame
// log under the recording directory, named after the time of the last start.
//
// Everything runs on the caller's thread without a lock, except the scaled copy, which
// needs an image context and runs synchronously on the one worker.
class SensorLoggerContext : public StelmarContext {
 public:
  // The directory of the recordings, relative to the process's working directory as
  // the device uses it (an app's working directory there is "/").
  static constexpr const char* kRecordingDirectory = "data/media/0/DCIM/Camera/";

  // Switches the settings to recording (no luma mapping, the stabilizer overlay on,
  // the information overlay's display off, every sensor logging), then builds the
  // worker and the graph. Raises, with the settings freed, when either fails.
  static std::unique_ptr<SensorLoggerContext> create(std::unique_ptr<Settings> settings);
  ~SensorLoggerContext() override;

  void start() override;
  void stop() override;
  void flush() override {}
  Ref<Result> process(std::unique_ptr<InputHandle> input) override;
  void send(std::unique_ptr<InputHandle> input) override;
  void flushGraph() override { GraphHost::flush(); }

  const std::string& recordingName() const { return recordingName_; }
  // Relative to the working directory unless absolute; kRecordingDirectory by default.
  // The code that creates the context chooses it; the host's hand on it is its
  // working directory.
  const std::string& recordingDirectory() const { return recordingDirectory_; }
  void setRecordingDirectory(std::string directory);
  const FrameHeaderLog& frameLog() const { return frameLog_; }

  // asctime's text of the time without its newline, every ":" removed and every blank
  // turned into "_": "Sat Dec 19 11:55:00 2026" becomes "Sat_Dec_19_115500_2026".
  static std::string recordingNameFor(const std::tm& localTime);
  // The number in decimal at (16, 16), in the atlas's glyphs.
  static void drawFrameCounter(Image* image, int32_t number, Image* atlas);

 private:
  explicit SensorLoggerContext(std::unique_ptr<Settings> settings);
  void initialise();
  // The content drawn into the target's centred crop of the target's aspect ratio, on
  // the worker's image context.
  void annotateFrame(Image* content, Image* target);

  std::string recordingName_ = "SensorLogger";
  std::string recordingDirectory_ = kRecordingDirectory;
  FrameHeaderLog frameLog_;
  Ref<RasterMonochrome> fontAtlas_;
  std::unique_ptr<GpuWorker> worker_;
};

}  // namespace stelmar
