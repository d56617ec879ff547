/*
 * Compares the SVG text produced by the plotting classes with exact strings, working up from
 * single shapes through series and axes to whole documents. Coordinates pass from data values
 * through the axis ranges into the pixels of a plot's data area, and from there into a cell of the
 * document's grid. Rendering is not free of side effects: it rounds the stored axis ranges and
 * hands out palette colours, so the order of rendering and checking matters in several tests.
 * Files are written only into temporary directories.
 */
#include "debug/SvgPlot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/TextFile.h"
#include "Raises.h"
#include "TempDir.h"

namespace stelmar {
namespace {

// Prefix of each written document, kept apart so that the expected texts below start at the svg
// element.
const std::string kHead =
    "<?xml version='1.0' standalone='no'?>\n"
    "<!DOCTYPE svg PUBLIC '-//W3C//DTD SVG 1.1//EN' 'http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd'>\n";

// Binary mode keeps the line ends as they are in the file. A file that cannot be opened gives an
// empty string, which then fails the comparison.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The search resumes one character after each match, so overlapping matches would count as well.
size_t countOf(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(SvgShapesTest, ElementTexts) {
  EXPECT_EQ(SvgShapes::line(1, 2.5f, 3, 4, 1, 0.5f, "red"),
            "<line x1='1.00' y1='2.50' x2='3.00' y2='4.00' stroke-width='1.00' stroke='red' stroke-opacity='0.50'/>\n");
  EXPECT_EQ(SvgShapes::dashedLine(0, 0, 1, 1, 2, 1, "grey", {5, 5}),
            "<line x1='0.00' y1='0.00' x2='1.00' y2='1.00' stroke-width='2.00' stroke='grey' stroke-opacity='1.00'"
            " stroke-dasharray='5.00, 5.00'/>\n");
  EXPECT_EQ(SvgShapes::ellipse(1, 2, 3, 4, 1, "blue"),
            "<ellipse cx='1.00' cy='2.00' rx='3.00' ry='4.00' fill='blue' fill-opacity='1.00'/>\n");
  // A circle is written as an ellipse with equal radii, so there is no separate circle element to
  // expect.
  EXPECT_EQ(SvgShapes::circle(1, 2, 3, 1, "blue"), SvgShapes::ellipse(1, 2, 3, 3, 1, "blue"));
  EXPECT_EQ(SvgShapes::rect(-1, 2, 3, 4, 0.25f, "rgb(1,2,3)"),
            "<rect x='-1.00' y='2.00' width='3.00' height='4.00' fill='rgb(1,2,3)' fill-opacity='0.25'/>\n");
  EXPECT_EQ(SvgShapes::text(1, 2, "t", 12, "middle", 255, "black"),
            "<text id='t' x='1.00' y='2.00' font-size='12px' text-anchor='middle' fill='black' "
            "fill-opacity='255.00'>t</text>\n");
  // The overload without an anchor argument means "start".
  EXPECT_EQ(SvgShapes::text(1, 2, "t", 12, 1, "black"), SvgShapes::text(1, 2, "t", 12, "start", 1, "black"));
  // Markup in a label would break the document; it is escaped in the id and the content.
  EXPECT_EQ(SvgShapes::text(0, 0, "a'<&>\"", 10, "start", 1, "black"),
            "<text id='a&apos;&lt;&amp;&gt;&quot;' x='0.00' y='0.00' font-size='10px' text-anchor='start' "
            "fill='black' fill-opacity='1.00'>a&apos;&lt;&amp;&gt;&quot;</text>\n");
}

TEST(SvgPlotTest, EmptyDocumentIsWrittenAndReplacesTheFile) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.file("empty.svg");
  {
    TextFileWriter old(path);
    // The old content is much longer than the new document. If the file were overwritten without
    // being truncated, a tail of x characters would remain and the comparison would fail.
    old.write(std::string(5000, 'x'));
    old.close();
  }
  SvgPlot document(path);
  // Constructing the plot does not produce the expected file by itself; the old content is
  // replaced once write has run.
  document.write();
  EXPECT_EQ(readFile(path),
            kHead +
                "<svg xmlns:svg='http://www.w3.org/2000/svg' xmlns='http://www.w3.org/2000/svg' version='1.1' "
                "width='1920.00' height='1080.00'>\n"
                "<rect desc='background' width='100%' height='100%' fill='white'/>\n"
                "</svg>\n");
}

TEST(SvgPlotTest, FileThatCannotBeCreatedRaises) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  // The parent directories do not exist, so opening the file for writing must fail. The
  // constructor stays outside the checked call: the error is expected from write alone, with the
  // path in its message.
  SvgPlot document(dir.file("no/such/dir/plot.svg"));
  const std::string message = raisedMessage([&] { document.write(); });
  EXPECT_NE(message.find("no/such/dir/plot.svg"), std::string::npos) << message;
}

TEST(SvgPlotTest, ChartWithHiddenAxesExactDocument) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.file("chart.svg");
  auto plot = std::make_unique<Plot>(
      std::make_unique<LinePlotData>(std::vector<FloatPoint2D>{{0, 0}, {10, 20}}, "a<b", ColorRgba(255, 0, 0, 255),
                                     kLineSolid),
      "", "x", "y");
  // Hidden axes write nothing, which keeps ticks and axis labels out of the exact text below.
  plot->xAxis().setVisible(false);
  plot->yAxis().setVisible(false);
  SvgPlot document(path);
  document.setSize({400, 300});
  document.addPlot(std::move(plot));
  document.write();
  // The numbers follow from the 400 x 300 size. Margins of 50 and 35 on both sides leave a data
  // area of 300 x 230. The x range 0 to 10 gives 30 pixels per unit, the y range 0 to 20 gives
  // 11.5, and y is flipped because SVG counts downwards: (0, 0) lands at (0, 230) and (10, 20) at
  // (300, 0). The empty title still gets its text element, and the series name "a<b" appears
  // escaped.
  EXPECT_EQ(readFile(path),
            kHead +
                "<svg xmlns:svg='http://www.w3.org/2000/svg' xmlns='http://www.w3.org/2000/svg' version='1.1' "
                "width='400.00' height='300.00'>\n"
                "<rect desc='background' width='100%' height='100%' fill='white'/>\n"
                "<svg desc='Plot 1' x='0.00' y='0.00' width='400.00' height='300.00'>\n"
                "<text id='' x='200.00' y='22.17' font-size='16px' text-anchor='middle' fill='black' "
                "fill-opacity='255.00'></text>\n"
                "<rect desc='Plot-border' x='50.00' y='35.00' width='300.00' height='230.00' stroke='black' "
                "fill='none'/>\n"
                "<svg desc='Data' x='50.00' y='35.00' width='300.00' height='230.00'>\n"
                "<path stroke='rgb(255,0,0)' stroke-opacity='1.00' fill='none' stroke-width='1.00' "
                "d='M 0.00 230.00 L 300.00 0.00 ' />\n"
                "</svg>\n"
                "<svg desc='Legends' x='50.00' y='35.00' width='300.00' height='230.00' "
                "xmlns:xlink='http://www.w3.org/1999/xlink' xmlns:drag='urn:stelmar:svg-draggable' "
                "onload='initializeDraggableElements();' onmouseup='mouseUp(evt)' onmousemove='mouseMove(evt)'>\n"
                "<script id='draggableLibrary' xlink:href='draggable.js'/>\n"
                "<g id='Legend' drag:enable='true'>\n"
                "<line x1='5.00' y1='12.00' x2='19.00' y2='12.00' stroke-width='1.00' stroke='rgb(255,0,0)' "
                "stroke-opacity='1.00'/>\n"
                "<text id='a&lt;b' x='19.00' y='16.00' font-size='14px' text-anchor='start' fill='black' "
                "fill-opacity='255.00'>a&lt;b</text>\n"
                "</g>\n</svg>\n"
                "</svg>\n"
                "</svg>\n");
}

