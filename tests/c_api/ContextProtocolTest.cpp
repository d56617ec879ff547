// How a context answers its inputs around the edges of the result protocol: what a
// flush emits and prints.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ContextSupport.h"
#include "HostLog.h"
#include "stelmar.h"

namespace {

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

enum class Call { process, send };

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
