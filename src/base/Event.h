#pragma once

#include <functional>
#include <vector>

namespace stelmar {

// A multicast event: a head handler and a chain of handlers added after it. Calling the
// event runs the added handlers from the most recently added to the first, and the head's
// own handler last.
template <typename... Args>
class EventChain {
 public:
  using Handler = std::function<void(Args...)>;

  // A head whose own handler does nothing.
  EventChain() = default;
  explicit EventChain(Handler handler) : handler_(std::move(handler)) {}

  // Appends a handler at the end of the chain; answers the head.
  EventChain& add(Handler handler) {
    chain_.push_back(std::move(handler));
    return *this;
  }
  EventChain& append(Handler handler) { return add(std::move(handler)); }

  void call(Args... args) const {
    for (auto it = chain_.rbegin(); it != chain_.rend(); ++it) {
      if (*it) (*it)(args...);
    }
    if (handler_) handler_(args...);
  }

  const Handler& handler() const { return handler_; }
  size_t count() const { return chain_.size() + 1; }

 private:
  Handler handler_;
  std::vector<Handler> chain_;
};

using Event = EventChain<>;
template <typename T>
using Event1 = EventChain<T*>;
template <typename T1, typename T2>
using Event2 = EventChain<T1*, T2*>;

}  // namespace stelmar
