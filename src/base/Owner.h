#pragma once

#include <cstdint>

namespace stelmar {

// Who frees a block of memory (or a closure's context) that passes between components.
enum class Owner : int32_t {
  Receiver = 0,
  Stack = 1,
  Static = 2,
  Sender = 3,
  Unknown = 4,
};

inline constexpr int32_t kOwnerCount = 5;

// "Receiver", "Stack", ... or "Invalid enum type in Owner" for any other value.
const char* ownerName(Owner owner);

// Receiver and Sender blocks are freed by their holder; the other kinds never are.
inline bool ownerIsFreeable(Owner owner) {
  return owner == Owner::Receiver || owner == Owner::Sender;
}

}  // namespace stelmar