// A column count of zero or below lets the document choose the grid. Five plots get three columns
// and two rows, so cells are 1920 / 3 = 640 by 1080 / 2 = 540, and the fifth plot sits in the
// second column of the second row at (640, 540). With one column, three plots stack at a height of
// 360 and the last starts at 720.
TEST(SvgPlotTest, GridLayoutFollowsThePlotCount) {
  struct Case {
    int32_t plots, columns;
    std::string lastCell;
  };
  for (const Case& c : {Case{1, 0, "<svg desc='Plot 1' x='0.00' y='0.00' width='1920.00' height='1080.00'>"},
                        Case{4, 0, "<svg desc='Plot 4' x='960.00' y='540.00' width='960.00' height='540.00'>"},
                        Case{5, 0, "<svg desc='Plot 5' x='640.00' y='540.00' width='640.00' height='540.00'>"},
                        Case{3, 1, "<svg desc='Plot 3' x='0.00' y='720.00' width='1920.00' height='360.00'>"},
                        Case{2, -3, "<svg desc='Plot 2' x='960.00' y='0.00' width='960.00' height='1080.00'>"}}) {
    std::vector<std::unique_ptr<Plot>> plots;
    for (int32_t i = 0; i < c.plots; ++i) plots.push_back(std::make_unique<Plot>());
    SvgPlot document("unused.svg", c.columns, std::move(plots));
    // Only the text is built here; write is not called, so the file name plays no part.
    const std::string text = document.toSvg();
    EXPECT_NE(text.find(c.lastCell), std::string::npos) << c.plots << " plots, " << c.columns << " columns";
    // The trailing space and the element name in the pattern keep the "Plot-border" rectangles out
    // of the count.
    EXPECT_EQ(countOf(text, "<svg desc='Plot "), static_cast<size_t>(c.plots));
  }
}

