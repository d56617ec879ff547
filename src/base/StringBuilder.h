#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace stelmar {

// Collects string pieces and joins them; the CSV reader and writer build fields and
// rows with it. The builder owns its pieces.
class StringBuilder {
 public:
  explicit StringBuilder(int32_t capacity = 32);

  void append(std::string piece) { parts_.push_back(std::move(piece)); }
  void appendChar(char c) { parts_.emplace_back(1, c); }
  // Inserts before piece index; 0 <= index <= count, else an error is raised.
  void insert(int32_t index, std::string piece);
  void insertChar(int32_t index, char c) { insert(index, std::string(1, c)); }

  // The piece at index; an index outside the pieces raises an error.
  const std::string& piece(int32_t index) const;
  int32_t count() const { return static_cast<int32_t>(parts_.size()); }

  // The pieces with the separator between them (none before the first or after the last).
  std::string join(std::string_view separator) const;
  std::string joinChar(char separator) const { return join(std::string_view(&separator, 1)); }
  std::string toString() const { return join(""); }

 private:
  std::vector<std::string> parts_;
};

}  // namespace stelmar
