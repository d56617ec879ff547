/*
 * Turns the command line into an Options value, or into a message on standard error and the
 * outcome usageError. parseOptions walks the arguments and looks each option up in a table that
 * pairs a setter with a description of valid values; the setter parses, checks the range and
 * stores. Rules that involve several options are checked after the walk, so the order of the
 * arguments does not matter to them. No file is opened here: a path is only required to be
 * non-empty.
 */
#include "Options.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

namespace {

// The ranges quoted here are enforced separately, by the table in parseOptions and by parseSize,
// so a changed limit has to be changed in both places.
constexpr const char* kHelp = R"(usage: stelmar-stabilize (--frames DIR | --nv12 FILE --size WxH) --timestamps FILE
                         --gyro FILE (--output DIR | --output-nv12 FILE) [options]

Stabilizes a recorded clip with its gyroscope log through libstelmar's C interface:
every frame goes through a context with the gyro stabilizer on, the gyro samples through
a buffered gyro sensor, as a camera host would deliver them while recording.

The clip
  --frames DIR          a folder of PNG or JPEG frames (.png, .jpg, .jpeg), taken in
                        natural name order: runs of digits compare as numbers, so
                        2.png comes before 10.png and clip-99 before clip-201; every
                        frame must have the size of the first
  --nv12 FILE           a raw NV12 file: frames of WxH luma bytes followed by W x H/2
                        bytes of interleaved U V, one after the other
  --size WxH            the frame size of --nv12 (even, 2 to 16384 each)
  --timestamps FILE     the start of each frame's exposure, one time per line, in
                        frame order and increasing (blank lines and lines starting
                        with # are skipped); read whole before the first frame:
                        fewer times than frames stop the run, more are a warning
  --gyro FILE           the gyroscope log, CSV: one sample per line, by default the
                        columns time, wx, wy, wz; times increasing; a first line
                        without any number is taken as a header, blank lines and
                        lines starting with # are skipped

The gyro log's layout
  --columns LIST        which column holds what, comma-separated in column order: t
                        for the time, x, y, z for the rates and - for a column to
                        ignore (default t,x,y,z; e.g. -,t,x,y,z)
  --time-unit UNIT      s, ms, us or ns, for the times of the gyro log and, unless
                        --timestamp-unit is given, of the timestamp file (default s)
  --timestamp-unit UNIT s, ms, us or ns, for the timestamp file alone
  --rate-unit UNIT      rad or deg: rates in radians or degrees per second (default rad)
  --gyro-offset SEC     seconds added to every gyro time to reach the frame clock
                        (default 0)
  --axes MAP            the camera's x, y, z axes (x right, y down, z forward) as axes
                        of the log, each of x, y, z once, optionally negated
                        (default x,y,z; e.g. -y,x,z)
  --gyro-interval MS    the gyroscope's sampling interval in milliseconds (default 5)

The camera
  The focal length, the rolling-shutter readout time, and the gyroscope's time offset
  and axes must match the camera that recorded the clip: every frame is turned against
  the motion the gyro log gives through them, so a wrong one adds shake instead of
  removing it. The run still succeeds; the summary gives the measured motion of input
  and output, and when the output moves more than the input the tool warns (also with
  --quiet) and names these settings.
  --focal PX            the focal length in pixels (default: the library's, 1500)
  --rolling-shutter MS  the readout time from the top row to the bottom row
                        (default: the library's, 28 ms)
  --exposure MS         the exposure time (default: the library's, 15 ms)

Processing
  --render-mode N       the library's render mode, one that draws into the tool's
                        render targets (NV12 images in the tool's memory): 4 the CPU
                        (default), 0 OpenGL ES or 3 OpenGL ES with YUV-optimised
                        buffers (read back into the tool's images); others are refused
  --latency N           frames of look-ahead, 0 to 120 (default 30); 20 or more lets
                        the stabilizer look ahead
  --crop F              the share of the frame the output keeps, above 0 up to 1
                        (default 0.8)

Output
  --output DIR          writes the stabilized frames as DIR/frame_00000.png, ...
                        (the folder is created); frames frame_NNNNN.png of an earlier
                        run there are written over and the tool warns of them, also
                        of those numbered past this clip's, which stay: it removes
                        nothing; the frame folder itself is refused
  --output-nv12 FILE    writes them into one raw NV12 file instead
  --plot FILE.svg       writes the camera path before and after: the yaw, pitch and
                        roll of every frame from the integrated gyroscope, the same
                        measured from the input frames and from the stabilized output
                        (by block matching: good for a look, drifting slowly), and the
                        centre and size of the output's crop region
  --path-csv FILE       writes the same numbers as CSV, one line per frame
  --quiet               no progress and no summary
  --log-level N         the library's messages from this level on (2 to 6, default 4:
                        warnings and errors; 6 silences them)
  --help                this text

Progress goes to standard error, one updating line on a terminal and a line every
few seconds otherwise, followed by a summary: the frames, the mean crop region the
output shows, and the measured frame-to-frame motion of input and output (in input
pixels; a pan the output keeps is part of it). Bad input stops the run with a message
naming the file and line; the frames before it are still stabilized and written. A
gyro log without a sample and a timestamp file with fewer times than the clip has
frames are found before the first frame.
Exit status: 0 done, 1 bad input or a failed write, 2 a bad command line.
)";

// Only prints; the caller still has to return usageError.
void usage(const std::string& message) {
  std::fprintf(stderr, "stelmar-stabilize: %s\nTry 'stelmar-stabilize --help'.\n", message.c_str());
}

bool parseDouble(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // The whole text has to be used up, so 1.5x is refused. The finite test turns away inf and nan,
  // which strtod accepts, and numbers too large for a double. The range checks of the setters
  // depend on this, as no comparison with nan would catch it.
  return end == text.c_str() + text.size() && std::isfinite(out);
}

bool parseInt(const std::string& text, int& out) {
  const char* end = text.data() + text.size();
  // from_chars takes neither leading blanks nor a plus sign and reports a value that does not fit
  // an int. For 12x it stores 12 before the end test fails, so out counts only when the answer is
  // true.
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream stream(text);
  while (std::getline(stream, part, separator)) parts.push_back(part);
  // getline yields nothing after a final separator, so t,x, would come out as two parts. The empty
  // third is added here and lets the callers refuse it. An empty text gives no parts at all.
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

bool parseColumns(const std::string& text, Options& options) {
  const std::vector<std::string> names = split(text, ',');
  // Indexed by role in the order t, x, y, z, with -1 for a role not seen yet. The list -,t,x,y,z
  // gives 1, 2, 3, 4 and a column count of 5.
  std::array<int, 4> columns{-1, -1, -1, -1};
  const std::string roles = "txyz";
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == "-") continue;
    // A name that is not exactly one character long becomes npos and is refused below, together
    // with unknown letters. A role named twice fails there as well, by its column being set
    // already.
    const size_t role = names[i].size() == 1 ? roles.find(names[i][0]) : std::string::npos;
    if (role == std::string::npos || columns[role] != -1) return false;
    columns[role] = static_cast<int>(i);
  }
  for (int c : columns)
    if (c < 0) return false;
  // Stored only when all four roles were found, so a refused list leaves the options as they were.
  options.columns = columns;
  options.columnCount = static_cast<int>(names.size());
  return true;
}

bool parseAxes(const std::string& text, Options& options) {
  const std::vector<std::string> names = split(text, ',');
  if (names.size() != 3) return false;
  // Three names with no letter repeated must be x, y and z once each, so no axis of the log is
  // lost or used twice.
  std::array<bool, 3> used{};
  for (size_t i = 0; i < 3; ++i) {
    std::string name = names[i];
    double sign = 1.0;
    // The sign is cut off before the letter is checked. For -y,x,z the sources become 1, 0, 2 and
    // the signs -1, 1, 1, one entry per camera axis.
    if (!name.empty() && (name[0] == '-' || name[0] == '+')) {
      sign = name[0] == '-' ? -1.0 : 1.0;
      name.erase(0, 1);
    }
    if (name.size() != 1 || name[0] < 'x' || name[0] > 'z') return false;
    const int axis = name[0] - 'x';
    if (used[static_cast<size_t>(axis)]) return false;
    used[static_cast<size_t>(axis)] = true;
    // Entries are stored as they are read, so a list that fails later leaves earlier ones changed.
    // parseOptions then returns usageError, and its result is not one to run with.
    options.axisSource[i] = axis;
    options.axisSign[i] = sign;
  }
  return true;
}

bool parseSize(const std::string& text, Options& options) {
  // Split at the first x. In 640x480x2 the second part is 480x2, which parseInt refuses because it
  // wants the whole text to be a number.
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  int w = 0, h = 0;
  if (!parseInt(text.substr(0, x), w) || !parseInt(text.substr(x + 1), h)) return false;
  // NV12 has one chroma pair for each 2 x 2 block, and the raw file is read without padding, so
  // both sides must be even. As the smallest side is 2, a width of 0 can later mean that no size
  // was given.
  if (w < 2 || h < 2 || w > 16384 || h > 16384 || w % 2 != 0 || h % 2 != 0) return false;
  options.nv12Width = w;
  options.nv12Height = h;
  return true;
}

// The tool renders into host rasters (NV12 in its own memory): a mode is taken only
// where the library draws into them. The table says why a mode of the library that
// cannot is refused; a number missing from it is no render mode at all.
const char* renderModeRefusal(int mode) {
  // A null text means the mode is accepted; a text for a listed mode would be the reason to refuse
  // it.
  static const std::map<int, const char*> kRefusals = {
      {0, nullptr},
      {4, nullptr},
      {3, nullptr},
  };
  const auto found = kRefusals.find(mode);
  // Mode 1, for example, is not in the table and gets the general message, which parseOptions
  // appends to the option and its number.
  return found != kRefusals.end() ? found->second : "is not a render mode the tool can use: 0 or 3 (OpenGL ES) or 4 (the CPU)";
}

}  // namespace

// Help that was asked for goes to standard output, so it can be piped; complaints go to standard
// error. fputs prints the text as it stands, where printf would interpret a percent sign.
void printHelp() { std::fputs(kHelp, stdout); }

// The setters built here hold references to fields of o and are gone when the call ends. An option
// given twice is stored twice, so the last one counts. After usageError, o may be partly filled.
ParseOutcome parseOptions(int argc, char** argv, Options& o) {
  using Setter = std::function<bool(const std::string&)>;
  // An empty value is refused, as in --gyro= with nothing behind it. The checks after the loop can
  // therefore read an empty field as an option that was not given.
  auto text = [](std::string& field) { return Setter([&field](const std::string& v) { field = v; return !v.empty(); }); };
  // lowOpen leaves the lower bound itself out: --crop has the bounds 0 and 1 and takes 1 but not
  // 0, while --gyro-offset takes both of its bounds. The field changes only when the value is
  // good.
  auto number = [](double& field, double low, double high, bool lowOpen) {
    return Setter([&field, low, high, lowOpen](const std::string& v) {
      double d = 0.0;
      if (!parseDouble(v, d) || d > high || d < low || (lowOpen && d == low)) return false;
      field = d;
      return true;
    });
  };
  // The field stays without a value until the option is given, so the host can tell an unset value
  // from a 0 and leave the library's default alone.
  auto optionalNumber = [](std::optional<double>& field, double low, double high) {
    return Setter([&field, low, high](const std::string& v) {
      double d = 0.0;
      if (!parseDouble(v, d) || d < low || d > high) return false;
      field = d;
      return true;
    });
  };
  auto integer = [](int& field, int low, int high) {
    return Setter([&field, low, high](const std::string& v) {
      int i = 0;
      if (!parseInt(v, i) || i < low || i > high) return false;
      field = i;
      return true;
    });
  };
  // The map is captured by value, because the one for --rate-unit is a temporary that ends with
  // the table's initialisation. The field's type is open; it only has to take a double.
  auto unit = [](auto& field, std::map<std::string, double> units) {
    return Setter([&field, units](const std::string& v) {
      auto found = units.find(v);
      if (found == units.end()) return false;
      field = found->second;
      return true;
    });
  };
  // Factors to seconds: a time of 250 in ms is multiplied by 1e-3 and gives 0.25. Likewise deg
  // below multiplies by pi / 180, so 90 degrees per second become about 1.5708 rad/s.
  const std::map<std::string, double> timeUnits = {{"s", 1.0}, {"ms", 1e-3}, {"us", 1e-6}, {"ns", 1e-9}};
  constexpr double kPi = 3.14159265358979323846;
  // Each option with what its value must be, for the message when it is not.
  const std::map<std::string, std::pair<Setter, const char*>> valued = {
      {"--frames", {text(o.frameFolder), "a folder"}},
      {"--nv12", {text(o.nv12File), "a file"}},
      {"--size", {[&o](const std::string& v) { return parseSize(v, o); }, "WxH, even, 2 to 16384 each"}},
      {"--timestamps", {text(o.timestampFile), "a file"}},
      {"--gyro", {text(o.gyroFile), "a file"}},
      {"--output", {text(o.outputFolder), "a folder"}},
      {"--output-nv12", {text(o.outputNv12File), "a file"}},
      {"--plot", {text(o.plotFile), "a file"}},
      {"--path-csv", {text(o.pathCsvFile), "a file"}},
      {"--columns", {[&o](const std::string& v) { return parseColumns(v, o); }, "t, x, y, z once each and - for others"}},
      {"--time-unit", {unit(o.secondsPerTimeUnit, timeUnits), "s, ms, us or ns"}},
      {"--timestamp-unit", {unit(o.timestampSecondsPerUnit, timeUnits), "s, ms, us or ns"}},
      {"--rate-unit", {unit(o.radiansPerRateUnit, {{"rad", 1.0}, {"deg", kPi / 180.0}}), "rad or deg"}},
      {"--gyro-offset", {number(o.gyroOffset, -1e6, 1e6, false), "seconds, -1e6 to 1e6"}},
      {"--axes", {[&o](const std::string& v) { return parseAxes(v, o); }, "x, y, z once each, optionally negated"}},
      {"--gyro-interval", {number(o.gyroIntervalMs, 0.0, 1000.0, true), "milliseconds, above 0 up to 1000"}},
      {"--render-mode", {integer(o.renderMode, 0, 1000), "a render mode number"}},
      {"--latency", {integer(o.latency, 0, 120), "0 to 120 frames"}},
      {"--crop", {number(o.cropFactor, 0.0, 1.0, true), "above 0 up to 1"}},
      {"--rolling-shutter", {optionalNumber(o.rollingShutterMs, 0.0, 1000.0), "milliseconds, 0 to 1000"}},
      {"--exposure", {optionalNumber(o.exposureMs, 0.0, 10000.0), "milliseconds, 0 to 10000"}},
      {"--focal", {optionalNumber(o.focalLength, 1.0, 1e6), "pixels, 1 to 1e6"}},
      {"--log-level", {integer(o.libraryLogLevel, 2, 6), "2 to 6"}},
  };
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    // Answered at once: later arguments are not looked at and missing options do not matter. An
    // error in an earlier argument has already ended the call by then.
    if (name == "--help" || name == "-h") return ParseOutcome::help;
    // The one option without a value, so it is handled before the table. Written as --quiet=1 it
    // does not match here and ends up as an unknown option.
    if (name == "--quiet") {
      o.quiet = true;
      continue;
    }
    std::optional<std::string> value;
    const size_t equals = name.find('=');
    // Both --latency=20 and --latency 20 are taken. The first equals sign separates, so
    // --output=a=b names the folder a=b. The value is copied before the name is cut short.
    if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.erase(equals);
    }
    auto found = valued.find(name);
    if (found == valued.end()) {
      usage("unknown option '" + name + "'");
      return ParseOutcome::usageError;
    }
    if (!value) {
      if (i + 1 >= argc) {
        usage(name + " needs a value (" + found->second.second + ")");
        return ParseOutcome::usageError;
      }
      // The next argument is the value whatever it looks like, which lets --gyro-offset -0.5 work.
      // The increment keeps the loop from reading it again as an option.
      value = argv[++i];
    }
    // The description stored beside the setter completes the sentence, as in: --latency: '200' is
    // not 0 to 120 frames.
    if (!found->second.first(*value)) {
      usage(name + ": '" + *value + "' is not " + found->second.second);
      return ParseOutcome::usageError;
    }
  }
  // Checked after the loop, so the default mode passes through the same test as one that was
  // given. The table's range for --render-mode is only a rough limit; this decides.
  if (const char* refusal = renderModeRefusal(o.renderMode)) {
    usage(std::string("--render-mode ") + std::to_string(o.renderMode) + ": " + refusal);
    return ParseOutcome::usageError;
  }
  // The two are equal when both are missing and when both are given, so one comparison covers both
  // mistakes. The output check further down works the same way.
  if (o.frameFolder.empty() == o.nv12File.empty()) {
    usage("give the clip as either --frames DIR or --nv12 FILE --size WxH");
    return ParseOutcome::usageError;
  }
  // The size can come before or after --nv12, so it can only be missed here. A raw file carries no
  // size of its own, and its reader divides by the frame size.
  if (!o.nv12File.empty() && o.nv12Width == 0) {
    usage("--nv12 needs --size WxH");
    return ParseOutcome::usageError;
  }
  if (o.timestampFile.empty() || o.gyroFile.empty()) {
    usage("--timestamps FILE and --gyro FILE are needed");
    return ParseOutcome::usageError;
  }
  if (o.outputFolder.empty() == o.outputNv12File.empty()) {
    usage("give the output as either --output DIR or --output-nv12 FILE");
    return ParseOutcome::usageError;
  }
  return ParseOutcome::run;
}
