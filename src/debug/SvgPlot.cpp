/*
 * Renders line and scatter charts as SVG text. SvgPlot lays its plots out in a grid of cells; each
 * Plot rounds its ranges, derives margins and scales, then lets its axes and series write
 * themselves through the SvgShapes helpers. Points stay in data units until the Plot's transform
 * maps them into the plot area. Rendering also changes the plot: it stores rounded ranges, the
 * font size, tick steps and the colour text and opacity that a series uses in its own toSvg and
 * legend, so those two run after the Plot has set them.
 */
#include "debug/SvgPlot.h"

#include <algorithm>
#include <cmath>

#include "base/Format.h"
#include "base/TextFile.h"

namespace stelmar {

namespace {

// Two decimals limit coordinates, widths and opacities alike to hundredths: 0.004 is written as
// 0.00.
std::string num(float v) { return format("%.2f", static_cast<double>(v)); }

// Covers both quote characters because the result also goes into quoted attributes. Working
// character by character keeps the ampersand of an inserted entity from being escaped again.
std::string escapeXml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\'': out += "&apos;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Exponent k of 10^k <= |v| < 10^(k+1); 0 for 0 and non-finite values.
int32_t decimalExponent(double v) {
  v = std::fabs(v);
  if (v == 0.0 || !std::isfinite(v)) return 0;
  // Floor instead of truncation keeps values below 1 right: log10 of 0.05 is about -1.3 and gives
  // -2, where a plain cast would give -1.
  int32_t k = static_cast<int32_t>(std::floor(std::log10(v)));
  // log10 may land one off next to powers of 10.
  if (std::pow(10.0, k) > v) --k;
  if (std::pow(10.0, k + 1) <= v) ++k;
  return k;
}

// Keeps two significant digits. For 1234 the exponent is 3 and the factor 0.01, so 12.34 becomes
// 13 upwards (1300) or 12 downwards (1200). Ceil and floor follow the sign, so -1234 rounded down
// is -1300 and a range can only widen. Zero and non-finite values pass through, having no digits
// to round.
float roundAtTwoDigits(float value, bool up) {
  if (value == 0.0f || !std::isfinite(value)) return value;
  const double factor = std::pow(10.0, 1 - decimalExponent(value));
  const double scaled = static_cast<double>(value) * factor;
  return static_cast<float>((up ? std::ceil(scaled) : std::floor(scaled)) / factor);
}

// The tolerance of 0.001 hides small computing errors: 2.0004 prints as 2, while 2.5 prints as
// 2.50.
std::string tickValueText(double value) {
  const double whole = std::round(value);
  if (std::fabs(value - whole) <= 0.001) return format("%lld", static_cast<long long>(whole));
  return format("%.2f", value);
}

// Plot::toSvg wraps its index with a literal 10, so the length of this table and that number must
// change together.
const char* const kPalette[] = {"crimson",    "black",   "darkmagenta", "seagreen",    "dodgerblue",
                                "darkorange", "hotpink", "lightgreen",  "yellowgreen", "red"};

}  // namespace

std::string SvgShapes::line(float x1, float y1, float x2, float y2, float width, float opacity,
                            const std::string& colour) {
  return "<line x1='" + num(x1) + "' y1='" + num(y1) + "' x2='" + num(x2) + "' y2='" + num(y2) + "' stroke-width='" +
         num(width) + "' stroke='" + colour + "' stroke-opacity='" + num(opacity) + "'/>\n";
}

// The dash vector holds the length of a stroke in x and of the gap after it in y.
std::string SvgShapes::dashedLine(float x1, float y1, float x2, float y2, float width, float opacity,
                                  const std::string& colour, FloatVector2D dash) {
  return "<line x1='" + num(x1) + "' y1='" + num(y1) + "' x2='" + num(x2) + "' y2='" + num(y2) + "' stroke-width='" +
         num(width) + "' stroke='" + colour + "' stroke-opacity='" + num(opacity) + "' stroke-dasharray='" +
         num(dash.x) + ", " + num(dash.y) + "'/>\n";
}

std::string SvgShapes::ellipse(float cx, float cy, float rx, float ry, float opacity, const std::string& colour) {
  return "<ellipse cx='" + num(cx) + "' cy='" + num(cy) + "' rx='" + num(rx) + "' ry='" + num(ry) + "' fill='" +
         colour + "' fill-opacity='" + num(opacity) + "'/>\n";
}

std::string SvgShapes::circle(float cx, float cy, float r, float opacity, const std::string& colour) {
  return ellipse(cx, cy, r, r, opacity, colour);
}

std::string SvgShapes::rect(float x, float y, float width, float height, float opacity, const std::string& colour) {
  return "<rect x='" + num(x) + "' y='" + num(y) + "' width='" + num(width) + "' height='" + num(height) +
         "' fill='" + colour + "' fill-opacity='" + num(opacity) + "'/>\n";
}

// The escaped text serves as both the element's id and its content. SVG clamps fill-opacity to the
// range 0 to 1, so the 255 that the chart code passes draws fully opaque.
std::string SvgShapes::text(float x, float y, const std::string& text, int32_t fontSize, const std::string& anchor,
                            float opacity, const std::string& colour) {
  const std::string escaped = escapeXml(text);
  return "<text id='" + escaped + "' x='" + num(x) + "' y='" + num(y) + "' font-size='" + format("%d", fontSize) +
         "px' text-anchor='" + anchor + "' fill='" + colour + "' fill-opacity='" + num(opacity) + "'>" + escaped +
         "</text>\n";
}

std::string SvgShapes::text(float x, float y, const std::string& text, int32_t fontSize, float opacity,
                            const std::string& colour) {
  return SvgShapes::text(x, y, text, fontSize, "start", opacity, colour);
}

// ---- series ----

std::vector<FloatPoint2D> PlotData::pair(const std::vector<float>& xs, const std::vector<float>& ys) {
  // The y list decides the length and surplus x values are dropped. With xs {10} and ys {5, 6, 7}
  // the points are (10, 5), (2, 6) and (3, 7).
  std::vector<FloatPoint2D> points;
  points.reserve(ys.size());
  for (size_t i = 0; i < ys.size(); ++i) {
    // A shorter x list would be read past its end; the missing x values count on from 1.
    const float x = i < xs.size() ? xs[i] : static_cast<float>(i + 1);
    points.push_back({x, ys[i]});
  }
  return points;
}

// Black doubles as the mark for no chosen colour: Plot::toSvg replaces it with the next palette
// entry.
LinePlotData::LinePlotData(std::vector<FloatPoint2D> points) : PlotData(std::move(points), "", ColorRgba::black()) {}

LinePlotData::LinePlotData(std::vector<FloatPoint2D> points, const std::string& label, ColorRgba colour,
                           int32_t style)
    : PlotData(std::move(points), label, colour), lineStyle_(style) {}

LinePlotData::LinePlotData(std::vector<FloatPoint2D> points, ColorRgba colour, int32_t style)
    : PlotData(std::move(points), "", colour), lineStyle_(style) {}

LinePlotData::LinePlotData(const std::vector<float>& xs, const std::vector<float>& ys, const std::string& label,
                           ColorRgba colour, int32_t style)
    : PlotData(pair(xs, ys), label, colour), lineStyle_(style) {}

std::string LinePlotData::toSvg(FloatTransform2D transform) const {
  // An empty series must stop here, since a path whose move command has no coordinates is
  // malformed.
  if (points().empty()) return "";
  const float w = lineWidth();
  std::string out = "<path stroke='" + colourText() + "' stroke-opacity='" + num(opacity()) +
                    "' fill='none' stroke-width='" + num(w) + "' d='M ";
  for (size_t i = 0; i < points().size(); ++i) {
    const FloatPoint2D p = FloatTransform2D::transform(transform, points()[i]);
    out += num(p.x) + " " + num(p.y) + " ";
    // One L is enough, because further coordinate pairs repeat the command. Points (0, 0) and (10,
    // 5) under an identity transform give M 0.00 0.00 L 10.00 5.00.
    if (i == 0) out += "L ";
  }
  out += "' ";
  // The pattern grows with the line width: at width 2 a dashed line alternates 10 on and 10 off, a
  // dotted one 2 and 2. Any other style stays solid.
  if (lineStyle_ == kLineDashed) out += "stroke-dasharray='" + num(5 * w) + "," + num(5 * w) + "'";
  if (lineStyle_ == kLineDotted) out += "stroke-dasharray='" + num(w) + "," + num(w) + "'";
  out += "/>\n";
  return out;
}

std::string LinePlotData::legend(int32_t index, int32_t lineHeight) const {
  const float x = legendOffset();
  // Rows count from 1, and this is the middle of the row. The halving is integer division: row 1
  // at line height 15 lies 15 - 7 = 8 below the offset.
  const float y = legendOffset() + static_cast<float>(index * lineHeight - lineHeight / 2);
  const float x2 = x + static_cast<float>(lineHeight);
  const float w = lineWidth();
  std::string out;
  if (lineStyle_ == kLineDashed) {
    out = SvgShapes::dashedLine(x, y, x2, y, w, opacity(), colourText(), {5 * w, 5 * w});
  } else if (lineStyle_ == kLineDotted) {
    out = SvgShapes::dashedLine(x, y, x2, y, w, opacity(), colourText(), {w, w});
  } else {
    out = SvgShapes::line(x, y, x2, y, w, opacity(), colourText());
  }
  // The text's y is its baseline, so it is lowered by a third of the line height to look centred
  // on the sample line.
  out += SvgShapes::text(x2, y + static_cast<float>(lineHeight / 3), label(), lineHeight, 255.0f, "black");
  return out;
}

ScatterPlotData::ScatterPlotData(std::vector<FloatPoint2D> points, const std::string& label, ColorRgba colour,
                                 float size, int32_t type)
    : PlotData(std::move(points), label, colour), pointType_(type), pointSize_(size) {}

ScatterPlotData::ScatterPlotData(const std::vector<float>& xs, const std::vector<float>& ys, const std::string& label,
                                 ColorRgba colour, float size, int32_t type)
    : PlotData(pair(xs, ys), label, colour), pointType_(type), pointSize_(size) {}

ScatterPlotData::ScatterPlotData(std::vector<FloatPoint2D> points, ColorRgba colour)
    : PlotData(std::move(points), "", colour) {}

std::string ScatterPlotData::toSvg(FloatTransform2D transform) const {
  std::string out;
  // Size is a multiple of the line width. Size 4 at width 2 gives a circle of radius 4 or a square
  // of side 8, both centred on the point; an unknown type draws nothing.
  const float half = pointSize_ * 0.5f * lineWidth();
  for (const FloatPoint2D& point : points()) {
    const FloatPoint2D p = FloatTransform2D::transform(transform, point);
    if (pointType_ == kPointCircle) {
      out += SvgShapes::circle(p.x, p.y, half, opacity(), colourText());
    } else if (pointType_ == kPointSquare) {
      const float side = pointSize_ * lineWidth();
      out += SvgShapes::rect(p.x - half, p.y - half, side, side, opacity(), colourText());
    }
  }
  return out;
}

std::string ScatterPlotData::legend(int32_t index, int32_t lineHeight) const {
  const float lh = static_cast<float>(lineHeight);
  const float x = legendOffset();
  // Computed in float, unlike the line legend: row 1 at line height 15 is centred 7.5 below the
  // offset.
  const float y = legendOffset() + static_cast<float>(index) * lh - lh * 0.5f;
  std::string out;
  if (pointType_ == kPointSquare) {
    out = SvgShapes::rect(x, y - lh / 2, 0.8f * lh, 0.8f * lh, opacity(), colourText());
  } else if (pointType_ == kPointCircle) {
    out = SvgShapes::circle(x + lh / 2, y, 0.4f * lh, opacity(), colourText());
  }
  out += SvgShapes::text(x + lh, y + lh / 2, label(), lineHeight, 255.0f, "black");
  return out;
}

// ---- axes ----

float PlotAxis::space(int32_t chartFontSize) const {
  // A font size of 0 means the chart's. The vertical axis needs room for its tick texts, which are
  // set 4 smaller than the font, and allows digits_ plus two characters; the horizontal one needs
  // a fixed 2.5 lines. With font 16 and digits_ 3 that makes 60 and 40.
  const float fs = static_cast<float>(fontSize_ == 0 ? chartFontSize : fontSize_);
  if (orientation_ == kAxisVertical) return (fs - 4.0f) * static_cast<float>(digits_ + 2);
  return fs * 2.5f;
}

// Rounds outwards, so no data point leaves the range: 123 to 1234 becomes 120 to 1300.
void PlotAxis::roundRange() {
  minimum_ = roundAtTwoDigits(minimum_, false);
  maximum_ = roundAtTwoDigits(maximum_, true);
}

// Chooses the tick step and the common power of ten, builds the tick group, then places it with
// the axis label. An invisible axis returns early and leaves its stored step as it was.
std::string PlotAxis::toSvg(const PlotArea& area, int32_t chartFontSize) {
  if (!visible_) return "";
  const int32_t fsi = fontSize_ == 0 ? chartFontSize : fontSize_;
  const float fs = static_cast<float>(fsi);
  const float small = fs - 4.0f;
  const double minimum = minimum_;
  const double maximum = maximum_;
  const double range = maximum - minimum;

  // A zero, negative or non-finite range has no decimal exponent to derive a step from.
  const bool usableRange = range > 0.0 && std::isfinite(range);
  int32_t rangeExponent = 0;
  // The ticks count in the double step: the float one would push the last tick past
  // the maximum (5 x 0.1f > 0.5).
  double step = 1.0;
  if (usableRange) {
    rangeExponent = decimalExponent(range);
    const double m = range / std::pow(10.0, rangeExponent);
    const double unit = std::pow(10.0, rangeExponent);
    // m is the range's leading part, from 1 to below 10. Range 100 has m 1 and step 10, range 250
    // has m 2.5 and step 50, range 500 has m 5 and step 100, which keeps the number of intervals
    // between about 2 and 11.
    step = m < 1.1 ? unit / 10.0 : m < 4.0 ? unit / 2.0 : unit;
  }
  step_ = static_cast<float>(step);
  // Large or small values are divided by a power of ten that is printed once beside the axis. With
  // digits_ 3, a range of 50000 has exponent 4, so scaleExponent is 2 and the tick at 50000 reads
  // 500. A range of 50 gives -1, inside the limits, and prints its values unscaled.
  const int32_t scaleExponent = usableRange ? rangeExponent + 1 - digits_ : 0;
  const double scale = std::pow(10.0, scaleExponent);
  const bool scaled = scaleExponent >= digits_ - 1 || scaleExponent <= -digits_;

  // The lower left corner of the plot area; SVG's y grows downwards, so moving up the chart means
  // subtracting.
  const FloatPoint2D origin{area.marginX, area.marginY + area.height};
  double first = minimum;
  if (std::isfinite(minimum)) {
    double rest = std::fmod(minimum, step);
    // fmod takes the sign of minimum, and a negative rest would round towards zero. For -7 with
    // step 5 the rest -2 becomes 3 and the first multiple is -10.
    if (rest < 0.0) rest += step;
    first = minimum - rest;
    // A small positive minimum starts at the next multiple instead: 3 with step 5 begins at 5, not
    // 0.
    if (rest != 0.0 && ((0.0 < minimum && minimum < step) || (step < minimum && minimum < 1.0))) first += step;
  }

  const bool horizontal = orientation_ == kAxisHorizontal;
  // The mark points into the plot area. At the far end of the grid line the same vector is
  // subtracted, so that mark points inwards as well.
  const FloatVector2D tickMark = horizontal ? FloatVector2D{0.0f, -5.0f} : FloatVector2D{5.0f, 0.0f};
  const FloatVector2D gridEnd = horizontal ? FloatVector2D{0.0f, -area.height} : FloatVector2D{area.width, 0.0f};
  const FloatVector2D textOffset =
      horizontal ? FloatVector2D{0.0f, small + 3.0f} : FloatVector2D{small * -0.6f, small / 3.0f};
  const char* anchor = horizontal ? "middle" : "end";

  std::string ticks;
  if (usableRange && std::isfinite(first)) {
    for (int64_t n = 0;; ++n) {
      // Counting from the first tick keeps the values free of accumulated rounding.
      const double value = first + static_cast<double>(n) * step;
      // The margin of a millionth of a step keeps a tick that belongs on the maximum when rounding
      // puts it just above.
      if (value > maximum + step * 1e-6) break;
      const float offset = static_cast<float>(value - minimum);
      // scaleY is negative because the data transform flips y; here the flip is the subtraction,
      // so only its size is used.
      const FloatPoint2D p = horizontal ? FloatPoint2D{origin.x + offset * area.scaleX, origin.y}
                                        : FloatPoint2D{origin.x, origin.y - offset * std::fabs(area.scaleY)};
      const std::string valueText = tickValueText(scaled ? value / scale : value);
      ticks += "<g desc='" + valueText + "'>\n";
      const FloatPoint2D end{p.x + gridEnd.x, p.y + gridEnd.y};
      if (grid_) ticks += SvgShapes::dashedLine(p.x, p.y, end.x, end.y, 1.0f, 1.0f, "grey", {5.0f, 5.0f});
      ticks += SvgShapes::line(p.x, p.y, p.x + tickMark.x, p.y + tickMark.y, 1.0f, 1.0f, "black");
      ticks += SvgShapes::line(end.x, end.y, end.x - tickMark.x, end.y - tickMark.y, 1.0f, 1.0f, "black");
      ticks += SvgShapes::text(p.x + textOffset.x, p.y + textOffset.y, valueText, fsi - 4, anchor, 255.0f, "black");
      ticks += "</g>\n";
    }
  }
  const std::string scaleText = format("1.00E%d", scaleExponent);

  std::string out;
  if (horizontal) {
    out += "<g desc='X-axis data'>\n";
    out += SvgShapes::text(origin.x + area.width / 2, origin.y + small + 3.0f + fs, label_, fsi, "middle", 255.0f,
                           "black");
    if (scaled) {
      out += SvgShapes::text(origin.x + area.marginX / 2 + area.width, origin.y + small + 3.0f, scaleText, fsi,
                             "middle", 255.0f, "black");
    }
    out += ticks;
    out += "</g>\n";
  } else {
    // The label must clear the tick texts, so its distance follows the digits of the largest
    // printed value. For 500 the magnitude is about 2.7, and with small at 12 the label sits 5.7 x
    // 0.6 x 12, about 41, left of the axis.
    const double largest = std::max(maximum, std::fabs(minimum)) / scale;
    // The magnitude of an all-zero axis would be -infinity; it places the label as 1 does.
    const double magnitude = largest > 0.0 && std::isfinite(largest) ? std::log10(largest) : 0.0;
    const float cx = origin.x + static_cast<float>(magnitude + 3.0) * -0.6f * small;
    const float cy = origin.y - area.height / 2;
    out += "<g desc='Y-axis data'>\n";
    // Turning about the label's own anchor keeps it centred at half the height and makes it read
    // upwards.
    out += "<g desc='rotated Y-axis' transform='rotate(-90," + num(cx) + "," + num(cy) + ")'>\n";
    out += SvgShapes::text(cx, cy, label_, fsi, "middle", 255.0f, "black");
    out += "</g>\n";
    if (scaled) {
      out += SvgShapes::text(origin.x + small * -0.6f, origin.y - area.marginY / 2 - area.height + fs / 3, scaleText,
                             fsi, "end", 255.0f, "black");
    }
    out += ticks;
    out += "</g>\n";
  }
  return out;
}

// ---- charts ----

Plot::Plot() : xAxis_("", kAxisHorizontal), yAxis_("", kAxisVertical) {}

Plot::Plot(std::vector<std::unique_ptr<PlotData>> data, const std::string& title, const std::string& xLabel,
           const std::string& yLabel)
    : data_(std::move(data)), title_(title), xAxis_(xLabel, kAxisHorizontal), yAxis_(yLabel, kAxisVertical) {
  updateRanges();
}

Plot::Plot(std::unique_ptr<PlotData> data, const std::string& title, const std::string& xLabel,
           const std::string& yLabel)
    : title_(title), xAxis_(xLabel, kAxisHorizontal), yAxis_(yLabel, kAxisVertical) {
  data_.push_back(std::move(data));
  updateRanges();
}

// The series must not be null, as updateRanges reads its points at once.
void Plot::addData(std::unique_ptr<PlotData> data) {
  data_.push_back(std::move(data));
  updateRanges();
}

void Plot::setData(std::vector<std::unique_ptr<PlotData>> data) {
  data_ = std::move(data);
  updateRanges();
}

// Overwrites both axis ranges, so a range set by hand has to be set after the last change of data.
// Without series the old ranges stay.
void Plot::updateRanges() {
  if (data_.empty()) return;
  float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
  for (const auto& series : data_) {
    // An empty series counts as a single point at the origin, which keeps the infinities out of
    // the axes but also pulls 0 into the range: beside points from 5 to 9 the axis runs from 0 to
    // 9.
    const std::vector<FloatPoint2D> none{FloatPoint2D{0.0f, 0.0f}};
    for (const FloatPoint2D& p : series->points().empty() ? none : series->points()) {
      // The accumulated value comes first on purpose: a NaN coordinate fails the comparison and
      // leaves it unchanged.
      minX = std::min(minX, p.x);
      minY = std::min(minY, p.y);
      maxX = std::max(maxX, p.x);
      maxY = std::max(maxY, p.y);
    }
  }
  xAxis_.setMinimum(minX);
  xAxis_.setMaximum(maxX);
  yAxis_.setMinimum(minY);
  yAxis_.setMaximum(maxY);
}

std::string Plot::toSvg(float width, float height, int32_t fontSize) {
  // The first rendering fixes the size for later ones; a size the chart already has wins over the
  // caller's.
  if (fontSize_ == 0) fontSize_ = fontSize;
  const int32_t fsi = fontSize_;
  const float fs = static_cast<float>(fsi);

  palette_.assign(std::begin(kPalette), std::end(kPalette));
  const ColorRgba black = ColorRgba::black();
  for (auto& series : data_) {
    const ColorRgba c = series->colour();
    // Alpha takes part in the test, so black with another alpha counts as a chosen colour and is
    // kept.
    if (c.r != black.r || c.g != black.g || c.b != black.b || c.a != black.a) {
      series->setColourText(format("rgb(%d,%d,%d)", c.r, c.g, c.b));
      series->setOpacity(static_cast<float>(c.a) / 255.0f);
    } else {
      // The index moves on only for uncoloured series, so coloured ones use up no palette entry.
      // After red at index 9 it wraps to crimson.
      series->setColourText(palette_[static_cast<size_t>(colourIndex_ % 10)]);
      series->setOpacity(1.0f);
      ++colourIndex_;
    }
  }

  // Rounding changes the stored ranges and has to precede the copies below, which take the rounded
  // values.
  if (xAxis_.autoRound()) xAxis_.roundRange();
  if (yAxis_.autoRound()) yAxis_.roundRange();
  // The aspect stretch works on copies: stretching the stored ranges would widen them
  // again at every rendering of the same chart.
  PlotAxis xAxis = xAxis_;
  PlotAxis yAxis = yAxis_;
  const float aspect = width / height;
  if (keepAspect_ && aspect != 1.0f) {
    // In a cell of 800 x 400 the aspect is 2, and an x range of 0 to 10 becomes 0 to 20.
    PlotAxis& stretched = aspect > 1.0f ? xAxis : yAxis;
    stretched.setMinimum(stretched.minimum() * aspect);
    stretched.setMaximum(stretched.maximum() * aspect);
  }

  PlotArea area;
  // The margins cross over: the y axis texts take horizontal room and the x axis texts vertical
  // room. Each margin is applied on both sides.
  area.marginX = yAxis.space(fsi);
  area.marginY = xAxis.space(fsi);
  area.width = width - 2 * area.marginX;
  area.height = height - 2 * area.marginY;
  const float rangeX = xAxis.maximum() - xAxis.minimum();
  const float rangeY = yAxis.maximum() - yAxis.minimum();
  // A single point or a constant series has no extent to divide by; the fixed scale then puts it
  // at the lower or left edge.
  area.scaleX = rangeX == 0.0f ? 1.0f : area.width / rangeX;
  area.scaleY = rangeY == 0.0f ? -1.0f : -area.height / rangeY;
  // Maps data to the plot area's own coordinates with y flipped. For y from 0 to 50 and a height
  // of 200, scaleY is -4, so 50 lands at 0, the top, and 0 at 200, the bottom.
  const FloatTransform2D transform =
      FloatTransform2D::createAffine(area.scaleX, 0.0f, 0.0f, area.scaleY, -xAxis.minimum() * area.scaleX,
                                     -yAxis.minimum() * area.scaleY + area.height);

  std::string out = SvgShapes::text(width / 2, area.marginY / 2 + fs / 3, title_, fsi + 2, "middle", 255.0f, "black");
  out += xAxis.toSvg(area, fsi);
  out += yAxis.toSvg(area, fsi);
  // The steps were computed on the copies, so they are carried back to the stored axes.
  xAxis_.setStep(xAxis.step());
  yAxis_.setStep(yAxis.step());
  out += "<rect desc='Plot-border' x='" + num(area.marginX) + "' y='" + num(area.marginY) + "' width='" +
         num(area.width) + "' height='" + num(area.height) + "' stroke='black' fill='none'/>\n";
  // The nested svg element starts its own coordinates at the margins, which is why the transform
  // contains none, and by default it clips what falls outside.
  out += "<svg desc='Data' x='" + num(area.marginX) + "' y='" + num(area.marginY) + "' width='" + num(area.width) +
         "' height='" + num(area.height) + "'>\n";
  for (const auto& series : data_) out += series->toSvg(transform);
  out += "</svg>\n";

  out += "<svg desc='Legends' x='" + num((width - area.width) / 2) + "' y='" + num((height - area.height) / 2) +
         "' width='" + num(area.width) + "' height='" + num(area.height) +
         "' xmlns:xlink='http://www.w3.org/1999/xlink' xmlns:drag='" + SvgPlot::kDraggableNamespace +
         "' onload='initializeDraggableElements();' onmouseup='mouseUp(evt)' onmousemove='mouseMove(evt)'>\n";
  out += std::string("<script id='draggableLibrary' xlink:href='") + SvgPlot::kDraggableScript + "'/>\n";
  out += "<g id='Legend' drag:enable='true'>\n";
  int32_t n = 0;
  for (const auto& series : data_) {
    // A series without a label takes no row, so the legend has no gaps. The increment comes first
    // because legend() counts rows from 1.
    if (series->label().empty()) continue;
    out += series->legend(++n, fsi);
  }
  out += "</g>\n</svg>\n";
  return out;
}

// ---- documents ----

SvgPlot::SvgPlot(const std::string& path) : file_(path) {}

SvgPlot::SvgPlot(const std::string& path, std::vector<std::unique_ptr<Plot>> plots)
    : file_(path), plots_(std::move(plots)) {}

SvgPlot::SvgPlot(const std::string& path, int32_t columns, std::vector<std::unique_ptr<Plot>> plots)
    : columns_(columns), file_(path), plots_(std::move(plots)) {}

std::string SvgPlot::toSvg() {
  std::string out = "<?xml version='1.0' standalone='no'?>\n";
  out += "<!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.1//EN' 'http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd'>\n";
  out += "<svg xmlns:svg='http://www.w3.org/2000/svg' xmlns='http://www.w3.org/2000/svg' version='1.1' width='" +
         num(size_.x) + "' height='" + num(size_.y) + "'>\n";
  out += "<rect desc='background' width='100%' height='100%' fill='white'/>\n";
  const int32_t count = static_cast<int32_t>(plots_.size());
  if (count > 0) {
    // A negative column count would divide the cells by zero or less; it chooses as 0 does.
    int32_t c = columns_ > 0 ? columns_ : count == 1 ? 1 : count < 5 ? 2 : 3;
    // Rounds up so that a partly filled last row counts: 7 plots in 3 columns need 9 / 3 = 3 rows.
    const int32_t r = (count + c - 1) / c;
    const float cellW = size_.x / static_cast<float>(c);
    const float cellH = size_.y / static_cast<float>(r);
    for (int32_t i = 0; i < count; ++i) {
      // Cells fill row by row: with 3 columns, plot index 4 goes to column 1 of row 1, both
      // counted from 0.
      const float x = cellW * static_cast<float>(i % c);
      const float y = cellH * static_cast<float>(i / c);
      out += format("<svg desc='Plot %d' x='", i + 1) + num(x) + "' y='" + num(y) + "' width='" + num(cellW) +
             "' height='" + num(cellH) + "'>\n";
      out += plots_[static_cast<size_t>(i)]->toSvg(cellW, cellH, fontSize_);
      out += "</svg>\n";
    }
  }
  out += "</svg>\n";
  return out;
}

void SvgPlot::write() {
  // The whole document is rendered before the writer is created, so an exception while rendering
  // leaves no partly written text.
  const std::string text = toSvg();
  TextFileWriter writer(file_);
  writer.write(text);
  writer.close();
}

}  // namespace stelmar
