#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The --plot document in plain values, so that only PathPlot.cpp sees the library's
// internal plot writer.
struct PlotSeries {
  std::string label;
  std::vector<double> x;
  std::vector<double> y;
  uint32_t rgb = 0;     // 0xRRGGBB
  bool dashed = false;
};

struct PlotChart {
  std::string title;
  std::string xLabel;
  std::string yLabel;
  std::vector<PlotSeries> series;
};

// Writes the charts into one SVG document, two to a row; throws std::runtime_error with
// the reason when the file cannot be written.
void writePathPlot(const std::string& path, const std::vector<PlotChart>& charts);
