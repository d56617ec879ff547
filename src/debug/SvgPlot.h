#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "draw/Color.h"
#include "geometry/FloatTransform2D.h"
#include "geometry/Point2D.h"

namespace stelmar {

// Element writers of the plot documents. Numbers are written with 2 decimals; colours and
// anchors are inserted as given, texts are escaped so a label cannot break the document.
struct SvgShapes {
  static std::string line(float x1, float y1, float x2, float y2, float width, float opacity, const std::string& colour);
  static std::string dashedLine(float x1, float y1, float x2, float y2, float width, float opacity,
                                const std::string& colour, FloatVector2D dash);
  static std::string ellipse(float cx, float cy, float rx, float ry, float opacity, const std::string& colour);
  static std::string circle(float cx, float cy, float r, float opacity, const std::string& colour);
  static std::string rect(float x, float y, float width, float height, float opacity, const std::string& colour);
  static std::string text(float x, float y, const std::string& text, int32_t fontSize, const std::string& anchor,
                          float opacity, const std::string& colour);
  static std::string text(float x, float y, const std::string& text, int32_t fontSize, float opacity,
                          const std::string& colour);
};

// One data series of a chart.
class PlotData {
 public:
  virtual ~PlotData() = default;

  virtual std::string toSvg(FloatTransform2D transform) const = 0;
  virtual std::string legend(int32_t index, int32_t lineHeight) const = 0;

  const std::string& label() const { return label_; }
  void setLabel(const std::string& label) { label_ = label; }
  float lineWidth() const { return lineWidth_; }
  void setLineWidth(float width) { lineWidth_ = width; }
  float legendOffset() const { return legendOffset_; }
  void setLegendOffset(float offset) { legendOffset_ = offset; }
  ColorRgba colour() const { return colour_; }
  void setColour(ColorRgba colour) { colour_ = colour; }
  const std::string& colourText() const { return colourText_; }
  void setColourText(const std::string& text) { colourText_ = text; }
  float opacity() const { return opacity_; }
  void setOpacity(float opacity) { opacity_ = opacity; }
  const std::vector<FloatPoint2D>& points() const { return points_; }
  void setPoints(std::vector<FloatPoint2D> points) { points_ = std::move(points); }

 protected:
  PlotData() = default;
  PlotData(std::vector<FloatPoint2D> points, const std::string& label, ColorRgba colour)
      : label_(label), colour_(colour), points_(std::move(points)) {}
  // Pairs the i-th x with the i-th y; without x values the x values are 1, 2, 3, ...
  static std::vector<FloatPoint2D> pair(const std::vector<float>& xs, const std::vector<float>& ys);

 private:
  std::string label_;
  float lineWidth_ = 1.0f;
  float legendOffset_ = 5.0f;
  ColorRgba colour_ = ColorRgba::black();
  std::string colourText_;
  float opacity_ = 1.0f;
  std::vector<FloatPoint2D> points_;
};

enum LineStyle : int32_t { kLineSolid = 0, kLineDashed = 1, kLineDotted = 2 };

class LinePlotData : public PlotData {
 public:
  explicit LinePlotData(std::vector<FloatPoint2D> points);
  LinePlotData(std::vector<FloatPoint2D> points, const std::string& label, ColorRgba colour, int32_t style);
  LinePlotData(std::vector<FloatPoint2D> points, ColorRgba colour, int32_t style);
  LinePlotData(const std::vector<float>& xs, const std::vector<float>& ys, const std::string& label, ColorRgba colour,
               int32_t style);

  std::string toSvg(FloatTransform2D transform) const override;
  std::string legend(int32_t index, int32_t lineHeight) const override;

  int32_t lineStyle() const { return lineStyle_; }
  void setLineStyle(int32_t style) { lineStyle_ = style; }

 private:
  int32_t lineStyle_ = kLineSolid;
};

enum PointType : int32_t { kPointCircle = 0, kPointSquare = 1 };

class ScatterPlotData : public PlotData {
 public:
  ScatterPlotData() = default;
  ScatterPlotData(std::vector<FloatPoint2D> points, const std::string& label, ColorRgba colour, float size,
                  int32_t type);
  ScatterPlotData(const std::vector<float>& xs, const std::vector<float>& ys, const std::string& label,
                  ColorRgba colour, float size, int32_t type);
  ScatterPlotData(std::vector<FloatPoint2D> points, ColorRgba colour);

  std::string toSvg(FloatTransform2D transform) const override;
  std::string legend(int32_t index, int32_t lineHeight) const override;

  int32_t pointType() const { return pointType_; }
  void setPointType(int32_t type) { pointType_ = type; }
  float pointSize() const { return pointSize_; }
  void setPointSize(float size) { pointSize_ = size; }

 private:
  int32_t pointType_ = kPointCircle;
  float pointSize_ = 5.0f;
};

enum AxisOrientation : int32_t { kAxisHorizontal = 0, kAxisVertical = 1 };

// Layout of the chart area an axis is drawn around.
struct PlotArea {
  float width = 0.0f;   // inner width of the data area
  float height = 0.0f;  // inner height of the data area
  float marginX = 0.0f;
  float marginY = 0.0f;
  float scaleX = 1.0f;  // data-to-pixel factors of the data transform
  float scaleY = -1.0f;
};

class PlotAxis {
 public:
  PlotAxis(const std::string& label, int32_t orientation) : label_(label), orientation_(orientation) {}

