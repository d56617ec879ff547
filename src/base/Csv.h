#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Iterator.h"
#include "base/List.h"
#include "base/VectorList.h"

namespace stelmar {

// One row of a CSV file: its fields, owned by the caller.
using CsvRow = VectorList<std::string>;

// Reads a separated text file line by line and splits each line into fields. Outside
// double quotes, spaces, tabs and carriage returns are dropped; a quoted part is taken
// whole (separators and spaces included), and inside it a doubled quote stands for one
// quote. Reading stops at the first zero character as if the file ended there.
class CsvReader : public Iterator<CsvRow> {
 public:
  // None when the file cannot be opened for reading (missing, a directory, no access).
  static std::unique_ptr<CsvReader> open(const std::string& path, char separator, bool skipFirstLine);
  // Takes over an open file. With skipFirstLine, drops everything up to and including
  // the first line feed.
  static std::unique_ptr<CsvReader> create(std::FILE* file, char separator, bool skipFirstLine);
  ~CsvReader() override;
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

  // The file has more to read and its next character is not 0.
  bool hasNext() override;
  // The next row, or none at the end.
  std::unique_ptr<CsvRow> next();
  // The iterator form: writes the next row (an empty one at the end).
  void next(CsvRow* out) override;
  CsvReader& iterator() { return *this; }
  char separator() const { return separator_; }

  // Splits one line (without its line feed). An empty line has no fields; a trailing
  // separator adds no empty field after it.
  static CsvRow split(std::string_view line, char separator);

 private:
  CsvReader(std::FILE* file, char separator);
  bool fill();
  // Appends up to the next line feed or zero (consumed, not appended) or the end.
  void readLine(std::string* line);

  std::FILE* file_;
  char separator_;
  std::vector<char> buffer_;
  size_t position_ = 0;
  size_t length_ = 0;
  bool ended_ = false;
  std::string line_;
};

// Writes rows of fields, each row ending in "\r\n". A field that holds white space, the
// separator or a double quote is put in double quotes with its quotes doubled, and an
// empty last field of several is written as "", so the reader gives back what was
// written (line feeds inside a field aside: the reader works line by line).
class CsvWriter {
 public:
  // Raises an error when the file cannot be created.
  static std::unique_ptr<CsvWriter> open(const std::string& path, char separator);
  // Takes over an open file.
  static std::unique_ptr<CsvWriter> create(std::FILE* file, char separator);
  ~CsvWriter();
  CsvWriter(const CsvWriter&) = delete;
  CsvWriter& operator=(const CsvWriter&) = delete;

  void writeRow(const List<std::string>& fields);
  void writeRow(const std::vector<std::string>& fields);
  char separator() const { return separator_; }

  // The text of one field as writeRow writes it.
  static std::string quote(const std::string& field, char separator);

 private:
  CsvWriter(std::FILE* file, char separator) : file_(file), separator_(separator) {}
  std::FILE* file_;
  char separator_;
};

}  // namespace stelmar
