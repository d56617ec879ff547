#pragma once

#include <stdexcept>
#include <string>

namespace stelmar {

// The exception every raised error carries. `namedType` records whether the raising
// code named its type (the printed line then had the "X: " prefix); what() is always
// the bare message.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message, bool namedType = false)
      : std::runtime_error(message), namedType_(namedType) {}

  bool namedType() const noexcept { return namedType_; }

 private:
  bool namedType_;
};

}  // namespace stelmar
