#pragma once

// The results handed to the host that it has not freed yet. A result the host frees a
// second time may already be gone; asking this set first tells that apart instead of
// releasing freed memory, and refuses a result the host was only shown in a callback.
#include <mutex>
#include <unordered_set>

#include "base/RefCounted.h"
#include "context/Result.h"

namespace stelmar {

class HostResults {
 public:
  // Gives the host the result's count.
  static Result* handOut(Ref<Result> result) {
    Result* raw = result.release();
    if (raw == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(mutex());
    held().insert(raw);
    return raw;
  }
  // True when the host held the result; it no longer does.
  static bool takeBack(const Result* result) {
    std::lock_guard<std::mutex> lock(mutex());
    return held().erase(result) == 1;
  }

 private:
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::unordered_set<const Result*>& held() {
    static auto* set = new std::unordered_set<const Result*>();  // outlives every host
    return *set;
  }
};

}  // namespace stelmar
