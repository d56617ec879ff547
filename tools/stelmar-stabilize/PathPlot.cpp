/*
 * Turns the plain chart values into the library's plot objects and has its SVG writer put them all
 * in one document. Each line is moved into its plot, and the plots into the document, which owns
 * them by the time it writes.
 */
#include "PathPlot.h"

#include <memory>
#include <stdexcept>

#include "debug/SvgPlot.h"

void writePathPlot(const std::string& path, const std::vector<PlotChart>& charts) {
  std::vector<std::unique_ptr<stelmar::Plot>> plots;
  for (const PlotChart& chart : charts) {
    auto plot = std::make_unique<stelmar::Plot>();
    plot->setTitle(chart.title);
    plot->xAxis().setLabel(chart.xLabel);
    plot->yAxis().setLabel(chart.yLabel);
    for (const PlotSeries& series : chart.series) {
      // A series without points, such as a measurement no frame gave, adds no line to its chart.
      if (series.x.empty()) continue;
      const std::vector<float> xs(series.x.begin(), series.x.end());
      const std::vector<float> ys(series.y.begin(), series.y.end());
      // Each cast keeps the low byte of its shift: 0x1f77b4 gives 31, 119, 180.
      const stelmar::ColorRgba colour(static_cast<uint8_t>(series.rgb >> 16), static_cast<uint8_t>(series.rgb >> 8),
                                      static_cast<uint8_t>(series.rgb), 255);
      auto line = std::make_unique<stelmar::LinePlotData>(
          xs, ys, series.label, colour, series.dashed ? stelmar::kLineDashed : stelmar::kLineSolid);
      line->setLineWidth(1.5f);
      plot->addData(std::move(line));
    }
    plots.push_back(std::move(plot));
  }
  stelmar::SvgPlot document(path, 2, std::move(plots));
  document.setSize({1600.0f, 1000.0f});
  // The writer reports a file it cannot write through the library's error path, whose
  // exception carries the message.
  try {
    document.write();
  } catch (const std::exception& error) {
    // Only the message survives, in the exception type the header promises.
    throw std::runtime_error(error.what());
  }
}
