// stelmar-stabilize: a recorded clip and its gyroscope log through libstelmar's C
// interface, the way a camera host feeds it while recording. See --help.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "CameraPath.h"
#include "FrameSources.h"
#include "FrameWriters.h"
#include "GyroLog.h"
#include "Host.h"
#include "InputError.h"
#include "Options.h"
#include "PathPlot.h"
#include "Progress.h"
#include "TimeStamps.h"
#include "stelmar.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// The input defaults of the C interface, for the frame timing the tool works out itself.
constexpr double kDefaultExposureMs = 15.0;
constexpr double kDefaultRollingShutterMs = 28.0;
constexpr double kDefaultFocal = 1500.0;
// Gyro samples are pushed up to this long past the end of a frame's readout, as a
// sensor framework delivers them a little ahead of the frame that needs them.
constexpr double kGyroLead = 0.05;
// How much more the output may move than the input, in input pixels per frame, before
// the tool calls it shakier: below it lie the block matcher's own errors on a still
// clip, and a tenth of a pixel more is not seen.
constexpr double kMotionMargin = 0.1;

void printLibraryMessage(const char* message, void*) { std::fprintf(stderr, "libstelmar: %s\n", message); }

double degrees(double radians) { return radians * 180.0 / kPi; }

// Everything --plot and the summary need of one frame.
struct FrameRecord {
  double time = 0.0;  // the frame's centre instant, seconds after the first frame's
  Angles gyro;        // the integrated gyroscope, from the first frame's orientation
  std::optional<Angles> inputStep;
  std::optional<Angles> outputStep;
  stelmar_int_box_2d crop{};
  bool written = false;
};

class Run {
 public:
  explicit Run(const Options& options) : options_(options) {}

  int execute() {
    std::unique_ptr<FrameSource> frames;
    std::unique_ptr<GyroLog> gyro;
    std::unique_ptr<FrameWriter> writer;
    try {
      frames = options_.frameFolder.empty()
                   ? openNv12File(options_.nv12File, options_.nv12Width, options_.nv12Height)
                   : openFrameFolder(options_.frameFolder);
      total_ = frames->frameCount();
      readTimestamps();
      gyro = std::make_unique<GyroLog>(options_.gyroFile, options_);
      // A log without a sample would run the whole clip on no motion at all.
      GyroSample first;
      if (!gyro->next(first)) throw InputError(gyro->path() + ": no gyro sample in the log");
      pending_ = first;
      // Found out before a long run rather than after it.
      for (const std::string* path : {&options_.plotFile, &options_.pathCsvFile}) {
        if (path->empty()) continue;
        std::FILE* file = std::fopen(path->c_str(), "w");
        if (file == nullptr) throw std::runtime_error(*path + ": cannot create (" + std::strerror(errno) + ")");
        std::fclose(file);
      }
      if (!options_.outputFolder.empty()) {
        std::error_code error;
        if (!options_.frameFolder.empty() && std::filesystem::equivalent(options_.frameFolder, options_.outputFolder, error)) {
          throw InputError(options_.outputFolder + ": the output folder is the frame folder; its frames would be overwritten");
        }
        warnOfEarlierFrames();
      }
      writer = options_.outputFolder.empty() ? nv12FileWriter(options_.outputNv12File)
                                             : pngFolderWriter(options_.outputFolder);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "stelmar-stabilize: %s\n", error.what());
      return 1;
    }
    writer_ = writer.get();
    gyro_ = gyro.get();
    progress_ = std::make_unique<Progress>(total_, !options_.quiet);

