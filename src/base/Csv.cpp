#include "base/Csv.h"

#include <sys/stat.h>

#include <cstring>

#include "base/Debug.h"
#include "base/Format.h"

namespace stelmar {

namespace {
constexpr size_t kChunk = 64 * 1024;
}

CsvReader::CsvReader(std::FILE* file, char separator) : file_(file), separator_(separator), buffer_(kChunk) {}

CsvReader::~CsvReader() {
  if (file_ != nullptr) std::fclose(file_);
}

std::unique_ptr<CsvReader> CsvReader::open(const std::string& path, char separator, bool skipFirstLine) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    return nullptr;
  }
  struct stat info {};
  if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
    std::fclose(file);
    return nullptr;
  }
  return create(file, separator, skipFirstLine);
}

std::unique_ptr<CsvReader> CsvReader::create(std::FILE* file, char separator, bool skipFirstLine) {
  if (file == nullptr) {
    Debug::error("CsvReader: no file");
  }
  auto reader = std::unique_ptr<CsvReader>(new CsvReader(file, separator));
  if (skipFirstLine) {
    reader->readLine(nullptr);
  }
  return reader;
}

bool CsvReader::fill() {
  if (ended_) return false;
  if (position_ < length_) return true;
  length_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  position_ = 0;
  if (length_ == 0) ended_ = true;
  return length_ > 0;
}

bool CsvReader::hasNext() { return fill() && buffer_[position_] != '\0'; }

void CsvReader::readLine(std::string* line) {
  while (fill()) {
    const char* start = buffer_.data() + position_;
    const size_t available = length_ - position_;
    size_t n = 0;
    while (n < available && start[n] != '\n' && start[n] != '\0') ++n;
    if (line != nullptr) line->append(start, n);
    if (n < available) {
      const bool zero = start[n] == '\0';
      position_ += n + 1;
      if (zero) ended_ = true;  // nothing after a zero character is read
      return;
    }
    position_ = length_;
  }
}

std::unique_ptr<CsvRow> CsvReader::next() {
  if (!hasNext()) {
    return nullptr;
  }
  line_.clear();
  readLine(&line_);
  return std::make_unique<CsvRow>(split(line_, separator_));
}

void CsvReader::next(CsvRow* out) {
  std::unique_ptr<CsvRow> row = next();
  if (out != nullptr) *out = row ? std::move(*row) : CsvRow(1, true);
}

CsvRow CsvReader::split(std::string_view line, char separator) {
  CsvRow row(32, true);
  const size_t n = line.size();
  size_t at = 0;
  std::string field;
  while (at < n) {
    field.clear();
    while (at < n && line[at] != separator) {
      const char c = line[at];
      if (c == ' ' || c == '\t' || c == '\r') {
        ++at;
      } else if (c == '"') {
        ++at;
        while (at < n) {
          if (line[at] == '"') {
            if (at + 1 < n && line[at + 1] == '"') {
              field += '"';
              at += 2;
              continue;
            }
            ++at;  // the closing quote
            break;
          }
          field += line[at++];
        }
      } else {
        // A run of ordinary characters goes in at once.
        size_t end = at + 1;
        while (end < n && line[end] != separator && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' &&
               line[end] != '"') {
          ++end;
        }
        field.append(line.data() + at, end - at);
        at = end;
      }
    }
    row.add(field);
    ++at;  // over the separator
  }
  return row;
}

CsvWriter::~CsvWriter() {
  if (file_ != nullptr) std::fclose(file_);
}

std::unique_ptr<CsvWriter> CsvWriter::open(const std::string& path, char separator) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    Debug::error(format("CsvWriter: cannot create %s", path.c_str()));
  }
  return create(file, separator);
}

std::unique_ptr<CsvWriter> CsvWriter::create(std::FILE* file, char separator) {
  if (file == nullptr) {
    Debug::error("CsvWriter: no file");
  }
  return std::unique_ptr<CsvWriter>(new CsvWriter(file, separator));
}

std::string CsvWriter::quote(const std::string& field, char separator) {
  bool needsQuotes = false;
  for (char c : field) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == separator || c == '"') {
      needsQuotes = true;
      break;
    }
  }
  if (!needsQuotes) {
    return field;
  }
  std::string out;
  out.reserve(field.size() + 2);
  out += '"';
  for (char c : field) {
    out += c;
    if (c == '"') out += '"';
  }
  out += '"';
  return out;
}

void CsvWriter::writeRow(const List<std::string>& fields) {
  std::vector<std::string> copy;
  copy.reserve(static_cast<size_t>(fields.count()));
  for (int32_t i = 0; i < fields.count(); ++i) copy.push_back(fields.get(i));
  writeRow(copy);
}

void CsvWriter::writeRow(const std::vector<std::string>& fields) {
  std::string text;
  for (size_t i = 0; i < fields.size(); ++i) {
    const bool last = i + 1 == fields.size();
    // A trailing separator adds no field when read, so an empty last field is quoted.
    text += last && i > 0 && fields[i].empty() ? std::string("\"\"") : quote(fields[i], separator_);
    if (!last) text += separator_;
  }
  text += "\r\n";
  // Write errors are not reported, as with the file layer's writer.
  (void)std::fwrite(text.data(), 1, text.size(), file_);
}

}  // namespace stelmar
