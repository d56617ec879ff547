/*
 * Closes the descriptor it owns and hands out copies on request.
 */
#include "context/ResultFence.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/Debug.h"
#include "base/Format.h"

namespace stelmar {

ResultFence::~ResultFence() {
  if (fd_ != -1 && ::close(fd_) != 0) {
    Debug::print("ResultFence: Error returned when closing file descriptor", 4);
  }
}

int32_t ResultFence::duplicate() const {
  if (fd_ < 0) {
    return -1;
  }
  // The copy has its own number, so closing either descriptor leaves the other usable.
  const int copy = ::dup(fd_);
  if (copy < 0) {
    Debug::print(format("ResultFence: cannot duplicate file descriptor %d (%s)", fd_, std::strerror(errno)), 4);
    return -1;
  }
  return copy;
}

}  // namespace stelmar
