/*
 * Checks the CSV reader and writer on single lines, on files in a temporary directory and in a
 * round trip from one to the other, then the escape sequences of the terminal helper. The split
 * table fixes the field rules without touching a file; the file tests add line ends, skipped first
 * lines, zero bytes and very long lines. Rows are turned into string vectors so that a whole row
 * is compared at once.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/Csv.h"
#include "base/Exception.h"
#include "base/Terminal.h"
#include "TempDir.h"

namespace stelmar {
namespace {

std::vector<std::string> fields(const CsvRow& row) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < row.count(); ++i) out.push_back(row.get(i));
  return out;
}

class CsvFiles : public ::testing::Test {
 protected:
  // A fatal failure here makes the framework skip the test body, so no test runs without its
  // directory.
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }
  std::string write(const std::string& name, const std::string& content) {
    const std::string path = dir_.file(name);
    // Binary mode keeps "\r\n" and zero bytes as given. The temporary stream closes at the end of
    // the statement, so the content is on file before the path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  TempDir dir_;
};

TEST(CsvSplit, FieldsQuotesAndSeparators) {
  using V = std::vector<std::string>;
  struct Case {
    const char* line;
    char separator;
    V fields;
  };
  // Blanks outside quotes are dropped, even inside a word, unless the blank is the separator
  // itself. An empty field counts at the start or in the middle but not after a trailing
  // separator, except when written as quotes. A doubled quote inside quotes stands for one.
  const Case cases[] = {
      {"a, \"b,c\" ,d", ',', V{"a", "b,c", "d"}},
      {"", ',', V{}},
      {"a,,b", ',', V{"a", "", "b"}},
      {",a", ',', V{"", "a"}},
      {"a,b,", ',', V{"a", "b"}},
      {"a,b\r", ',', V{"a", "b"}},
      {"x y\tz", ',', V{"xyz"}},
      {"\"open, to the end", ',', V{"open, to the end"}},
      {"pre\"quoted\"post", ',', V{"prequotedpost"}},
      {"a b c", ' ', V{"a", "b", "c"}},
      {"a\tb", '\t', V{"a", "b"}},
      {"\"say \"\"hi\"\"\",2", ',', V{"say \"hi\"", "2"}},
      {"\"\",x", ',', V{"", "x"}},
      {"a;b,c", ';', V{"a", "b,c"}},
      {"\x01\x02", ',', V{"\x01\x02"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fields(CsvReader::split(c.line, c.separator)), c.fields) << c.line;
  }
}

TEST_F(CsvFiles, ReadsRowsUntilTheEndOrAZero) {
  const std::string path = write("rows.csv", "h1,h2\r\n1,2\r\n3,4");
  // The last argument skips the first line, so h1,h2 never shows up as a row.
  auto reader = CsvReader::open(path, ',', true);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->separator(), ',');
  std::vector<std::vector<std::string>> rows;
  while (reader->iterator().hasNext()) rows.push_back(fields(*reader->next()));
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"1", "2"}, {"3", "4"}}));
  EXPECT_EQ(reader->next(), nullptr);

  // The explicit length of 12 is needed because the string would otherwise end at its embedded
  // zero. Reading stops at that zero: "c" is the last row, and neither "d" nor the line after it
  // appears.
  auto zero = CsvReader::open(write("zero.csv", std::string("a,b\nc\0d\ne,f\n", 12)), ',', false);
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(fields(*zero->next()), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(fields(*zero->next()), (std::vector<std::string>{"c"}));
  EXPECT_FALSE(zero->hasNext());

  auto leading = CsvReader::open(write("lead.csv", std::string("\0a\n", 3)), ',', false);
  EXPECT_FALSE(leading->hasNext());
}

TEST_F(CsvFiles, SkippingTheOnlyLineLeavesNothing) {
  auto reader = CsvReader::open(write("one.csv", "only,line\n"), ',', true);
  ASSERT_NE(reader, nullptr);
  EXPECT_FALSE(reader->hasNext());
  // The skipped line has no line feed, so the skip has to stop at the end of the file.
  auto noFeed = CsvReader::open(write("nofeed.csv", "only,line"), ',', true);
  EXPECT_FALSE(noFeed->hasNext());
}

TEST_F(CsvFiles, LongLinesCrossTheReadBuffer) {
  // The same long line is read twice, once ended by a line feed and once by the end of the file.
  std::string line(200000, 'x');
  line += ",y";
  auto reader = CsvReader::open(write("long.csv", line + "\n" + line), ',', false);
  for (int i = 0; i < 2; ++i) {
    auto row = reader->next();
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->count(), 2);
    EXPECT_EQ(row->get(0).size(), 200000u);
    EXPECT_EQ(row->get(1), "y");
  }
  EXPECT_FALSE(reader->hasNext());
}

TEST_F(CsvFiles, OpenAnswersNoneWhenTheFileCannotBeRead) {
  EXPECT_EQ(CsvReader::open(dir_.file("no_such_file.csv"), ',', false), nullptr);
  EXPECT_EQ(CsvReader::open(dir_.path(), ',', false), nullptr);  // a directory exists but is no file
  // Root can read a file whatever its permission bits, so this case would fail there.
  if (geteuid() != 0) {
    const std::string locked = write("locked.csv", "a\n");
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    EXPECT_EQ(CsvReader::open(locked, ',', false), nullptr);
  }
}

TEST_F(CsvFiles, WrittenRowsReadBackAsWritten) {
  const std::string path = write("out.csv", "");
  {
    // The writer lives in an inner block so that it is gone before the file is read back.
    auto writer = CsvWriter::open(path, ',');
    EXPECT_EQ(writer->separator(), ',');
    writer->writeRow(std::vector<std::string>{"x", "y z"});
    writer->writeRow(std::vector<std::string>{});
    writer->writeRow(std::vector<std::string>{"a,b", "say \"hi\"", "", "tab\there", "plain"});
    writer->writeRow(VectorList<std::string>::of({"from", "list"}));
    writer->writeRow(std::vector<std::string>{"empty", "last", ""});  // a trailing "," alone reads as no field
  }
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The 12 bytes are the first row (7), its line end (2), the empty row's line end (2) and the
  // next row's opening quote (1). A field with a space is quoted, a plain one is not.
  EXPECT_EQ(text.substr(0, 12), "x,\"y z\"\r\n\r\n\"");

  auto reader = CsvReader::open(path, ',', false);
  EXPECT_EQ(fields(*reader->next()), (std::vector<std::string>{"x", "y z"}));
  EXPECT_EQ(fields(*reader->next()), (std::vector<std::string>{""}));  // "\r\n" is a line holding "\r"
  EXPECT_EQ(fields(*reader->next()), (std::vector<std::string>{"a,b", "say \"hi\"", "", "tab\there", "plain"}));
  EXPECT_EQ(fields(*reader->next()), (std::vector<std::string>{"from", "list"}));
  EXPECT_EQ(fields(*reader->next()), (std::vector<std::string>{"empty", "last", ""}));
  EXPECT_FALSE(reader->hasNext());

  // The writer raises when it cannot open its file, where the reader answers null.
  EXPECT_THROW(CsvWriter::open(dir_.file("no/such/dir.csv"), ','), Exception);
}

TEST(Terminal, EscapeSequences) {
  struct Case {
    std::function<void()> action;
    const char* text;
  };
  // A colour adds its number to 30 for the foreground and 40 for the background: Red is 1, giving
  // 41, and Cyan is 6, giving 36. Setting both writes the foreground first.
  const Case cases[] = {
      {[] { Terminal::setBackground(TerminalColour::Red); }, "\x1b[41m"},
      {[] { Terminal::setForeground(TerminalColour::Cyan); }, "\x1b[36m"},
      {[] { Terminal::setColours(TerminalColour::White, TerminalColour::Black); }, "\x1b[37m\x1b[40m"},
      {[] { Terminal::setAttribute(TerminalAttribute::Underline); }, "\x1b[4m"},
      {[] { Terminal::reset(); }, "\x1b[0m"},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStdout();
    c.action();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.text);
  }
}

}  // namespace
}  // namespace stelmar
