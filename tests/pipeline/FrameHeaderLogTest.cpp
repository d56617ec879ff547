#include "pipeline/FrameHeaderLog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/RefCounted.h"
#include "graph/FrameHeader.h"
#include "LogCapture.h"
#include "TempDir.h"

namespace stelmar {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

Ref<FrameHeader> header(uint64_t timestamp, int64_t rollingShutter, float focal, int64_t exposure, float zoom,
                        float objectDistance, float focusDistance) {
  return Ref<FrameHeader>::share(FrameHeader::create(DateTime::fromTicks(timestamp), TimeSpan::fromTicks(rollingShutter),
                                              focal, TimeSpan::fromTicks(exposure), zoom, objectDistance,
                                              focusDistance));
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A temporary directory for the written files, and the log lines printed meanwhile.
class FrameHeaderLogTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }
  std::string prefix(const std::string& name) const { return dir_.file(name); }

  TempDir dir_;
  LogCapture log_;
};

TEST_F(FrameHeaderLogTest, LineFormats) {
  struct Case {
    Ref<FrameHeader> header;
    const char* line;
  };
  const Case cases[] = {
      {header(0, 280000, 1500.0f, 150000, 1.0f, kInf, kInf), "0 0.00 280000 1500.000000 150000 1.000000 inf inf\n"},
      // Narrow values are padded to eight characters; distances keep four decimals.
      {header(637000000000000000ull, -5, 2.5f, 0, 0.5f, 0.25f, 1.5f),
       "637000000000000000 0.00 -5 2.500000 0 0.500000 0.2500 1.5000\n"},
      {header(std::numeric_limits<uint64_t>::max(), 1, 0.0f, -1, 12.0f, -kInf, 0.0f),
       "18446744073709551615 0.00 1 0.000000 -1 12.000000 -inf 0.0000\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(FrameHeaderLog::formatLine(*c.header), c.line);
}

TEST_F(FrameHeaderLogTest, SaveWritesPendingLinesAndEmptiesTheList) {
  FrameHeaderLog log;
  log.add(*header(0, 280000, 1500.0f, 150000, 1.0f, kInf, kInf));
  log.add(*header(333333, 280000, 1500.0f, 150000, 1.0f, kInf, kInf));
  const std::string first = prefix("first");
  ASSERT_TRUE(log.save(first));
  EXPECT_EQ(readAll(first + ".header"),
            "0 0.00 280000 1500.000000 150000 1.000000 inf inf\n"
            "333333 0.00 280000 1500.000000 150000 1.000000 inf inf\n");
  EXPECT_EQ(log.pendingCount(), 0u);

  // The second file holds only what came after the first save.
  log.add(*header(666666, 0, 1000.0f, 10, 2.0f, 1.0f, 2.0f));
  const std::string second = prefix("second");
  ASSERT_TRUE(log.save(second));
  EXPECT_EQ(readAll(second + ".header"), "666666 0.00 0 1000.000000 10 2.000000 1.0000 2.0000\n");

  // No lines still give an (empty) file.
  const std::string empty = prefix("empty");
  ASSERT_TRUE(log.save(empty));
  std::ifstream in(empty + ".header");
  EXPECT_TRUE(in.good());
  EXPECT_EQ(readAll(empty + ".header"), "");
  EXPECT_TRUE(log_.lines().empty());
}

TEST_F(FrameHeaderLogTest, FileThatCannotBeCreatedIsReportedAndLinesDropped) {
  FrameHeaderLog log;
  log.add(*header(0, 0, 1.0f, 0, 1.0f, kInf, kInf));
  // A percent sign in the path must reach the message as text.
  const std::string missing = dir_.file("no such %s %n dir/rec");
  EXPECT_FALSE(log.save(missing));
  EXPECT_EQ(log.pendingCount(), 0u);
  const std::vector<std::string> printed = log_.lines();
  ASSERT_FALSE(printed.empty());
  EXPECT_NE(printed.back().find("Couldn't create file: " + missing + ".header"), std::string::npos);

  // The log stays usable after the failure.
  log.add(*header(7, 0, 1.0f, 0, 1.0f, kInf, kInf));
  const std::string good = prefix("after");
  ASSERT_TRUE(log.save(good));
  EXPECT_EQ(readAll(good + ".header"), "7 0.00 0 1.000000 0 1.000000 inf inf\n");
}

// A file that was created but could not take the lines (a full device) is a write
// failure, with its reason, and a warning only: the session goes on. /dev/full behind the
// file's name fails the close for a short log and a write for one beyond the buffer.
TEST_F(FrameHeaderLogTest, FileThatCannotBeWrittenIsReportedWithTheReason) {
  for (int lines : {1, 20000}) {
    SCOPED_TRACE(lines);
    const std::string name = prefix("full" + std::to_string(lines));
    ASSERT_EQ(::symlink("/dev/full", (name + ".header").c_str()), 0);
    FrameHeaderLog log;
    for (int i = 0; i < lines; ++i) log.add(*header(static_cast<uint64_t>(i), 0, 1.0f, 0, 1.0f, kInf, kInf));
    LogCapture warnings(4);
    EXPECT_FALSE(log.save(name));
    EXPECT_EQ(log.pendingCount(), 0u);
    EXPECT_EQ(warnings.lines(),
              std::vector<std::string>{"Couldn't write file: " + name + ".header: No space left on device"});
  }
}

}  // namespace
}  // namespace stelmar
