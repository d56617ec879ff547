/*
 * Runs frames through the library's stabilizer and hands the results to a sink in input order.
 * send wraps a frame in a Slot, queues it and passes it to the context; the callback marks the
 * Slot done under the mutex, and deliverCompleted takes finished Slots from the front of the
 * queue. The sink is called from send and finish, on the caller's thread, never from the callback.
 * Gyro samples take their own way in through pushGyro, and finish comes after the last send.
 */
#include "Host.h"

#include <cmath>

#include "TextLines.h"

// Holds what one frame needs while the library works on it. The two image handles are made over
// the pixels of input and output, so these buffers have to stay put until the result is in.
struct StabilizingHost::Slot {
  StabilizingHost* host = nullptr;
  size_t index = 0;
  Nv12Image input;
  Nv12Image output;
  stelmar_image* inputImage = nullptr;
  stelmar_image* target = nullptr;
  bool done = false;  // guarded by the host's mutex
  int status = 0;
  stelmar_int_box_2d crop{};
};

uint64_t hostNanoseconds(double seconds) {
  // The readers keep times within [kEarliestTime, kLatestTime], so this is positive and
  // far below 2^63.
  return static_cast<uint64_t>(std::llround((seconds + kClockBase) * 1e9));
}

namespace {

// The library counts in whole nanoseconds: 2.5 ms becomes 2500000.
stelmar_time_span milliseconds(double ms) { return stelmar_time_span_from_nanoseconds(std::llround(ms * 1e6)); }

}  // namespace

// With a latency of 30 the limit is 34 frames, so the 35th queued frame makes send wait for the
// oldest. A limit not above the latency could wait for a frame the stabilizer is still holding
// back.
StabilizingHost::StabilizingHost(const Options& options, Sink sink)
    : options_(options), sink_(std::move(sink)), inFlightLimit_(static_cast<size_t>(options.latency) + 4) {
  stelmar_settings* settings = stelmar_settings_new();
  stelmar_settings_set_render_mode(settings, options.renderMode);
  stelmar_settings_set_stabilizer_mode(settings, 1);
  stelmar_settings_set_stabilizer_latency(settings, options.latency);
  stelmar_settings_set_stabilizer_crop_factor(settings, static_cast<float>(options.cropFactor));
  gyro_ = stelmar_buffered_gyro_sensor_new(milliseconds(options.gyroIntervalMs));
  stelmar_settings_register_motion_sensor(settings, gyro_);
  context_ = stelmar_context_new(settings);
  stelmar_context_register_callback(context_, &StabilizingHost::onResult);
  stelmar_context_start(context_);
}

StabilizingHost::~StabilizingHost() {
  // The context goes first, because its callback writes to the slots and its work uses their
  // images. Slots already delivered have freed their images and left the queue.
  stelmar_context_free(context_);
  for (const auto& slot : slots_) {
    stelmar_image_free(slot->inputImage);
    stelmar_image_free(slot->target);
  }
}

void StabilizingHost::pushGyro(stelmar_angular_velocity_measurements* set) { stelmar_buffered_gyro_sensor_update(gyro_, set); }

void StabilizingHost::onResult(stelmar_result* result, void*) {
  auto* slot = static_cast<Slot*>(stelmar_result_get_user_data(result));
  if (slot == nullptr) return;
  const int status = stelmar_result_get_status(result);
  const stelmar_int_box_2d crop = stelmar_result_get_crop_region(result);
  // The result is read before the lock is taken, to hold it briefly. done is set together with
  // status and crop, so whoever sees it under the mutex sees both.
  std::lock_guard<std::mutex> lock(slot->host->mutex_);
  slot->status = status;
  slot->crop = crop;
  slot->done = true;
  slot->host->completed_.notify_all();
}

void StabilizingHost::send(Nv12Image frame, double startSeconds) {
  auto slot = std::make_unique<Slot>();
  slot->host = this;
  slot->index = sent_++;
  slot->input = std::move(frame);
  slot->output = Nv12Image::blank(slot->input.width, slot->input.height);
  slot->inputImage = stelmar_raster_yuv_420_semiplanar_new(slot->input.width, slot->input.height, slot->input.stride,
                                                           slot->input.luma(), slot->input.chroma());
  slot->target = stelmar_raster_yuv_420_semiplanar_new(slot->output.width, slot->output.height, slot->output.stride,
                                                       slot->output.luma(), slot->output.chroma());
  stelmar_input* input = stelmar_input_from_image(slot->inputImage);
  stelmar_input_set_timestamp(input, stelmar_date_time_from_nanoseconds(hostNanoseconds(startSeconds)));
  // A value that was not given is not set at all, which leaves the library's default in force.
  if (options_.rollingShutterMs) stelmar_input_set_rolling_shutter_time(input, milliseconds(*options_.rollingShutterMs));
  if (options_.exposureMs) stelmar_input_set_exposure_time(input, milliseconds(*options_.exposureMs));
  if (options_.focalLength) stelmar_input_set_focal_length(input, static_cast<float>(*options_.focalLength));
  stelmar_input_set_render_target(input, slot->target);
  // The callback finds its way back through this pointer. It stays valid when the unique_ptr moves
  // into the queue, since only the ownership moves.
  stelmar_input_set_user_data(input, slot.get());
  {
    // Queued before the context gets the input, so a result that arrives at once finds its Slot
    // owned by the queue.
    std::lock_guard<std::mutex> lock(mutex_);
    slots_.push_back(std::move(slot));
  }
  stelmar_context_send(context_, input);
  deliverCompleted(false);
}

void StabilizingHost::finish() {
  // The flush makes the library complete the frames it holds back; without it the wait for them
  // below might not end.
  stelmar_context_flush(context_);
  deliverCompleted(true);
}

void StabilizingHost::deliverCompleted(bool all) {
  for (;;) {
    std::unique_ptr<Slot> slot;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (slots_.empty()) return;
      // The oldest frame must be done once too many are in flight (the graph has pushed
      // it out by now) or when everything is being delivered (the flush completed it).
      if (all || slots_.size() > inFlightLimit_) {
        completed_.wait(lock, [this] { return slots_.front()->done; });
      } else if (!slots_.front()->done) {
        return;
      }
      // Taken out under the lock, then delivered without it, so a slow sink does not block the
      // callback.
      slot = std::move(slots_.front());
      slots_.pop_front();
    }
    stelmar_image_free(slot->inputImage);
    stelmar_image_free(slot->target);
    // output points into the Slot, which is destroyed at the end of this pass: a sink that wants
    // the pixels later has to copy them.
    const FrameOutcome outcome{slot->index, &slot->output, slot->status, slot->crop};
    sink_(outcome);
  }
}
