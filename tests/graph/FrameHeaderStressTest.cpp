#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "GraphTestSupport.h"

namespace stelmar {
namespace {

using graph_test::TestHeader;
using graph_test::TestImage;
using graph_test::TestValue;

// Values are registered with one header from several threads while frames of it are
// released on others; the last release, wherever it happens, frees everything once.
TEST(FrameHeaderStressTest, RegistrationAndLastReleaseFromManyThreads) {
  const int32_t values = TestValue::live;
  const int32_t headers = TestHeader::live;
  const int32_t images = TestImage::live;
  for (int round = 0; round < 20; ++round) {
    Frame frame = Frame::fromImage(new TestHeader(), new TestImage(2, 2));
    frame.setMeta(Meta::create(4));
    constexpr int kThreads = 4;
    for (int i = 0; i < kThreads; ++i) frame.retain();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([frame]() {
        for (int i = 0; i < 50; ++i) frame.getHeader()->addMetaValue(new TestValue(i));
        frame.release();
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
  EXPECT_EQ(TestValue::live, values);
  EXPECT_EQ(TestHeader::live, headers);
  EXPECT_EQ(TestImage::live, images);
}

}  // namespace
}  // namespace stelmar