    std::string failure;
    {
      StabilizingHost host(options_, [this](const FrameOutcome& outcome) { deliver(outcome); });
      try {
        feed(*frames, host);
      } catch (const std::exception& error) {
        failure = error.what();
      }
      // Also after bad input: the frames the latency holds are still rendered and
      // written, so nothing before the error is lost.
      try {
        host.finish();
      } catch (const std::exception& error) {
        if (failure.empty()) failure = error.what();
      }
    }
    progress_->finish();
    if (!options_.plotFile.empty() && !records_.empty()) {
      try {
        writePlot();
      } catch (const std::exception& error) {
        if (failure.empty()) failure = error.what();
      }
    }
    if (!options_.pathCsvFile.empty() && !records_.empty()) {
      try {
        writePathCsv();
      } catch (const std::exception& error) {
        if (failure.empty()) failure = error.what();
      }
    }
    if (!options_.quiet) printSummary(!failure.empty());
    warnIfShakier();
    if (!failure.empty()) {
      std::fprintf(stderr, "stelmar-stabilize: %s\n", failure.c_str());
      return 1;
    }
    return 0;
  }

 private:
  double exposure() const { return options_.exposureMs.value_or(kDefaultExposureMs) / 1000.0; }
  double readout() const { return options_.rollingShutterMs.value_or(kDefaultRollingShutterMs) / 1000.0; }
  double focal() const { return options_.focalLength.value_or(kDefaultFocal); }

  // The whole file before the first frame: a file that cannot time every frame stops
  // the run before any work, not after the frames it does time.
  void readTimestamps() {
    TimeStamps times(options_.timestampFile, options_.timestampSeconds());
    double start = 0.0;
    while (times.next(start)) starts_.push_back(start);
    if (starts_.size() < total_) {
      throw InputError(times.path() + ": " + std::to_string(starts_.size()) + " times for a clip of " +
                       std::to_string(total_) + " frames");
    }
    if (starts_.size() > total_) {
      std::fprintf(stderr, "stelmar-stabilize: warning: %s has %zu times for a clip of %zu frames; the last %zu are not used\n",
                   times.path().c_str(), starts_.size(), total_, starts_.size() - total_);
    }
  }

  // The tool writes frame_NNNNN.png over what is there; frames of a longer earlier run
  // past this clip's would stay beside them, looking like part of the result.
  void warnOfEarlierFrames() const {
    const EarlierFrames earlier = earlierFrames(options_.outputFolder, total_);
    if (earlier.count == 0) return;
    std::string fate = "this run writes over them";
    if (earlier.beyond > 0) {
      char numbered[64];
      std::snprintf(numbered, sizeof numbered, "frame_%05zu.png", total_);
      fate = "this run writes over " + std::to_string(earlier.count - earlier.beyond) + " of them, and the " +
             std::to_string(earlier.beyond) + " from " + numbered + " on stay";
    }
    std::fprintf(stderr, "stelmar-stabilize: warning: %s already holds %zu frames (frame_NNNNN.png) of an earlier run; %s\n",
                 options_.outputFolder.c_str(), earlier.count, fate.c_str());
  }

  void feed(FrameSource& frames, StabilizingHost& host) {
    ImageMotionMeter inputMeter(focal());
    Nv12Image frame;
    while (frames.next(frame)) {
      const size_t index = records_.size();
      const double start = starts_.at(index);
      if (index == 0) {
        width_ = frame.width;
        height_ = frame.height;
      }
      pushGyroUntil(host, start + exposure() + readout() + kGyroLead, index);
      FrameRecord record;
      const double centre = start + exposure() / 2 + readout() / 2;
      if (index == 0) {
        firstCentre_ = centre;
        firstOrientation_ = path_.at(centre);
      }
      record.time = centre - firstCentre_;
      record.gyro = relativeAngles(firstOrientation_, path_.at(centre));
      record.inputStep = inputMeter.add(frame);
      records_.push_back(record);
      host.send(std::move(frame), start);
      frame = Nv12Image();
    }
  }

  // Pushes the log's samples up to `until` into the sensor, as one batch.
  void pushGyroUntil(StabilizingHost& host, double until, size_t frame) {
    stelmar_angular_velocity_measurements* set = stelmar_angular_velocity_measurements_new_v2();
    size_t count = 0;
    try {
      for (;;) {
        if (!pending_) {
          if (gyroEnded_) break;
          GyroSample sample;
          if (!gyro_->next(sample)) {
            gyroEnded_ = true;
            break;
          }
          pending_ = sample;
        }
        if (pending_->time > until) break;
        const GyroSample& s = *pending_;
        stelmar_angular_velocity_measurements_add(
            set, stelmar_angular_velocity_measurement_new(static_cast<float>(s.rate[0]), static_cast<float>(s.rate[1]),
                                                          static_cast<float>(s.rate[2]),
                                                          stelmar_date_time_from_nanoseconds(hostNanoseconds(s.time))));
        path_.add(s);
        lastGyroTime_ = s.time;
        ++count;
        pending_.reset();
      }
    } catch (...) {
      // The rows before a malformed one are good samples for the frames before it.
      host.pushGyro(set);
      throw;
    }
    if (count > 0) {
      host.pushGyro(set);
    } else {
      stelmar_angular_velocity_measurements_free(set);
    }
    if (frame == 0 && path_.empty() && pending_) {
      std::fprintf(stderr,
                   "stelmar-stabilize: warning: %s has no sample up to the end of the first frame (%.3f s); its first "
                   "is at %.3f s (see --time-unit and --gyro-offset)\n",
                   gyro_->path().c_str(), until - kGyroLead, pending_->time);
    }
    if (gyroEnded_ && !warnedShortLog_ && (path_.empty() || lastGyroTime_ < until - kGyroLead)) {
      warnedShortLog_ = true;
      std::fprintf(stderr, "stelmar-stabilize: warning: %s ends before frame %zu; the frames after it have no gyro samples\n",
                   gyro_->path().c_str(), frame);
    }
  }

  void deliver(const FrameOutcome& outcome) {
    FrameRecord& record = records_.at(outcome.index);
    record.crop = outcome.crop;
    // The output shows the crop region scaled to the whole frame: its pixels per radian
    // are the input's over the crop's share of the width.
    const double share = outcome.crop.size.x > 0 ? static_cast<double>(outcome.crop.size.x) / width_ : 1.0;
    outputMeter_.setPixelsPerRadian(focal() / share);
    record.outputStep = outputMeter_.add(*outcome.output);
    writer_->write(outcome.index, *outcome.output);
    record.written = true;
    ++written_;
    progress_->update(written_);
  }

  // The measured steps summed into a path that starts where the gyroscope's does; none
  // for a frame without a measurement (or not written, for the output).
  static std::vector<std::optional<Angles>> accumulate(const std::vector<FrameRecord>& records,
                                                       std::optional<Angles> FrameRecord::*step, bool writtenOnly) {
    std::vector<std::optional<Angles>> path(records.size());
    std::optional<Angles> sum;
    for (size_t k = 0; k < records.size(); ++k) {
      const FrameRecord& r = records[k];
      if (writtenOnly && !r.written) continue;
      const std::optional<Angles>& s = r.*step;
      if (!sum) {
        sum = r.gyro;
      } else if (s) {
        sum->yaw += s->yaw;
        sum->pitch += s->pitch;
        sum->roll += s->roll;
      } else {
        continue;
      }
      path[k] = sum;
    }
    return path;
  }

  void writePlot() const {
    const std::vector<std::optional<Angles>> inPath = accumulate(records_, &FrameRecord::inputStep, false);
    const std::vector<std::optional<Angles>> outPath = accumulate(records_, &FrameRecord::outputStep, true);
    std::vector<PlotChart> charts;
    const struct {
      const char* title;
      double Angles::*axis;
    } axes[] = {{"Yaw (about y)", &Angles::yaw}, {"Pitch (about x)", &Angles::pitch}, {"Roll (about z)", &Angles::roll}};
    for (const auto& axis : axes) {
      PlotChart chart{axis.title, "time (s)", "degrees", {}};
      PlotSeries gyro{"before: gyroscope", {}, {}, 0x1f77b4, false};
      PlotSeries measuredIn{"before: measured in the input", {}, {}, 0x7fb2d9, true};
      PlotSeries measuredOut{"after: measured in the output", {}, {}, 0xd62728, false};
      for (size_t k = 0; k < records_.size(); ++k) {
        const double t = records_[k].time;
        gyro.x.push_back(t);
        gyro.y.push_back(degrees(records_[k].gyro.*axis.axis));
        for (auto [series, path] : {std::pair{&measuredIn, &inPath}, std::pair{&measuredOut, &outPath}}) {
          if (!(*path)[k]) continue;
          series->x.push_back(t);
          series->y.push_back(degrees((*(*path)[k]).*axis.axis));
        }
      }
      chart.series = {gyro, measuredIn, measuredOut};
      charts.push_back(chart);
    }
    // The crop's centre and size apart: on one axis the size's hundreds of pixels would
    // flatten the centre's few.
    PlotChart centre{"Crop region of the output: centre", "time (s)", "input pixels from the frame centre", {}};
    PlotSeries x{"x", {}, {}, 0x2ca02c, false}, y{"y", {}, {}, 0x9467bd, false};
    PlotChart size{"Crop region of the output: size", "time (s)", "input pixels", {}};
    PlotSeries width{"width", {}, {}, 0x2ca02c, false}, height{"height", {}, {}, 0x9467bd, false};
    for (const FrameRecord& r : records_) {
      if (!r.written) continue;
      for (PlotSeries* s : {&x, &y, &width, &height}) s->x.push_back(r.time);
      x.y.push_back(r.crop.left_top.x + r.crop.size.x / 2.0 - width_ / 2.0);
      y.y.push_back(r.crop.left_top.y + r.crop.size.y / 2.0 - height_ / 2.0);
      width.y.push_back(r.crop.size.x);
      height.y.push_back(r.crop.size.y);
    }
    centre.series = {x, y};
    size.series = {width, height};
    charts.push_back(centre);
    charts.push_back(size);
    writePathPlot(options_.plotFile, charts);
  }

  void writePathCsv() const {
    std::FILE* file = std::fopen(options_.pathCsvFile.c_str(), "w");
    if (file == nullptr) throw std::runtime_error(options_.pathCsvFile + ": cannot create (" + std::strerror(errno) + ")");
    const std::vector<std::optional<Angles>> inPath = accumulate(records_, &FrameRecord::inputStep, false);
    const std::vector<std::optional<Angles>> outPath = accumulate(records_, &FrameRecord::outputStep, true);
    std::fprintf(file,
                 "frame,time_s,gyro_yaw_deg,gyro_pitch_deg,gyro_roll_deg,input_yaw_deg,input_pitch_deg,input_roll_deg,"
                 "output_yaw_deg,output_pitch_deg,output_roll_deg,crop_left,crop_top,crop_width,crop_height\n");
    auto angles = [file](const std::optional<Angles>& a) {
      if (a) {
        std::fprintf(file, ",%.4f,%.4f,%.4f", degrees(a->yaw), degrees(a->pitch), degrees(a->roll));
      } else {
        std::fputs(",,,", file);
      }
    };
    for (size_t k = 0; k < records_.size(); ++k) {
      const FrameRecord& r = records_[k];
      std::fprintf(file, "%zu,%.6f", k, r.time);
      angles(r.gyro);
      angles(inPath[k]);
      angles(outPath[k]);
      if (r.written) {
        std::fprintf(file, ",%d,%d,%d,%d\n", r.crop.left_top.x, r.crop.left_top.y, r.crop.size.x, r.crop.size.y);
      } else {
        std::fputs(",,,,\n", file);
      }
    }
    if (std::fclose(file) != 0) throw std::runtime_error(options_.pathCsvFile + ": cannot write (" + std::strerror(errno) + ")");
  }

  // The RMS of the measured frame-to-frame motion (yaw and pitch): the turn in degrees,
  // and the shift in input pixels, which is what the meters matched whatever the focal
  // length the tool was given.
  struct MotionRms {
    double degrees = 0.0;
    double pixels = 0.0;
    size_t steps = 0;
  };
  MotionRms stepRms(std::optional<Angles> FrameRecord::*step) const {
    double angles = 0.0, shifts = 0.0;
    MotionRms rms;
    for (const FrameRecord& r : records_) {
      const std::optional<Angles>& s = r.*step;
      if (!s) continue;
      angles += s->yaw * s->yaw + s->pitch * s->pitch;
      const double x = std::tan(s->yaw) * focal(), y = std::tan(s->pitch) * focal();
      shifts += x * x + y * y;
      ++rms.steps;
    }
    if (rms.steps == 0) return rms;
    rms.degrees = degrees(std::sqrt(angles / static_cast<double>(rms.steps)));
    rms.pixels = std::sqrt(shifts / static_cast<double>(rms.steps));
    return rms;
  }

  // A camera setting that does not match the clip turns the frames against the wrong
  // motion and adds shake instead of removing it; the run itself succeeds, so only the
  // measurement shows it.
  void warnIfShakier() const {
    const MotionRms in = stepRms(&FrameRecord::inputStep), out = stepRms(&FrameRecord::outputStep);
    if (in.steps == 0 || out.steps == 0 || out.pixels <= in.pixels + kMotionMargin) return;
    std::fprintf(stderr,
                 "stelmar-stabilize: warning: the output moves more than the input (%.2f px against %.2f px per frame, "
                 "RMS, in input pixels): the camera settings do not match the clip; check --focal, --axes, "
                 "--gyro-offset, --time-unit and --rolling-shutter\n",
                 out.pixels, in.pixels);
  }

  void printSummary(bool stopped) const {
    const double seconds = progress_->elapsedSeconds();
    std::fprintf(stderr, "%s %zu of %zu frames (%d x %d) in %.1f s, %.1f frames/s; render mode %d, latency %d, crop %.2f\n",
                 stopped ? "stopped after" : "stabilized", written_, total_, width_, height_, seconds,
                 seconds > 0.0 ? static_cast<double>(written_) / seconds : 0.0, options_.renderMode, options_.latency,
                 options_.cropFactor);
    if (written_ > 0) {
      // The crop follows the shake frame by frame: its mean is what the output shows.
      double left = 0.0, top = 0.0, width = 0.0, height = 0.0;
      for (const FrameRecord& r : records_) {
        if (!r.written) continue;
        left += r.crop.left_top.x;
        top += r.crop.left_top.y;
        width += r.crop.size.x;
        height += r.crop.size.y;
      }
      const double n = static_cast<double>(written_);
      std::fprintf(stderr, "output: %s, the input's %.0f x %.0f at (%.1f, %.1f) scaled to the frame (the mean crop)\n",
                   writer_->describe().c_str(), width / n, height / n, left / n, top / n);
    }
    const MotionRms in = stepRms(&FrameRecord::inputStep), out = stepRms(&FrameRecord::outputStep);
    if (in.steps > 0 && out.steps > 0) {
      std::fprintf(stderr,
                   "measured frame-to-frame motion (yaw and pitch, RMS): input %.2f px (%.3f deg), output %.2f px "
                   "(%.3f deg), in input pixels\n",
                   in.pixels, in.degrees, out.pixels, out.degrees);
    }
  }

  const Options& options_;
  FrameWriter* writer_ = nullptr;
  GyroLog* gyro_ = nullptr;
  std::unique_ptr<Progress> progress_;
  size_t total_ = 0;
  size_t written_ = 0;
  int width_ = 0;
  int height_ = 0;
  GyroPath path_;
  std::optional<GyroSample> pending_;
  bool gyroEnded_ = false;
  bool warnedShortLog_ = false;
  double lastGyroTime_ = 0.0;
  double firstCentre_ = 0.0;
  std::vector<double> starts_;
  Rotation firstOrientation_{};
  ImageMotionMeter outputMeter_{kDefaultFocal};
  std::vector<FrameRecord> records_;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  switch (parseOptions(argc, argv, options)) {
    case ParseOutcome::help:
      printHelp();
      return 0;
    case ParseOutcome::usageError:
      return 2;
    case ParseOutcome::run:
      break;
  }
  stelmar_debug_register_callback(&printLibraryMessage);
  stelmar_debug_set_level(options.libraryLogLevel);
  return Run(options).execute();
}
