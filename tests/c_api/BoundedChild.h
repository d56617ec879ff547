#pragma once

// A case run in a child process of its own, for behaviour that once hung or ended the
// process: the child's standard output and error go into a pipe the parent reads. A
// child still running when the bound has passed is killed and reported as hung; the
// bound only keeps a hanging case from hanging the suite, it is never what passes.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>

namespace c_api_test {

struct BoundedRun {
  std::string output;
  int status = 0;
  bool hung = false;

  bool exitedCleanly() const { return !hung && WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

inline BoundedRun runInBoundedChild(const std::function<void()>& run,
                                    std::chrono::seconds bound = std::chrono::seconds(60)) {
  BoundedRun result;
  int fds[2];
  if (pipe(fds) != 0) {
    result.output = "pipe failed";
    result.status = -1;
    return result;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[1]);
    run();
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(0);
  }
  close(fds[1]);
  const auto deadline = std::chrono::steady_clock::now() + bound;
  char buffer[4096];
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    if (left.count() <= 0) {
      result.hung = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd readable{fds[0], POLLIN, 0};
    if (poll(&readable, 1, static_cast<int>(left.count())) <= 0) continue;
    const ssize_t n = read(fds[0], buffer, sizeof(buffer));
    if (n <= 0) break;
    result.output.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  waitpid(pid, &result.status, 0);
  return result;
}

// What a child prints for a check that failed; the parent fails on any such line.
constexpr const char* kChildMismatch = "CHILD MISMATCH: ";

inline void childExpect(bool holds, const std::string& what) {
  if (!holds) std::printf("%s%s\n", kChildMismatch, what.c_str());
}

}  // namespace c_api_test
