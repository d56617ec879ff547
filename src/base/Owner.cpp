#include "base/Owner.h"

namespace stelmar {

const char* ownerName(Owner owner) {
  switch (owner) {
    case Owner::Receiver: return "Receiver";
    case Owner::Stack: return "Stack";
    case Owner::Static: return "Static";
    case Owner::Sender: return "Sender";
    case Owner::Unknown: return "Unknown";
  }
  return "Invalid enum type in Owner";
}

}  // namespace stelmar
