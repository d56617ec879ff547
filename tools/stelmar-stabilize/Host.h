#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "ImageFiles.h"
#include "Options.h"
#include "stelmar.h"

// What the library answered for one frame.
struct FrameOutcome {
  size_t index = 0;
  const Nv12Image* output = nullptr;
  int status = 0;
  stelmar_int_box_2d crop{};
};

// One context with the stabilizer on and a buffered gyro sensor, driven the way a
// recording host drives it: each frame is sent with its metadata and a render target,
// the results arrive on the library's callback in input order, and a bounded number of
// frames is in flight (the latency plus a few), so memory does not grow with the clip.
class StabilizingHost {
 public:
  using Sink = std::function<void(const FrameOutcome&)>;

  StabilizingHost(const Options& options, Sink sink);
  ~StabilizingHost();
  StabilizingHost(const StabilizingHost&) = delete;
  StabilizingHost& operator=(const StabilizingHost&) = delete;

  // Hands the set over to the buffered sensor.
  void pushGyro(stelmar_angular_velocity_measurements* set);
  // Hands the frame over; hands completed frames to the sink, in order, before it returns.
  void send(Nv12Image frame, double startSeconds);
  // Emits the frames the latency still holds and hands every one to the sink.
  void finish();

 private:
  struct Slot;
  static void onResult(stelmar_result* result, void* unused);
  void deliverCompleted(bool all);

  const Options& options_;
  Sink sink_;
  stelmar_motion_sensor* gyro_ = nullptr;  // owned by the context's settings
  stelmar_context* context_ = nullptr;
  size_t sent_ = 0;
  size_t inFlightLimit_;
  std::mutex mutex_;
  std::condition_variable completed_;
  std::deque<std::unique_ptr<Slot>> slots_;  // in input order
};

// The host's clock in nanoseconds for a time of the files.
uint64_t hostNanoseconds(double seconds);
