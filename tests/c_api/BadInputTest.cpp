// Bad input a host can hand the C interface, each case in a child process of its own
// whose standard output and error go into a pipe (as a host's would into a file): the
// case must print a message naming the function, and then either return a defined
// result or end the process the documented way. A sanitizer report is never an answer.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "BoundedChild.h"
#include "ContextSupport.h"
#include "stelmar.h"

namespace {

// What the parent demands of the child's wait status: returns means exit code 0, ends means death
// by SIGABRT. A child that leaves through _exit(3) matches neither, which is how a case reports a
// wrong value.
enum class Outcome { returns, ends };

// One row of the table. The run function executes in a forked child, so callbacks it registers or
// handles it abandons do not carry over into the next case. The message is searched as a substring
// of standard output and error taken together.
struct Case {
  const char* name;
  std::function<void()> run;
  Outcome outcome;
  std::string message;  // a text the output must hold
};

// Buffered like a host's output into a file or a pipe.
c_api_test::BoundedRun runInChild(const std::function<void()>& run) {
  // Capturing by reference is enough: the helper returns after it has reaped the child, and the
  // child works on its own forked copy.
  return c_api_test::runInBoundedChild([&run] {
    // Set inside the child, so the parent's stdout keeps its own buffering. Fully buffered text
    // reaches the pipe when the buffer fills or is flushed, and abort() need not flush it: an
    // ending case whose message was still in this buffer would fail the message check.
    std::setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);
    run();
  });
}

// The caller owns the returned settings; the cases below free them before they return.
stelmar_settings* cpuSettings() {
  stelmar_settings* settings = stelmar_settings_new();
  stelmar_settings_set_render_mode(settings, 4);
  return settings;
}

// A host buffer of 64 x 48 NV12 pixels, row stride 64, behind a record that says so.
uint8_t gHostPixels[64 * 48 * 3 / 2];
// Ignores which buffer is being locked and hands out the one static array, which is enough because
// each case creates a single buffer.
void lockHost(void*, int32_t, void** address, void*) { *address = gHostPixels; }
void unlockHost(void*, void*) {}
// The pixels have static storage, so there is nothing to release; the callback exists because
// freeing a graphic buffer without one ends the process.
void freeHost(void*, intptr_t, void*) {}

// The buffer is fixed at 64 x 48 with stride 64, 4608 bytes; the arguments describe just the image
// laid over it, so a case can make the two disagree. Stride 128 with chroma offset 6144 adds 24
// chroma rows of 128 bytes and reaches 9216. Stride 30000000 puts chroma at 1440000000, which
// still fits int32_t, but the end at 2160000000 does not.
stelmar_image* imageOverTheHostBuffer(int32_t width, int32_t height, int32_t stride, int32_t chromaOffset) {
  stelmar_graphic_buffer_register_callbacks(nullptr, nullptr, &freeHost, &lockHost, &unlockHost);
  stelmar_graphic_buffer* buffer = stelmar_graphic_buffer_new(gHostPixels, nullptr, 1, 64, 48, 64, 0x23, 0);
  // The image takes the buffer over, so this helper must not free it as well.
  return stelmar_graphic_buffer_yuv_420_semiplanar_new(buffer, width, height, stride, chromaOffset);
}

// Comparisons such as value <= 0 are false for NaN, so a setter that tests nothing else would
// store it.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
// Infinity is greater than zero and passes a plain sign check; refusing it takes a test for finite
// values.
const float kInfinity = std::numeric_limits<float>::infinity();