TEST(PlotTest, SeriesColoursAndSinglePointPath) {
  Plot plot;
  plot.addData(std::make_unique<LinePlotData>(std::vector<FloatPoint2D>{{2, 3}}));
  plot.addData(std::make_unique<ScatterPlotData>(std::vector<FloatPoint2D>{{2, 3}}, ColorRgba::black()));
  plot.addData(std::make_unique<LinePlotData>(std::vector<FloatPoint2D>{{2, 3}}, ColorRgba(255, 0, 0, 128), kLineDashed));
  // Must come before the colour checks, because a series without a colour of its own gets one from
  // the palette during rendering.
  const std::string text = plot.toSvg(400, 300, 14);
  EXPECT_EQ(plot.data()[0]->colourText(), "crimson");
  EXPECT_EQ(plot.data()[1]->colourText(), "black");
  EXPECT_EQ(plot.data()[2]->colourText(), "rgb(255,0,0)");
  // The alpha of 128 becomes the opacity 128 / 255, about 0.50, while the colour text holds only
  // red, green and blue. With a single point nothing follows the L.
  EXPECT_NE(text.find("<path stroke='rgb(255,0,0)' stroke-opacity='0.50' fill='none' stroke-width='1.00' "
                      "d='M 0.00 230.00 L ' stroke-dasharray='5.00,5.00'/>\n"),
            std::string::npos)
      << text;
  // A zero range maps the single point to the lower left corner of the data area.
  EXPECT_NE(text.find("<path stroke='crimson' stroke-opacity='1.00' fill='none' stroke-width='1.00' "
                      "d='M 0.00 230.00 L ' />\n"),
            std::string::npos);
  // The scatter series has the same point, so its marker is centred on the same corner as the line
  // paths.
  EXPECT_NE(text.find("<ellipse cx='0.00' cy='230.00' rx='2.50' ry='2.50' fill='black' fill-opacity='1.00'/>\n"),
            std::string::npos);
  // The palette keeps counting across renderings.
  plot.toSvg(400, 300, 14);
  // Each rendering gives the series without a colour a new one, crimson first and darkmagenta now.
  // Two renderings of the same plot therefore do not give the same text.
  EXPECT_EQ(plot.data()[0]->colourText(), "darkmagenta");
  EXPECT_EQ(plot.colourIndex(), 4);
}

