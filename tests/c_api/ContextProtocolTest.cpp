// How a context answers its inputs around the edges of the result protocol: process and
// send on one context, render modes that render nothing, and what a flush emits and
// prints. Cases that once hung or ended the host run in a bounded child process.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BoundedChild.h"
#include "ContextSupport.h"
#include "HostLog.h"
#include "stelmar.h"

namespace {

using c_api_test::childExpect;
using c_api_test::runInBoundedChild;
using context_c_test::HostFrame;
using context_c_test::inputOf;
using context_c_test::newCpuContext;
using context_c_test::userDataOf;

struct Delivery {
  void* userData;
  int status;
  stelmar_image* output;
};

// The callback takes no context of its own, so one recorder serves the process.
struct Deliveries {
  std::mutex mutex;
  std::vector<Delivery> seen;

  std::vector<Delivery> take() {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<Delivery> all;
    all.swap(seen);
    return all;
  }
};
Deliveries gDeliveries;

void record(stelmar_result* result, void*) {
  std::lock_guard<std::mutex> lock(gDeliveries.mutex);
  gDeliveries.seen.push_back({stelmar_result_get_user_data(result), stelmar_result_get_status(result),
                              stelmar_result_get_output_image(result)});
}

bool allLuma(const HostFrame& frame, uint8_t value) {
  const std::vector<uint8_t>& luma = frame.luma();
  return std::all_of(luma.begin(), luma.end(), [value](uint8_t v) { return v == value; });
}

std::string tagOf(void* userData) { return std::to_string(reinterpret_cast<intptr_t>(userData) - 1000); }

bool noChildMismatch(const std::string& output) { return output.find(c_api_test::kChildMismatch) == std::string::npos; }

// ---- process and send on one context -------------------------------------------------

enum class Call { process, send };

struct MixCase {
  const char* name;
  int latency;
  Call first;
  int firstCount;
};

// The first call kind takes the context for firstCount inputs, then one input of the
// other kind comes with its own render target; after a flush the other kind works.
void runMixedCalls(const MixCase& c) {
  stelmar_context* context = newCpuContext(c.latency);
  stelmar_context_register_callback(context, &record);
  stelmar_context_start(context);
  HostFrame frame(64, 48);
  HostFrame mixedTarget(64, 48, 77);
  for (int k = 1; k <= c.firstCount; ++k) {
    if (c.first == Call::send) {
      stelmar_context_send(context, inputOf(frame, k));
    } else {
      stelmar_result_free(stelmar_context_process(context, inputOf(frame, k)));
    }
  }
  if (c.first == Call::send) {
    stelmar_result* refused = stelmar_context_process(context, inputOf(frame, 100, mixedTarget.image()));
    childExpect(stelmar_result_get_status(refused) == STELMAR_RESULT_STATUS_PLACEHOLDER, "refused process status");
    childExpect(stelmar_result_get_output_image(refused) == nullptr, "refused process has an output image");
    childExpect(stelmar_result_get_user_data(refused) == userDataOf(100), "refused process user data");
    stelmar_result_free(refused);
  } else {
    stelmar_context_send(context, inputOf(frame, 100, mixedTarget.image()));
  }
  stelmar_context_flush(context);

  const std::vector<Delivery> delivered = gDeliveries.take();
  if (c.first == Call::send) {
    // Every sent input reached the callback once, in order; the refused process did not.
    childExpect(delivered.size() == static_cast<size_t>(c.firstCount),
                "sent inputs delivered: " + std::to_string(delivered.size()));
    for (size_t i = 0; i < delivered.size(); ++i) {
      childExpect(delivered[i].userData == userDataOf(static_cast<int>(i) + 1),
                  "delivery " + std::to_string(i) + " is input " + tagOf(delivered[i].userData));
    }
  } else {
    // The process calls' own results reach the callback too; the refused send comes
    // last, as a placeholder, and nothing was drawn into its target.
    const size_t answered = static_cast<size_t>(std::max(c.firstCount - c.latency, 0));
    childExpect(delivered.size() == answered + 1, "deliveries: " + std::to_string(delivered.size()));
    if (!delivered.empty()) {
      const Delivery& last = delivered.back();
      childExpect(last.userData == userDataOf(100), "last delivery is input " + tagOf(last.userData));
      childExpect(last.status == STELMAR_RESULT_STATUS_PLACEHOLDER,
                  "refused send status " + std::to_string(last.status));
      childExpect(last.output == nullptr, "refused send has an output image");
    }
  }
  childExpect(allLuma(mixedTarget, 77), "the refused call's target was drawn into");

  // The flush let the context go: the other kind takes it now.
  HostFrame target(64, 48, 77);
  if (c.first == Call::send) {
    for (int k = 1; k <= c.latency + 1; ++k) {
      stelmar_result* result = stelmar_context_process(context, inputOf(frame, 200 + k, target.image()));
      const int expected = k <= c.latency ? STELMAR_RESULT_STATUS_PLACEHOLDER : STELMAR_RESULT_STATUS_OK;
      childExpect(stelmar_result_get_status(result) == expected, "process after the flush, call " + std::to_string(k));
      stelmar_result_free(result);
    }
    childExpect(allLuma(target, 16), "process after the flush rendered nothing");
  } else {
    stelmar_context_send(context, inputOf(frame, 200, target.image()));
    stelmar_context_flush(context);
    const std::vector<Delivery> after = gDeliveries.take();
    childExpect(after.size() == 1 && after[0].userData == userDataOf(200) && after[0].output == target.image(),
                "send after the flush was not delivered with its target");
    childExpect(allLuma(target, 16), "send after the flush rendered nothing");
  }
  stelmar_context_stop(context);
  stelmar_context_free(context);
  std::printf("mixed calls done\n");
}

TEST(ContextProtocol, ProcessAndSendOnOneContextWithALatencyRefuseTheSecondKindUntilAFlush) {
  const MixCase cases[] = {
      {"send then process, latency 1", 1, Call::send, 1},
      {"send then process, latency 30", 30, Call::send, 40},
      {"process then send, latency 1", 1, Call::process, 2},
      {"process then send, latency 30", 30, Call::process, 40},
  };
  for (const MixCase& c : cases) {
    SCOPED_TRACE(c.name);
    const c_api_test::BoundedRun run = runInBoundedChild([&c] { runMixedCalls(c); });
    EXPECT_FALSE(run.hung) << "the mixed call never returned\n" << run.output;
    if (run.hung) continue;
    EXPECT_TRUE(run.exitedCleanly()) << run.output;
    EXPECT_TRUE(noChildMismatch(run.output)) << run.output;
    EXPECT_NE(run.output.find("mixed calls done"), std::string::npos) << run.output;
    const std::string refusal =
        c.first == Call::send ? "stelmar_context_process: the context takes its inputs through stelmar_context_send"
                              : "stelmar_context_send: the context takes its inputs through stelmar_context_process";
    EXPECT_NE(run.output.find(refusal), std::string::npos) << run.output;
  }
}

// Without a latency each frame leaves the graph in its own push, so the kinds alternate.
TEST(ContextProtocol, ProcessAndSendAlternateFreelyAtLatencyZero) {
  gDeliveries.take();
  stelmar_context* context = newCpuContext();
  stelmar_context_register_callback(context, &record);
  stelmar_context_start(context);
  HostFrame frame(64, 48);
  HostFrame target(64, 48, 77);
  c_api_test::HostLog log(4);
  stelmar_context_send(context, inputOf(frame, 1));
  stelmar_result* result = stelmar_context_process(context, inputOf(frame, 2, target.image()));
  EXPECT_EQ(stelmar_result_get_status(result), STELMAR_RESULT_STATUS_OK);
  EXPECT_EQ(stelmar_result_get_output_image(result), target.image());
  stelmar_result_free(result);
  stelmar_context_send(context, inputOf(frame, 3));
  stelmar_context_flush(context);
  const std::vector<Delivery> delivered = gDeliveries.take();
  ASSERT_EQ(delivered.size(), 3u);
  for (size_t i = 0; i < delivered.size(); ++i) {
    EXPECT_EQ(delivered[i].userData, userDataOf(static_cast<int>(i) + 1));
    EXPECT_EQ(delivered[i].status, STELMAR_RESULT_STATUS_OK);
  }
  EXPECT_FALSE(log.contains("cannot be mixed"));
  stelmar_context_free(context);
}

// ---- render modes that render nothing ---------------------------------------------------

void runUnknownRenderMode(int mode) {
  stelmar_settings* settings = stelmar_settings_new();
  stelmar_settings_set_render_mode(settings, mode);
  stelmar_settings_set_stabilizer_mode(settings, 1);
  stelmar_settings_set_stabilizer_latency(settings, 2);
  stelmar_context* context = stelmar_context_new(settings);
  stelmar_context_register_callback(context, &record);
  stelmar_context_start(context);
  HostFrame frame(64, 48, 90);
  HostFrame target(64, 48, 77);
  // Answered at once, the latency notwithstanding: nothing will ever be rendered.
  for (int k = 1; k <= 2; ++k) {
    stelmar_result* result = stelmar_context_process(context, inputOf(frame, k, k == 1 ? target.image() : nullptr));
    childExpect(stelmar_result_get_status(result) == STELMAR_RESULT_STATUS_PLACEHOLDER, "process status");
    childExpect(stelmar_result_get_output_image(result) == nullptr, "process has an output image");
    childExpect(stelmar_result_get_user_data(result) == userDataOf(k), "process user data");
    stelmar_result_free(result);
  }
  stelmar_context_send(context, inputOf(frame, 3, target.image()));
  stelmar_context_send(context, inputOf(frame, 4));
  stelmar_context_flush(context);
  const std::vector<Delivery> delivered = gDeliveries.take();
  childExpect(delivered.size() == 2, "send deliveries: " + std::to_string(delivered.size()));
  for (size_t i = 0; i < delivered.size(); ++i) {
    childExpect(delivered[i].userData == userDataOf(static_cast<int>(i) + 3), "send delivery order");
    childExpect(delivered[i].status == STELMAR_RESULT_STATUS_PLACEHOLDER, "send status");
    childExpect(delivered[i].output == nullptr, "send has an output image");
  }
  childExpect(allLuma(target, 77), "the render target was drawn into");
  childExpect(allLuma(frame, 90), "the input image was drawn into");
  stelmar_context_stop(context);
  stelmar_context_free(context);
  std::printf("render mode %d done\n", mode);
}

TEST(ContextProtocol, AnUnknownRenderModeAnswersEveryInputAndDrawsNothing) {
  for (const int mode : {-1, 1, 2, 5, 7, INT_MAX}) {
    SCOPED_TRACE(mode);
    const c_api_test::BoundedRun run = runInBoundedChild([mode] { runUnknownRenderMode(mode); });
    EXPECT_FALSE(run.hung) << run.output;
    if (run.hung) continue;
    EXPECT_TRUE(run.exitedCleanly()) << run.output;
    EXPECT_TRUE(noChildMismatch(run.output)) << run.output;
    EXPECT_NE(run.output.find("render mode " + std::to_string(mode) + " done"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Render mode " + std::to_string(mode) + " is none of 0, 3 and 4"), std::string::npos)
        << run.output;
  }
}

// ---- what a flush emits and prints -------------------------------------------------------

// Each sent input into a target of its own: the ones still held when the flush comes,
// also those in the delay after the stabilizer, leave it as status 1 with their picture
// drawn (the input's flat luma 16 at the centre).
TEST(ContextProtocol, EveryResultAFlushCompletesHasStatusOneAndItsPicture) {
  for (const int latency : {2, 20, 30}) {
    SCOPED_TRACE(latency);
    gDeliveries.take();
    stelmar_context* context = newCpuContext(latency);
    stelmar_context_register_callback(context, &record);
    stelmar_context_start(context);
    HostFrame frame(64, 48);
    std::vector<std::unique_ptr<HostFrame>> targets;
    const int sends = latency + 10;
    for (int k = 1; k <= sends; ++k) {
      targets.push_back(std::make_unique<HostFrame>(64, 48, 77));
      stelmar_context_send(context, inputOf(frame, k, targets.back()->image()));
    }
    stelmar_context_flush(context);
    const std::vector<Delivery> delivered = gDeliveries.take();
    ASSERT_EQ(delivered.size(), static_cast<size_t>(sends));
    for (int k = 1; k <= sends; ++k) {
      const Delivery& d = delivered[static_cast<size_t>(k - 1)];
      EXPECT_EQ(d.userData, userDataOf(k));
      EXPECT_EQ(d.status, k <= 10 ? STELMAR_RESULT_STATUS_OK : STELMAR_RESULT_STATUS_PLACEHOLDER) << "input " << k;
      EXPECT_EQ(d.output, targets[static_cast<size_t>(k - 1)]->image()) << "input " << k;
      const HostFrame& target = *targets[static_cast<size_t>(k - 1)];
      EXPECT_EQ(target.luma()[24 * 64 + 32], 16) << "input " << k;
    }
    stelmar_context_free(context);
  }
}

struct QuietCase {
  const char* name;
  int latency;
  Call call;
  int inputs;
  bool stop;  // else flush
};

// Held frames that no host target waits for are drained without a warning, and the
// look-ahead's window running past the last frame is the end of the stream, not a gap.
TEST(ContextProtocol, FlushAndStopDrainHeldFramesQuietly) {
  const QuietCase cases[] = {
      {"process, latency 20, flush", 20, Call::process, 40, false},
      {"process, latency 30, stop", 30, Call::process, 40, true},
      {"process before the look-ahead fills, stop", 30, Call::process, 10, true},
      {"send before the look-ahead fills, flush", 30, Call::send, 10, false},
  };
  for (const QuietCase& c : cases) {
    SCOPED_TRACE(c.name);
    gDeliveries.take();
    stelmar_context* context = newCpuContext(c.latency);
    stelmar_context_register_callback(context, &record);
    stelmar_context_start(context);
    HostFrame frame(64, 48);
    std::vector<std::string> lines;
    {
      c_api_test::HostLog log(3);
      for (int k = 1; k <= c.inputs; ++k) {
        if (c.call == Call::send) {
          stelmar_context_send(context, inputOf(frame, k));
        } else {
          stelmar_result_free(stelmar_context_process(context, inputOf(frame, k)));
        }
      }
      if (c.stop) {
        stelmar_context_stop(context);
      } else {
        stelmar_context_flush(context);
      }
      lines = log.lines();
    }
    for (const std::string& line : lines) {
      EXPECT_EQ(line.find("Failed to allocate output image!"), std::string::npos) << line;
      EXPECT_EQ(line.find("does not exist"), std::string::npos) << line;
    }
    // Nothing is lost on the way: each sent input and each answered process call.
    const size_t expected =
        c.call == Call::send ? static_cast<size_t>(c.inputs) : static_cast<size_t>(std::max(c.inputs - c.latency, 0));
    EXPECT_EQ(gDeliveries.take().size(), expected);
    stelmar_context_free(context);
  }
}

}  // namespace
