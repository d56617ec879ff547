#pragma once

#include <cstdint>

namespace stelmar {

// The native fence descriptor of the GPU work behind a result; -1 when there is none.
// The fence owns the descriptor and closes it when released.
class ResultFence {
 public:
  explicit ResultFence(int32_t fd = -1) : fd_(fd) {}
  ResultFence(const ResultFence&) = delete;
  ResultFence& operator=(const ResultFence&) = delete;
  // A failing close is reported at level 4: it must not end the host process from
  // stelmar_result_free.
  ~ResultFence();

  int32_t fd() const { return fd_; }
  // A new descriptor for the same fence, owned by the caller; -1 without a fence or
  // when the duplicate cannot be made.
  int32_t duplicate() const;

 private:
  int32_t fd_;
};

}  // namespace stelmar