TEST(PlotTest, RangesComeFromAllSeriesAndAreRounded) {
  // With no x values given, the two y values are placed at x = 1 and x = 2.
  Plot plot(std::make_unique<ScatterPlotData>(std::vector<float>{}, std::vector<float>{0.123f, -4.56f}, "", ColorRgba::black(), 5,
                                              kPointSquare),
            "t", "x", "y");
  EXPECT_FLOAT_EQ(plot.xAxis().minimum(), 1.0f);  // x values count from 1
  EXPECT_FLOAT_EQ(plot.xAxis().maximum(), 2.0f);
  plot.addData(std::make_unique<ScatterPlotData>());  // a series without points counts as (0, 0)
  // The empty series pulls the x minimum from 1 down to 0. The y range does not move, because
  // -4.56 to 0.123 already contains 0.
  EXPECT_FLOAT_EQ(plot.xAxis().minimum(), 0.0f);
  EXPECT_FLOAT_EQ(plot.yAxis().minimum(), -4.56f);
  EXPECT_FLOAT_EQ(plot.yAxis().maximum(), 0.123f);
  // Rendering rounds the range outwards to two significant digits and stores it in the axes: -4.56
  // goes down to -4.6 and 0.123 up to 0.13, so no point falls outside. Until then the axes hold
  // the exact values checked above.
  plot.toSvg(400, 300, 14);
  EXPECT_FLOAT_EQ(plot.yAxis().minimum(), -4.6f);
  EXPECT_FLOAT_EQ(plot.yAxis().maximum(), 0.13f);
}

TEST(PlotTest, KeepAspectStretchesOnlyTheRenderedRange) {
  Plot plot(std::make_unique<LinePlotData>(std::vector<FloatPoint2D>{{0, 0}, {10, 10}}), "", "", "");
  plot.setKeepAspect(true);
  const std::string first = plot.toSvg(600, 300, 14);
  // The stretched range must not be stored in the axis. If it were, the second rendering would
  // stretch 20 again to 40, which the last check rules out.
  EXPECT_FLOAT_EQ(plot.xAxis().maximum(), 10.0f);
  EXPECT_NE(first.find("<g desc='20'>"), std::string::npos);  // x ticks run to 10 x 2
  EXPECT_EQ(plot.toSvg(600, 300, 14).find("<g desc='40'>"), std::string::npos);
}

// A tick's text is its value divided by the printed scale factor. For 0 to 0.5 with three digits
// the factor is 1.00E-3, so the tick at 0.1 reads 100; for 0 to 5000 with one digit it is 1.00E3,
// so the tick at 5000 reads 5. Cases without a factor print the plain values. The lists name some
// of the expected ticks, not necessarily all of them.
TEST(PlotAxisTest, TickValuesAndScale) {
  struct Case {
    float minimum, maximum;
    int32_t digits;
    std::vector<std::string> ticks;
    bool scaleText;
    std::string scale;
  };
  PlotArea area;
  area.width = 100;
  area.height = 100;
  area.marginX = 10;
  area.marginY = 10;
  for (const Case& c : {Case{0, 0.5f, 3, {"0", "100", "200", "300", "400", "500"}, true, "1.00E-3"},
                        Case{0, 50, 3, {"0", "10", "20", "30", "40", "50"}, false, ""},
                        Case{0, 1, 3, {"0", "0.10", "0.50", "0.70", "1"}, false, ""},
                        Case{0, 0.3f, 1, {"0", "0.50", "1", "3"}, true, "1.00E-1"},
                        Case{0, 5000, 1, {"0", "1", "5"}, true, "1.00E3"},
                        Case{0.05f, 1, 3, {"100", "900"}, true, "1.00E-3"}}) {
    for (int32_t orientation : {kAxisHorizontal, kAxisVertical}) {
      PlotAxis axis("label", orientation);
      axis.setMinimum(c.minimum);
      axis.setMaximum(c.maximum);
      axis.setDigits(c.digits);
      // Pixels per unit, for example 100 / 0.5 = 200. The vertical scale is negative because SVG's
      // y grows downwards while values grow upwards. Both must match the range set on the axis.
      area.scaleX = area.width / (c.maximum - c.minimum);
      area.scaleY = -area.height / (c.maximum - c.minimum);
      const std::string text = axis.toSvg(area, 14);
      for (const std::string& tick : c.ticks) {
        EXPECT_NE(text.find("<g desc='" + tick + "'>"), std::string::npos) << c.maximum << " tick " << tick;
      }
      // Works in both directions: a scaled axis must show its factor in exponent form, and an
      // unscaled one must not. The axis label has no capital E, so it cannot satisfy the search by
      // accident.
      EXPECT_EQ(text.find("E") != std::string::npos && text.find(">" + c.scale + "</text>") != std::string::npos,
                c.scaleText)
          << c.maximum;
    }
  }
}

