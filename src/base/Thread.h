#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace stelmar {

// A platform thread on a function. Created stopped; start runs it. Its end is recorded
// in a flag, so waiting for it with a time limit needs no liveness probe of a thread
// that may already have been joined. Destroying a thread that was started and neither
// joined nor detached joins it.
class Thread {
 public:
  explicit Thread(std::function<void()> body);
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  void start();
  // Blocks until the function has returned. Only one thread may join.
  void join();
  // Answers whether the function returned within the milliseconds; joins when it did.
  bool timedJoin(double milliseconds);
  void detach();
  // Cancelling a thread is a no-op: running work is never interrupted.
  void cancel() {}

  bool started() const { return started_; }
  bool finished() const;

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
  };

  std::function<void()> body_;
  std::shared_ptr<State> state_;
  std::thread thread_;
  bool started_ = false;
};

}  // namespace stelmar
