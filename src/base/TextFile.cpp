/*
 * Reads and writes whole files through C streams opened in binary mode, so line ends reach the
 * caller or the disk untranslated. A null stream means closed or never opened: the reader answers
 * it as end of file, the writer as a failure. The writer's raising methods are built on the try
 * methods, which leave their reason in failure_ for the message.
 */
#include "base/TextFile.h"

#include <cerrno>
#include <cstring>

#include "base/Debug.h"
#include "base/Format.h"

namespace stelmar {

TextFileReader::TextFileReader(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {}

TextFileReader::~TextFileReader() { close(); }

std::unique_ptr<TextFileReader> TextFileReader::open(const std::string& path) {
  auto reader = std::make_unique<TextFileReader>(path);
  if (!reader->isOpen()) return nullptr;
  return reader;
}

bool TextFileReader::exists(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

int TextFileReader::peek() {
  if (file_ == nullptr) return -1;
  const int c = std::getc(file_);
  if (c == EOF) return -1;
  // Pushing the character back makes the next read() or readLine() start with it.
  std::ungetc(c, file_);
  return c;
}

bool TextFileReader::hasMore() { return peek() != -1; }

int TextFileReader::read() {
  if (file_ == nullptr) return -1;
  const int c = std::getc(file_);
  return c == EOF ? -1 : c;
}

bool TextFileReader::readLine(std::string& line) {
  line.clear();
  if (file_ == nullptr) return false;
  int c = std::getc(file_);
  // Only an end met before any character counts as the end: a blank line, or a last line without a
  // line end, still answers true.
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = std::getc(file_)) {
    line.push_back(static_cast<char>(c));
  }
  // The \r goes only as part of \r\n: a file ending in "ab\r" gives "ab\r", while "ab\r\n" gives
  // "ab".
  if (c == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

std::string TextFileReader::readLine() {
  std::string line;
  // The result is dropped, so a blank line and the end of the file look alike here; hasMore()
  // tells them apart.
  readLine(line);
  return line;
}

void TextFileReader::close() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

TextFileWriter::TextFileWriter(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "wb")) {
  if (file_ == nullptr) {
    Debug::error(format("Cannot create file %s: %s", path.c_str(), std::strerror(errno)));
  }
}

TextFileWriter::~TextFileWriter() {
  // A failed flush goes unreported here; close() or tryClose() beforehand tells the caller.
  if (file_ != nullptr) std::fclose(file_);
}

void TextFileWriter::write(std::string_view text) {
  if (file_ == nullptr) Debug::error(format("Cannot write to closed file %s", path_.c_str()));
  if (!tryWrite(text)) Debug::error(format("Cannot write to file %s: %s", path_.c_str(), failure_.c_str()));
}

void TextFileWriter::close() {
  if (!tryClose()) Debug::error(format("Cannot write to file %s: %s", path_.c_str(), failure_.c_str()));
}

bool TextFileWriter::tryWrite(std::string_view text) {
  if (file_ == nullptr) {
    failure_ = "the file is closed";
    return false;
  }
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
    failure_ = std::strerror(errno);
    return false;
  }
  return true;
}

bool TextFileWriter::tryClose() {
  if (file_ == nullptr) return true;
  const bool failed = std::fclose(file_) != 0;
  // The stream is gone even when fclose fails, so it must not be closed again; later calls of
  // tryClose() answer true.
  file_ = nullptr;
  // Buffered text meets a full device only here, when it is flushed.
  if (failed) failure_ = std::strerror(errno);
  return !failed;
}

bool TextFileWriter::writeLinesAndClose(const std::vector<std::string>& lines) {
  bool written = true;
  for (const std::string& line : lines) {
    // No line end is added; each string must carry its own.
    written = tryWrite(line);
    if (!written) break;
  }
  // tryClose() stands first so that the file is closed even after a failed write. If both fail,
  // the reason from closing replaces the earlier one.
  written = tryClose() && written;
  if (!written) Debug::print(format("Couldn't write file: %s: %s", path_.c_str(), failure_.c_str()), 4);
  return written;
}

}  // namespace stelmar
