#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include <string_view>

namespace stelmar {

// Paths are used unchanged; a relative path is relative to the current directory.

// Reads a text file character by character or line by line.
class TextFileReader {
 public:
  // Opens the file; isOpen tells whether that worked.
  explicit TextFileReader(const std::string& path);
  ~TextFileReader();
  TextFileReader(const TextFileReader&) = delete;
  TextFileReader& operator=(const TextFileReader&) = delete;

  // Null when the file cannot be opened for reading.
  static std::unique_ptr<TextFileReader> open(const std::string& path);
  static bool exists(const std::string& path);

  bool isOpen() const { return file_ != nullptr; }
  // Whether another character can be read.
  bool hasMore();
  // The next character (0 to 255) without consuming it, or -1 at the end.
  int peek();
  // The next character (0 to 255), or -1 at the end.
  int read();
  // The next line without its line end ("\n" or "\r\n") into line, which is reused as
  // a growing buffer; false, with line empty, at the end of the file.
  bool readLine(std::string& line);
  // The next line, or the empty string at the end.
  std::string readLine();
  void close();

 private:
  std::FILE* file_ = nullptr;
};

// Writes text to a new file (an existing one is replaced).
class TextFileWriter {
 public:
  // Raises (Debug::error) when the file cannot be created.
  explicit TextFileWriter(const std::string& path);
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  // Writes the text unchanged; raises when the write fails or the writer is closed.
  void write(std::string_view text);
  // Flushes and closes; raises when the buffered text could not be written.
  void close();
  // The same without raising or printing, for callers that report a lost file in their
  // own words and go on: false when the text did not reach the file, with failure()
  // saying why (the system's reason, "No space left on device").
  bool tryWrite(std::string_view text);
  bool tryClose();
  const std::string& failure() const { return failure_; }
  // Writes the lines and closes. A file that was created but did not take them all (a
  // full or failing device) is incomplete on disk, which the caller must hear about
  // rather than take it for the whole log: false, after a level-4 "Couldn't write
  // file: <path>: <reason>".
  bool writeLinesAndClose(const std::vector<std::string>& lines);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
  std::string failure_;
};

}  // namespace stelmar