TEST(PlotAxisTest, FirstTickAndDegenerateRanges) {
  PlotArea area;
  area.width = 100;
  area.height = 100;
  PlotAxis axis("", kAxisHorizontal);
  axis.setMinimum(0.05f);  // 0 < minimum < step: the first tick is above the minimum
  axis.setMaximum(1.0f);
  EXPECT_EQ(axis.toSvg(area, 14).find("<g desc='0'>"), std::string::npos);
  axis.setMinimum(-0.25f);  // a negative minimum starts at the multiple below it
  // The step for -0.25 to 1 is 0.5, and the next multiple at or below the minimum is -0.5, so the
  // ticks begin there.
  EXPECT_NE(axis.toSvg(area, 14).find("<g desc='-0.50'>"), std::string::npos);
  EXPECT_FLOAT_EQ(axis.step(), 0.5f);
  // None of these maxima gives a range that ticks can be stepped through; counting up to infinity,
  // for instance, would never finish. Each one gets a new axis, so no state carries over from the
  // case before.
  for (float maximum : {0.0f, INFINITY, NAN, -1.0f}) {
    PlotAxis vertical("", kAxisVertical);
    vertical.setMaximum(maximum);
    const std::string text = vertical.toSvg(area, 14);  // must end, write no ticks and no infinite coordinates
    EXPECT_EQ(text.find("<g desc='0'>"), std::string::npos) << maximum;
    EXPECT_EQ(text.find("inf"), std::string::npos) << maximum;
  }
  PlotAxis hidden("", kAxisHorizontal);
  hidden.setVisible(false);
  EXPECT_EQ(hidden.toSvg(area, 14), "");
}

TEST(PlotDataTest, ScatterSquaresAndLegends) {
  ScatterPlotData squares(std::vector<FloatPoint2D>{{1, 2}}, "s", ColorRgba(0, 0, 255, 255), 4, kPointSquare);
  squares.setColourText("blue");
  squares.setLineWidth(2);
  // The size of 4 is the distance from the centre to each side: the point (1, 2) gives a corner at
  // (1 - 4, 2 - 4) = (-3, -2) and sides of 8. The identity transform keeps data values and pixels
  // equal.
  EXPECT_EQ(squares.toSvg(FloatTransform2D::identity()),
            "<rect x='-3.00' y='-2.00' width='8.00' height='8.00' fill='blue' fill-opacity='1.00'/>\n");
  // The arguments are the row and the font size. Row 2 at size 10 puts the marker at y = 5 + 10 =
  // 15, and the text begins one font size to the right of the marker, at x = 15.
  EXPECT_EQ(squares.legend(2, 10),
            "<rect x='5.00' y='15.00' width='8.00' height='8.00' fill='blue' fill-opacity='1.00'/>\n"
            "<text id='s' x='15.00' y='25.00' font-size='10px' text-anchor='start' fill='black' "
            "fill-opacity='255.00'>s</text>\n");
  // The point kind 7 is not a known one: such a series draws nothing and raises no error.
  ScatterPlotData other(std::vector<FloatPoint2D>{{1, 2}}, "o", ColorRgba::black(), 4, 7);
  EXPECT_EQ(other.toSvg(FloatTransform2D::identity()), "");

  // The x and y lists are paired by index, giving the points (5, 1) and (6, 2).
  LinePlotData dotted(std::vector<float>{5, 6}, std::vector<float>{1, 2}, "d", ColorRgba::black(), kLineDotted);
  dotted.setColourText("red");
  EXPECT_EQ(dotted.points()[1].x, 6.0f);
  EXPECT_EQ(dotted.legend(1, 15),
            "<line x1='5.00' y1='13.00' x2='20.00' y2='13.00' stroke-width='1.00' stroke='red' stroke-opacity='1.00'"
            " stroke-dasharray='1.00, 1.00'/>\n"
            "<text id='d' x='20.00' y='18.00' font-size='15px' text-anchor='start' fill='black' "
            "fill-opacity='255.00'>d</text>\n");
  // A line without points writes no path element at all.
  EXPECT_EQ(LinePlotData(std::vector<FloatPoint2D>{}).toSvg(FloatTransform2D::identity()), "");
}

}  // namespace
}  // namespace stelmar
