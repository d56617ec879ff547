// Two processing contexts linked as proxy source and target, each driven by its own
// host thread, as two camera streams of one device would be.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ContextTestSupport.h"
#include "LogCapture.h"
#include "context/ProcessingContext.h"
#include "context/Result.h"
#include "pipeline/MainGraph.h"
#include "pipeline/ProxyFilter.h"

namespace stelmar {
namespace {

using context_test::cpuSettings;
using context_test::EchoFilter;
using context_test::taggedInput;
using context_test::warpedBy;

// Builds a context that holds exactly one of the two proxy roles, never both. The role is set on
// the settings before they are moved into create(), so it is fixed by the time the graph behind
// proxyNode() exists.
std::unique_ptr<ProcessingContext> proxyContext(bool source) {
  auto settings = cpuSettings(source ? 0 : 2);
  if (source) {
    settings->setProxySource(1);
  } else {
    settings->setProxyTarget(2);
  }
  return ProcessingContext::create(std::move(settings), warpedBy<EchoFilter>());
}

// The source gets 300 frames and the target 60, with no pacing between the threads, so the source
// may run far ahead. Whatever the interleaving, the link has to stay bounded and both contexts
// have to drain and shut down.
TEST(ProxyContextStress, ASourceRunningAheadOfItsTargetOnTwoThreads) {
  LogCapture log(3);
  std::unique_ptr<ProcessingContext> source = proxyContext(true);
  std::unique_ptr<ProcessingContext> target = proxyContext(false);
  ASSERT_NE(source->proxyNode(), nullptr);
  ASSERT_NE(target->proxyNode(), nullptr);
  // The target is the first argument and the source the second. Linking happens before either
  // start(), so no frame is processed on a half-linked pair.
  StelmarContext::setProxy(*target, *source);
  target->start();
  source->start();
  constexpr int kSourceFrames = 300;
  constexpr int kTargetFrames = 60;
  auto frameAt = [](int index) {
    auto input = taggedInput(index);
    // The stamp depends on the index alone, so equal indices on the two threads carry equal
    // timestamps: index 10 gives 1003333330 ticks on both sides.
    input->header().setTimestamp(DateTime::fromTicks(1000000000ull + 333333ull * static_cast<uint64_t>(index)));
    return input;
  };
  std::thread sourceThread([&] {
    for (int i = 0; i < kSourceFrames; ++i) source->process(frameAt(i));
  });
  std::thread targetThread([&] {
    // Steps of five give indices 0, 5, ... 295, all inside the source's 0 to 299, so each target
    // frame has a source frame with the same timestamp.
    for (int i = 0; i < kTargetFrames; ++i) target->process(frameAt(i * 5));
  });
  // Both host threads must be done before the link is inspected and the contexts are flushed from
  // this thread.
  sourceThread.join();
  targetThread.join();
  auto* link = dynamic_cast<ProxyFilter*>(target->proxyNode());
  ASSERT_NE(link, nullptr);
  EXPECT_LE(link->pendingRecords(), LocalProxyChannel::kMaxRecords);
  target->flush();
  source->flush();
  target.reset();
  source.reset();
}

// The first call breaks only the target role. The second swaps the source into the target position
// and breaks both, so the message about the source must appear even though the target is wrong
// too.
TEST(ProxyContext, LinkingNeedsBothRolesAndOnlyReportsWhatIsMissing) {
  LogCapture log(3);
  std::unique_ptr<ProcessingContext> plain = ProcessingContext::create(cpuSettings(), warpedBy<EchoFilter>());
  std::unique_ptr<ProcessingContext> source = proxyContext(true);
  StelmarContext::setProxy(*plain, *source);
  EXPECT_TRUE(log.contains("Context should be configured as proxy target before setting up connection!"));
  StelmarContext::setProxy(*source, *plain);
  EXPECT_TRUE(log.contains("Context should be configured as proxy source before setting up connection!"));
  // A refused link leaves the node's mode as it was.
  EXPECT_EQ(dynamic_cast<ProxyFilter*>(source->proxyNode())->mode(), ProxyMode::unlinked);
}

}  // namespace
}  // namespace stelmar