std::vector<Case> cases() {
  return {
      {"null settings", [] { stelmar_settings_set_render_mode(nullptr, 4); }, Outcome::ends,
       "stelmar_settings_set_render_mode: settings is NULL"},
      {"null settings for a context", [] { stelmar_context_new(nullptr); }, Outcome::ends,
       "stelmar_context_new: settings is NULL"},
      {"null image for an input", [] { stelmar_input_from_image(nullptr); }, Outcome::ends,
       "stelmar_input_from_image: image is NULL"},
      {"null fence", [] { stelmar_fence_duplicate_fd(nullptr); }, Outcome::ends,
       "stelmar_fence_duplicate_fd: fence is NULL"},
      {"raster of no pixels",
       [] {
         // Sixteen bytes hold 4 rows of stride 4, so the width of 0 is the one thing left to
         // refuse.
         uint8_t plane[16] = {};
         stelmar_raster_yuv_420_semiplanar_new(0, 4, 4, plane, plane);
       },
       Outcome::ends, "stelmar_raster_yuv_420_semiplanar_new: invalid size 0 x 4"},
      {"graphic-buffer image larger than its buffer", [] { imageOverTheHostBuffer(640, 480, 640, 640 * 480); },
       Outcome::ends,
       "stelmar_graphic_buffer_yuv_420_semiplanar_new: an image of 640 x 480 does not fit its graphic buffer of 64 x 48"},
      {"graphic-buffer image with a wider stride than its buffer", [] { imageOverTheHostBuffer(64, 48, 128, 128 * 48); },
       Outcome::ends,
       "stelmar_graphic_buffer_yuv_420_semiplanar_new: stride 128 and chroma offset 6144 reach 9216 bytes, beyond the "
       "4608 bytes of its graphic buffer"},
      {"graphic-buffer image of no pixels", [] { imageOverTheHostBuffer(0, 48, 64, 64 * 48); }, Outcome::ends,
       "stelmar_graphic_buffer_yuv_420_semiplanar_new: invalid size 0 x 48"},
      {"graphic-buffer image with a stride below its width", [] { imageOverTheHostBuffer(64, 48, 32, 64 * 48); },
       Outcome::ends, "stelmar_graphic_buffer_yuv_420_semiplanar_new: stride 32 is too small for width 64"},
      {"graphic-buffer image with chroma inside the luma rows", [] { imageOverTheHostBuffer(64, 48, 64, 100); },
       Outcome::ends, "stelmar_graphic_buffer_yuv_420_semiplanar_new: chroma offset 100 lies inside the 3072 luma bytes"},
      {"graphic-buffer image beyond 2 GB", [] { imageOverTheHostBuffer(64, 48, 30000000, 1440000000); },
       Outcome::ends, "stelmar_graphic_buffer_yuv_420_semiplanar_new: 2160000000 bytes exceed the buffer limit"},
      {"graphic-buffer image over no buffer",
       [] { stelmar_graphic_buffer_yuv_420_semiplanar_new(nullptr, 64, 48, 64, 64 * 48); }, Outcome::ends,
       "stelmar_graphic_buffer_yuv_420_semiplanar_new: the graphic buffer is NULL"},
      {"graphic-buffer image over a buffer another image took",
       [] {
         stelmar_graphic_buffer_register_callbacks(nullptr, nullptr, &freeHost, &lockHost, &unlockHost);
         stelmar_graphic_buffer* buffer = stelmar_graphic_buffer_new(gHostPixels, nullptr, 1, 64, 48, 64, 0x23, 0);
         // This first image must succeed and take the buffer; the same call repeated below is the
         // one that has to be refused, since two images would otherwise both free it.
         stelmar_graphic_buffer_yuv_420_semiplanar_new(buffer, 64, 48, 64, 64 * 48);
         stelmar_graphic_buffer_yuv_420_semiplanar_new(buffer, 64, 48, 64, 64 * 48);
       },
       Outcome::ends, "stelmar_graphic_buffer_yuv_420_semiplanar_new: the graphic buffer belongs to another image"},
      {"graphic-buffer image without a lock callback",
       [] {
         // Free and unlock are registered and the image below fits its buffer, which leaves the
         // absent lock callback as the sole reason to end.
         stelmar_graphic_buffer_register_callbacks(nullptr, nullptr, &freeHost, nullptr, &unlockHost);
         stelmar_graphic_buffer* buffer = stelmar_graphic_buffer_new(gHostPixels, nullptr, 1, 64, 48, 64, 0x23, 0);
         stelmar_graphic_buffer_yuv_420_semiplanar_new(buffer, 64, 48, 64, 64 * 48);
       },
       Outcome::ends, "stelmar_graphic_buffer_yuv_420_semiplanar_new: the host's lock callback is not registered"},
      {"graphic buffer freed after an image took it",
       [] {
         stelmar_graphic_buffer_register_callbacks(nullptr, nullptr, &freeHost, &lockHost, &unlockHost);
         stelmar_graphic_buffer* buffer = stelmar_graphic_buffer_new(gHostPixels, nullptr, 1, 64, 48, 64, 0x23, 0);
         stelmar_graphic_buffer_yuv_420_semiplanar_new(buffer, 64, 48, 64, 64 * 48);
         // Ownership moved to the image in the call above, so a free by the host would release the
         // buffer a second time when the image goes.
         stelmar_graphic_buffer_free(buffer);
       },
       Outcome::ends, "stelmar_graphic_buffer_free: the buffer belongs to an image, which frees it"},
      {"graphic buffer freed without a free callback",
       [] {
         // Creating a buffer works without a free callback; its absence counts once the buffer is
         // freed.
         stelmar_graphic_buffer_register_callbacks(nullptr, nullptr, nullptr, &lockHost, &unlockHost);
         // No image has taken this buffer, so the refusal cannot come from the ownership check.
         stelmar_graphic_buffer_free(stelmar_graphic_buffer_new(gHostPixels, nullptr, 1, 64, 48, 64, 0x23, 0));
       },
       Outcome::ends, "stelmar_graphic_buffer_free: the host's free callback is not registered"},
      {"graphic-buffer image that fits",
       [] {
         // The counterpart to the refusals above: 3072 luma bytes plus 24 chroma rows of 64 make
         // 4608, exactly the buffer's size, so the limit itself is still accepted.
         stelmar_image_free(imageOverTheHostBuffer(64, 48, 64, 64 * 48));
         // A successful call gives the parent no refusal to look for, so the case prints its own
         // text once the image has been created and freed.
         std::printf("stelmar_graphic_buffer_yuv_420_semiplanar_new fits\n");
       },
       Outcome::returns, "stelmar_graphic_buffer_yuv_420_semiplanar_new fits"},
      {"crop factor not a number",
       [] {
         stelmar_settings* settings = cpuSettings();
         stelmar_settings_set_stabilizer_crop_factor(settings, kNaN);
         // The refused NaN must leave the default of 1. _exit(3) makes the status nonzero, so a
         // wrong value fails the case even if the message was printed.
         if (stelmar_settings_get_stabilizer_crop_factor(settings) != 1.0f) _exit(3);
         stelmar_settings_free(settings);
       },
       Outcome::returns, "stelmar_settings_set_stabilizer_crop_factor: crop factor nan is not a positive number"},
      {"crop factor negative",
       [] {
         stelmar_settings* settings = cpuSettings();
         // A value other than the default goes in first, so a setter that fell back to 1 instead
         // of keeping 0.5 would be noticed.
         stelmar_settings_set_stabilizer_crop_factor(settings, 0.5f);
         stelmar_settings_set_stabilizer_crop_factor(settings, -2.0f);
         if (stelmar_settings_get_stabilizer_crop_factor(settings) != 0.5f) _exit(3);
         stelmar_settings_free(settings);
       },
       Outcome::returns, "crop factor -2 is not a positive number; keeping 0.5"},
      {"crop factor above one is clamped",
       [] {
         stelmar_settings* settings = cpuSettings();
         stelmar_settings_set_stabilizer_crop_factor(settings, 1.5f);
         if (stelmar_settings_get_stabilizer_crop_factor(settings) != 1.0f) _exit(3);
         stelmar_settings_free(settings);
         // Clamping is not a refusal, so the case supplies the text the parent searches for.
         std::printf("stelmar_settings_set_stabilizer_crop_factor clamped\n");
       },
       Outcome::returns, "stelmar_settings_set_stabilizer_crop_factor clamped"},
      {"frame rate infinite",
       [] {
         stelmar_settings* settings = cpuSettings();
         // Read rather than written as a number, so the case holds whatever the default frame rate
         // is.
         const float before = stelmar_settings_get_target_fps(settings);
         stelmar_settings_set_target_fps(settings, kInfinity);
         if (stelmar_settings_get_target_fps(settings) != before) _exit(3);
         stelmar_settings_free(settings);
       },
       Outcome::returns, "stelmar_settings_set_target_fps: inf frames per second is not a positive number"},
      {"frame rate zero",
       [] {
         stelmar_settings* settings = cpuSettings();
         // Zero is finite, so this tests the positive half of the rule, as infinity above tests
         // the finite half.
         stelmar_settings_set_target_fps(settings, 0.0f);
         stelmar_settings_free(settings);
       },
       Outcome::returns, "stelmar_settings_set_target_fps: 0 frames per second is not a positive number"},
      {"unknown render mode",
       [] {
         stelmar_settings* settings = stelmar_settings_new();
         // Unlike null settings, an unknown mode does not end the process: a context can still be
         // created and freed, and the child exits with 0.
         stelmar_settings_set_render_mode(settings, 7);
         stelmar_context_free(stelmar_context_new(settings));
       },
       Outcome::returns, "Render mode 7 is none of 0, 3 and 4: the context renders nothing"},
      {"gyro sampling every 0 ticks",
       [] {
         // Without captures the lambda converts to the plain function pointer a C interface takes.
         // The return type is spelled out because a bare nullptr would deduce std::nullptr_t.
         stelmar_gyro_sensor_new([](stelmar_date_time, stelmar_time_span, void*)
                                     -> stelmar_angular_velocity_measurements* { return nullptr; },
                                 stelmar_time_span{0}, nullptr);
       },
       Outcome::ends, "stelmar_gyro_sensor_new: sampling interval must be positive, got 0 ticks"},
      {"accelerometer sampling at a negative interval",
       [] {
         stelmar_accelerometer_new([](stelmar_date_time, stelmar_time_span, void*)
                                       -> stelmar_acceleration_measurements* { return nullptr; },
                                   stelmar_time_span{-5}, nullptr);
       },
       Outcome::ends, "stelmar_accelerometer_new: sampling interval must be positive, got -5 ticks"},
      {"buffered gyro sampling every 0 ticks", [] { stelmar_buffered_gyro_sensor_new(stelmar_time_span{0}); },
       Outcome::ends, "stelmar_buffered_gyro_sensor_new: sampling interval must be positive, got 0 ticks"},
      {"buffered accelerometer sampling every 0 ticks",
       [] { stelmar_buffered_acceleration_sensor_new(stelmar_time_span{0}); }, Outcome::ends,
       "stelmar_buffered_acceleration_sensor_new: sampling interval must be positive, got 0 ticks"},
      {"buffered lens position at INT64_MIN",
       [] { stelmar_buffered_lens_position_sensor_new(stelmar_time_span{INT64_MIN}); }, Outcome::ends,
       "stelmar_buffered_lens_position_sensor_new: sampling interval must be positive, got -9223372036854775808 ticks"},
      {"result freed twice",
       [] {
         stelmar_context* context = context_c_test::newCpuContext();
         context_c_test::HostFrame frame(64, 48);
         stelmar_result* result = stelmar_context_process(context, context_c_test::inputOf(frame, 1));
         stelmar_result_free(result);
         // The repeated free must be reported and survived, not end the process; reading released
         // memory to detect it would show up as a sanitizer report and fail the case.
         stelmar_result_free(result);
         stelmar_context_free(context);
       },
       Outcome::returns, "stelmar_result_free: the result was already freed by the host"},
  };
}

