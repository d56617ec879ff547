#pragma once

#include <array>
#include <optional>
#include <string>

// What the command line asks for, checked: every number is finite and in its range,
// every mapping names each axis once.
struct Options {
  // The clip: a folder of PNG/JPEG frames, or a raw NV12 file with its size.
  std::string frameFolder;
  std::string nv12File;
  int nv12Width = 0;
  int nv12Height = 0;
  std::string timestampFile;
  std::string gyroFile;

  // Where the stabilized frames go: PNG files into a folder, or one raw NV12 file.
  std::string outputFolder;
  std::string outputNv12File;
  std::string plotFile;
  std::string pathCsvFile;

  // The gyro log's layout: the column of the time and of each rate (x, y, z).
  std::array<int, 4> columns{0, 1, 2, 3};
  int columnCount = 4;
  double secondsPerTimeUnit = 1.0;  // of the gyro log, and of the timestamp file unless set apart
  std::optional<double> timestampSecondsPerUnit;
  double radiansPerRateUnit = 1.0;
  double gyroOffset = 0.0;  // seconds added to the gyro times to reach the frame clock
  // Camera axis i reads the log's axis axisSource[i] times axisSign[i].
  std::array<int, 3> axisSource{0, 1, 2};
  std::array<double, 3> axisSign{1.0, 1.0, 1.0};

  double timestampSeconds() const { return timestampSecondsPerUnit.value_or(secondsPerTimeUnit); }

  int renderMode = 4;
  int latency = 30;
  double cropFactor = 0.8;
  // Unset values keep the library's input defaults.
  std::optional<double> rollingShutterMs;
  std::optional<double> exposureMs;
  std::optional<double> focalLength;
  double gyroIntervalMs = 5.0;

  bool quiet = false;
  int libraryLogLevel = 4;
};

enum class ParseOutcome { run, help, usageError };

// Fills the options from argv; on a usage error writes the reason to stderr.
ParseOutcome parseOptions(int argc, char** argv, Options& options);
void printHelp();
