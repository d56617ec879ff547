/*
 * Checks the entries that fade coloured boxes in over frames, and the loading of a file of them.
 * Parsing turns the text fields of one row into an entry and answers whether they were readable.
 * Loading keeps the good rows of a file and logs the row number and a reason for the malformed
 * ones.
 */
#include "settings/RegionOverlaySettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "TempDir.h"

namespace stelmar {
namespace {

TEST(RegionOverlayEntryTest, ParsesStartFadeBoxAndColours) {
  RegionOverlayEntry entry;
  // The fields are start frame, fade length in frames, a box of four numbers, and then up to two
  // colours. A colour given as red, green, blue is opaque and is stored as YUVA; without a second
  // colour the first serves for both.
  ASSERT_TRUE(RegionOverlayEntry::parse({"10", "30", "0,0,100,50", "255,0,0"}, entry));
  EXPECT_EQ(entry.startFrame, 10);
  EXPECT_EQ(entry.fadeFrames, 30);
  EXPECT_FLOAT_EQ(entry.box.size.x, 100.0f);
  EXPECT_FLOAT_EQ(entry.box.size.y, 50.0f);
  EXPECT_EQ(entry.firstColour, ColorRgba(255, 0, 0, 255).toColorYuva());
  EXPECT_EQ(entry.secondColour, entry.firstColour);

  ASSERT_TRUE(RegionOverlayEntry::parse({"1", "2", "0,0,1,1", "255", "0,0,255"}, entry));
  // A colour of one number is a grey level, so 255 means white.
  EXPECT_EQ(entry.firstColour, ColorRgba(255, 255, 255, 255).toColorYuva());
  EXPECT_EQ(entry.secondColour, ColorRgba(0, 0, 255, 255).toColorYuva());

  // Three fields or more than five keep the default colours; fewer than three give the
  // default entry.
  ASSERT_TRUE(RegionOverlayEntry::parse({"1", "2", "0,0,1,1", "9", "9", "9"}, entry));
  EXPECT_EQ(entry.firstColour, ColorYuva::black());
  // A lone field is accepted but not used: the start frame stays 0 rather than 5.
  ASSERT_TRUE(RegionOverlayEntry::parse({"5"}, entry));
  EXPECT_EQ(entry.startFrame, 0);
  EXPECT_EQ(entry.firstColour, ColorYuva(0, 128, 128, 255));

  // The box and colour readers would take any text as zeros; such rows are refused.
  ASSERT_TRUE(RegionOverlayEntry::parse({"1", "2", " 0, 0.5 , 1e1,4", "1,2,3,4"}, entry));
  // Spaces around the numbers and exponents are allowed, so 1e1 reads as 10.
  EXPECT_FLOAT_EQ(entry.box.size.x, 10.0f);
  const std::vector<std::vector<std::string>> malformed = {
      {"ten", "30", "0,0,1,1"}, {"10", "3x", "0,0,1,1"},     {"1", "2", "0,0,1"},
      {"1", "2", "0,0,1,1,5"},  {"1", "2", "a,b,c,d"},       {"1", "2", "nan,0,1,1"},
      {"1", "2", "0,0,1,inf"},  {"1", "2", "0,0,1,1", "red"}, {"1", "2", "0,0,1,1", "1,2,3,4,5"},
      {"1", "2", "0,0,1,1", "255", "1.5"}};
  for (const auto& fields : malformed) {
    EXPECT_FALSE(RegionOverlayEntry::parse(fields, entry)) << fields[2];
    // The last good parse left a start frame of 1, so 0 shows that a refused row resets the entry
    // instead of leaving old or half-read values.
    EXPECT_EQ(entry.startFrame, 0);
  }
}

TEST(RegionOverlayEntryTest, FadeWeight) {
  RegionOverlayEntry entry(10, 30, FloatBox2D::empty());
  // Frame 25 is 15 frames into a fade of 30, hence 0.5. The weight is held at 0 before the start
  // and at 1 from frame 40 on.
  EXPECT_FLOAT_EQ(entry.fadeWeight(25), 0.5f);
  EXPECT_FLOAT_EQ(entry.fadeWeight(5), 0.0f);
  EXPECT_FLOAT_EQ(entry.fadeWeight(40), 1.0f);
  // Subtracting the start frame from INT32_MIN overflows 32 bits, yet the weight must still be 0.
  EXPECT_FLOAT_EQ(entry.fadeWeight(INT32_MIN), 0.0f);
  // Without a fade there is no length to divide by, and the weight is 1 even at -100, before the
  // start frame.
  RegionOverlayEntry sudden(10, 0, FloatBox2D::empty());
  EXPECT_FLOAT_EQ(sudden.fadeWeight(-100), 1.0f);
  EXPECT_FLOAT_EQ(sudden.fadeWeight(100), 1.0f);
}

TEST(RegionOverlaySettingsTest, LoadFileSkipsMalformedRows) {
  TempDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string path = dir.file("regions.csv");
  // Rows 1, 5 and 8 are good. The blank row 3 counts in the numbering but is not reported, and row
  // 8 follows 70,000 spaces that a small fixed line buffer would cut.
  std::ofstream(path) << "10, 30, \"0,0,100,50\", \"255,0,0\"\n"
                         "5\n"
                         "\n"
                         "x,1,\"0,0,1,1\"\n"
                         "20,0,\"1,2,3,4\"\n"
                         "7,0,\"0,0,wide,1\"\n"
                         "8,0,\"0,0,1,1\",\"blue\"\n"
                      << std::string(70000, ' ') << "1,1,\"0,0,1,1\"\n";
  LogCapture log;
  RegionOverlaySettings settings;
  settings.loadFile(path);
  // A file that can't be opened leaves the loaded entries as they are.
  settings.loadFile("/nonexistent/stelmar/regions.csv");
  const std::vector<std::string> captured = log.lines();

  ASSERT_EQ(settings.getEntries().size(), 3u);
  EXPECT_TRUE(settings.isEnabled());
  EXPECT_EQ(settings.getEntries()[0].startFrame, 10);
  EXPECT_EQ(settings.getEntries()[1].startFrame, 20);
  EXPECT_FLOAT_EQ(settings.getEntries()[1].box.leftTop.y, 2.0f);
  EXPECT_EQ(settings.getEntries()[2].startFrame, 1);
  ASSERT_EQ(captured.size(), 4u);
  // Stricter than parse, which takes a single field as a default entry.
  EXPECT_EQ(captured[0], "Skipping region overlay row 2: too few fields");
  EXPECT_EQ(captured[1], "Skipping region overlay row 4: malformed frame numbers");
  EXPECT_EQ(captured[2], "Skipping region overlay row 6: malformed box");
  EXPECT_EQ(captured[3], "Skipping region overlay row 7: malformed colour");
}

}  // namespace
}  // namespace stelmar