// Needed beside the status check because a report can hide behind an expected status:
// UndefinedBehaviorSanitizer by default prints "runtime error:" and carries on to exit code 0, and
// AddressSanitizer can be set to abort, which looks like a documented end.
bool sanitizerSpoke(const std::string& output) {
  for (const char* word : {"AddressSanitizer", "LeakSanitizer", "ThreadSanitizer", "runtime error:"}) {
    if (output.find(word) != std::string::npos) return true;
  }
  return false;
}

TEST(BadInput, EachCaseNamesTheFunctionThenReturnsOrEndsAsDocumented) {
  // The checks are EXPECTs, so a failing case does not stop the ones after it, and each failure
  // prints the child's whole output.
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const c_api_test::BoundedRun run = runInChild(c.run);
    EXPECT_FALSE(run.hung) << run.output;
    // Checked for ending cases too: SIGABRT alone would not show that the process ended for the
    // intended reason.
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
    EXPECT_FALSE(sanitizerSpoke(run.output)) << run.output;
    if (c.outcome == Outcome::returns) {
      // WEXITSTATUS has meaning only after a normal exit, so WIFEXITED has to come first.
      EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
    } else {
      // An error that reaches the C boundary ends the process through std::terminate.
      EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGABRT) << run.output;
    }
  }
}

}  // namespace
