/*
 * Writes small files into a temporary directory and reads them back by line and by character. The
 * fixture makes a new directory and path for each test, and its helper closes the writer before
 * anything reads. The tests cover line ends, the end of the file, and files that cannot be opened
 * or created.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/Exception.h"
#include "base/TextFile.h"
#include "TempDir.h"

namespace stelmar {
namespace {

class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }
  void writeFile(const std::string& text) {
    TextFileWriter writer(path_);
    writer.write(text);
    writer.close();
  }
  // Must stay declared before path_, whose initializer calls dir_.file().
  TempDir dir_;
  const std::string path_ = dir_.file("file.txt");
};

TEST_F(TextFileTest, ReadsLinesWithoutTheirLineEnds) {
  std::string longLine(5000, 'x');
  writeFile("first\r\n\nsecond\n" + longLine + "\nlast without line feed");
  ASSERT_TRUE(TextFileReader::exists(path_));
  auto reader = TextFileReader::open(path_);
  ASSERT_NE(reader, nullptr);
  std::string line;
  const char* expected[] = {"first", "", "second"};
  for (const char* e : expected) {
    ASSERT_TRUE(reader->readLine(line));
    EXPECT_EQ(line, e);
  }
  EXPECT_EQ(reader->readLine(), longLine);
  // peek() consumes nothing: the next line still starts with this character.
  EXPECT_EQ(reader->peek(), 'l');
  EXPECT_TRUE(reader->hasMore());
  EXPECT_EQ(reader->readLine(), "last without line feed");
  EXPECT_FALSE(reader->hasMore());
  EXPECT_FALSE(reader->readLine(line));
  EXPECT_EQ(line, "");
  // This form returns an empty string for a blank line and at the end alike; the bool form or
  // hasMore() tells them apart.
  EXPECT_EQ(reader->readLine(), "");
  EXPECT_EQ(reader->read(), -1);
}

TEST_F(TextFileTest, WriterReplacesTheFileAndWritesTextUnchanged) {
  writeFile("old content that is longer");
  // The explicit length 6 keeps the embedded null byte, and %s must reach the file as plain text.
  writeFile(std::string("a\0b%s\n", 6));
  TextFileReader reader(path_);
  std::string got;
  for (int c = reader.read(); c != -1; c = reader.read()) got.push_back(static_cast<char>(c));
  EXPECT_EQ(got, std::string("a\0b%s\n", 6));
}

TEST_F(TextFileTest, MissingFilesAndUncreatableFiles) {
  EXPECT_FALSE(TextFileReader::exists(dir_.file("missing")));
  EXPECT_EQ(TextFileReader::open(dir_.file("missing")), nullptr);
  TextFileReader missing(dir_.file("missing"));
  EXPECT_FALSE(missing.isOpen());
  std::string line = "stale";
  EXPECT_FALSE(missing.readLine(line));
  EXPECT_EQ(line, "");
  EXPECT_FALSE(missing.hasMore());
  EXPECT_THROW(TextFileWriter(dir_.file("no/such/dir/file.txt")), Exception);
  TextFileWriter writer(path_);
  writer.close();
  // Writing after close() raises, so late text is not silently lost.
  EXPECT_THROW(writer.write("late"), Exception);
}

}  // namespace
}  // namespace stelmar