  // The axis's margin in pixels; a font size of 0 takes the chart's.
  float space(int32_t chartFontSize) const;
  // Sets the tick step from the range and writes the axis, its ticks and grid lines.
  std::string toSvg(const PlotArea& area, int32_t chartFontSize);
  // Widens the range outwards to 2 significant digits.
  void roundRange();

  bool visible() const { return visible_; }
  void setVisible(bool visible) { visible_ = visible; }
  const std::string& label() const { return label_; }
  void setLabel(const std::string& label) { label_ = label; }
  float minimum() const { return minimum_; }
  void setMinimum(float minimum) { minimum_ = minimum; }
  float maximum() const { return maximum_; }
  void setMaximum(float maximum) { maximum_ = maximum; }
  float step() const { return step_; }
  void setStep(float step) { step_ = step; }
  int32_t orientation() const { return orientation_; }
  void setOrientation(int32_t orientation) { orientation_ = orientation; }
  int32_t fontSize() const { return fontSize_; }
  void setFontSize(int32_t size) { fontSize_ = size; }
  bool grid() const { return grid_; }
  void setGrid(bool grid) { grid_ = grid; }
  int32_t digits() const { return digits_; }
  void setDigits(int32_t digits) { digits_ = digits; }
  bool autoRound() const { return autoRound_; }
  void setAutoRound(bool autoRound) { autoRound_ = autoRound; }

 private:
  bool visible_ = true;
  std::string label_;
  float minimum_ = 0.0f;
  float maximum_ = 0.0f;
  float step_ = 1.0f;
  int32_t orientation_;
  int32_t fontSize_ = 0;
  bool grid_ = true;
  int32_t digits_ = 3;
  bool autoRound_ = true;
};

// One chart: data series against an x and a y axis, with a title and a legend.
class Plot {
 public:
  Plot();
  Plot(std::vector<std::unique_ptr<PlotData>> data, const std::string& title, const std::string& xLabel,
       const std::string& yLabel);
  Plot(std::unique_ptr<PlotData> data, const std::string& title, const std::string& xLabel, const std::string& yLabel);

  void addData(std::unique_ptr<PlotData> data);
  std::string toSvg(float width, float height, int32_t fontSize);

  int32_t colourIndex() const { return colourIndex_; }
  void setColourIndex(int32_t index) { colourIndex_ = index; }
  bool keepAspect() const { return keepAspect_; }
  void setKeepAspect(bool keep) { keepAspect_ = keep; }
  const std::vector<std::unique_ptr<PlotData>>& data() const { return data_; }
  void setData(std::vector<std::unique_ptr<PlotData>> data);
  const std::string& title() const { return title_; }
  void setTitle(const std::string& title) { title_ = title; }
  int32_t fontSize() const { return fontSize_; }
  void setFontSize(int32_t size) { fontSize_ = size; }
  PlotAxis& xAxis() { return xAxis_; }
  PlotAxis& yAxis() { return yAxis_; }
  const std::vector<std::string>& palette() const { return palette_; }

 private:
  void updateRanges();

  int32_t colourIndex_ = 0;
  bool keepAspect_ = false;
  std::vector<std::unique_ptr<PlotData>> data_;
  std::string title_;
  int32_t fontSize_ = 0;
  PlotAxis xAxis_;
  PlotAxis yAxis_;
  std::vector<std::string> palette_;
};

// A document of charts laid out in a grid, written as SVG 1.1 text.
class SvgPlot {
 public:
  // The draggable-legend script: its namespace and the address the document loads it from
  // (next to the document).
  static constexpr const char* kDraggableNamespace = "urn:stelmar:svg-draggable";
  static constexpr const char* kDraggableScript = "draggable.js";

  explicit SvgPlot(const std::string& path);
  SvgPlot(const std::string& path, std::vector<std::unique_ptr<Plot>> plots);
  SvgPlot(const std::string& path, int32_t columns, std::vector<std::unique_ptr<Plot>> plots);

  void addPlot(std::unique_ptr<Plot> plot) { plots_.push_back(std::move(plot)); }
  std::string toSvg();
  // Replaces the file's content with the document; raises (Debug::error) when the file
  // cannot be created or written.
  void write();

  int32_t columns() const { return columns_; }
  void setColumns(int32_t columns) { columns_ = columns; }
  const std::string& file() const { return file_; }
  void setFile(const std::string& path) { file_ = path; }
  const std::vector<std::unique_ptr<Plot>>& plots() const { return plots_; }
  void setPlots(std::vector<std::unique_ptr<Plot>> plots) { plots_ = std::move(plots); }
  FloatVector2D size() const { return size_; }
  void setSize(FloatVector2D size) { size_ = size; }
  int32_t fontSize() const { return fontSize_; }
  void setFontSize(int32_t size) { fontSize_ = size; }

 private:
  int32_t columns_ = 0;
  std::string file_;
  std::vector<std::unique_ptr<Plot>> plots_;
  FloatVector2D size_{1920.0f, 1080.0f};
  int32_t fontSize_ = 14;
};

}  // namespace stelmar
