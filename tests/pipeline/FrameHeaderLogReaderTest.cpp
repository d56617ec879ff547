/*
 * Checks that header lines stored as text come back as headers in file order, and how reading
 * copes with short, damaged, empty or absent input. The tests put a "rec.header" file in a
 * temporary directory, either through the writer or by hand, and read it back through the same
 * prefix. Captured log lines show which messages the reader printed.
 */
#include "pipeline/FrameHeaderLogReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "base/RefCounted.h"
#include "graph/FrameHeader.h"
#include "pipeline/FrameHeaderLog.h"
#include "LogCapture.h"
#include "TempDir.h"

namespace stelmar {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

class FrameHeaderLogReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }
  std::string prefix() const { return dir_.file("rec"); }
  void writeFile(const std::string& text) const {
    // The reader is given the bare prefix, so the suffix is added here. The stream closes on
    // return, which flushes the text before a reader opens the file.
    std::ofstream out(prefix() + ".header", std::ios::binary);
    out << text;
  }
  std::vector<Ref<FrameHeader>> readAll() const {
    std::vector<Ref<FrameHeader>> headers;
    auto reader = FrameHeaderLogReader::open(prefix());
    // A file that can't be opened and one without headers both give an empty vector, so a test
    // that must tell them apart calls open itself.
    if (reader == nullptr) return headers;
    while (Ref<FrameHeader> header = reader->next()) headers.push_back(header);
    return headers;
  }

  TempDir dir_;
  LogCapture log_;
};

// Values the text form keeps exactly: six decimals for focal length and zoom, four for
// the distances, whole ticks.
TEST_F(FrameHeaderLogReaderTest, RoundTripThroughTheWriterKeepsEveryField) {
  struct Values {
    uint64_t timestamp;
    int64_t rollingShutter;
    float focal;
    int64_t exposure;
    float zoom;
    float objectDistance;
    float focusDistance;
  };
  // The last timestamp, 2^64 - 1, fits neither a signed 64-bit integer nor a double exactly, so it
  // comes back intact only if read as an unsigned whole number.
  const Values values[] = {
      {0, 280000, 1500.0f, 150000, 1.0f, kInf, kInf},
      {637000000000000000ull, -5, 2.5f, 0, 0.5f, 0.25f, 1.5f},
      {std::numeric_limits<uint64_t>::max(), 1, 0.0f, -1, 12.0f, -kInf, 0.0f},
  };
  FrameHeaderLog log;
  for (const Values& v : values) {
    Ref<FrameHeader> header = Ref<FrameHeader>::share(
        FrameHeader::create(DateTime::fromTicks(v.timestamp), TimeSpan::fromTicks(v.rollingShutter), v.focal,
                            TimeSpan::fromTicks(v.exposure), v.zoom, v.objectDistance, v.focusDistance));
    log.add(*header);
  }
  ASSERT_TRUE(log.save(prefix()));

  const std::vector<Ref<FrameHeader>> headers = readAll();
  // Fatal on a mismatch, because the loop indexes values by header position and a surplus header
  // would read past the array.
  ASSERT_EQ(headers.size(), std::size(values));
  for (size_t i = 0; i < headers.size(); ++i) {
    SCOPED_TRACE(i);
    const FrameHeader& h = *headers[i];
    EXPECT_EQ(h.getTimestamp().ticks(), values[i].timestamp);
    EXPECT_EQ(h.getRollingShutterTime().ticks(), values[i].rollingShutter);
    EXPECT_EQ(h.getFocalLength(), values[i].focal);
    EXPECT_EQ(h.getExposureTime().ticks(), values[i].exposure);
    EXPECT_EQ(h.getZoom(), values[i].zoom);
    EXPECT_EQ(h.getObjectDistance(), values[i].objectDistance);
    EXPECT_EQ(h.getFocusDistance(), values[i].focusDistance);
  }
  EXPECT_TRUE(log_.contains("Using header data: " + prefix() + ".header"));
}

// Five fields are enough for a header, as the line starting with 11 shows; the one starting with
// 13 is one short.
TEST_F(FrameHeaderLogReaderTest, ShortLinesMissingFieldsAndDamagedLines) {
  // Line 2 has no zoom or distances, line 3 a damaged field (skipped), line 4 only four
  // fields: reading stops there, so line 5 is never seen.
  writeFile(
      "10 0.00 20 100.000000 30 2.000000 1.0000 2.0000\n"
      "11 0.00 21 101.000000 31\n"
      "12 0.00 x 102.000000 32 1.000000 inf inf\n"
      "13 0.00 23 103.000000\n"
      "14 0.00 24 104.000000 34 1.000000 inf inf\n");
  const std::vector<Ref<FrameHeader>> headers = readAll();
  ASSERT_EQ(headers.size(), 2u);
  EXPECT_EQ(headers[0]->getTimestamp().ticks(), 10u);
  // The two distances differ in the file (1.0 and 2.0), so swapped columns would fail here.
  EXPECT_EQ(headers[0]->getObjectDistance(), 1.0f);
  EXPECT_EQ(headers[1]->getTimestamp().ticks(), 11u);
  EXPECT_EQ(headers[1]->getExposureTime().ticks(), 31);
  // Absent trailing fields take defaults: zoom 1 and both distances infinite.
  EXPECT_EQ(headers[1]->getZoom(), 1.0f);
  EXPECT_TRUE(std::isinf(headers[1]->getObjectDistance()));
  EXPECT_TRUE(std::isinf(headers[1]->getFocusDistance()));
  // Lines are counted from 1.
  EXPECT_TRUE(log_.contains("skipping malformed line 3"));
}

TEST_F(FrameHeaderLogReaderTest, MissingFileYieldsNoReaderAndEmptyFileNoHeaders) {
  // Has to run before writeFile, while the fresh directory still lacks the file.
  EXPECT_EQ(FrameHeaderLogReader::open(prefix()), nullptr);
  EXPECT_TRUE(log_.contains("Cannot open path: " + prefix() + ".header"));
  writeFile("");
  auto reader = FrameHeaderLogReader::open(prefix());
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->next(), nullptr);
}

}  // namespace
}  // namespace stelmar
