// A frame through the pass-through path of a graph (a wrapper, ten filters, a three-way
// fan-out and a merge) allocates nothing once the graph has run: the per-frame tables
// and their fan-out and merge copies are reused. The count comes from a replacement of
// the global allocation functions that counts only inside a CountedScope, so the other
// tests of this executable are not disturbed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "graph/FrameHeader.h"
#include "graph/Graph.h"
#include "graph/GraphHost.h"
#include "graph/MergeNode.h"
#include "graph/NodeGroup.h"

namespace {

std::atomic<int32_t> countingScopes{0};
std::atomic<int64_t> countedAllocations{0};

void* allocate(size_t size) {
  if (countingScopes.load(std::memory_order_relaxed) > 0) countedAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

// Allocations made while one is alive, on any thread.
class CountedScope {
 public:
  CountedScope() : start_(countedAllocations.load()) { countingScopes.fetch_add(1); }
  ~CountedScope() { countingScopes.fetch_sub(1); }
  int64_t allocations() const { return countedAllocations.load() - start_; }

 private:
  int64_t start_;
};

}  // namespace

// Out of line, so that no inlined new is ever paired with a free of another kind.
[[gnu::noinline]] void* operator new(size_t size) { return allocate(size); }
[[gnu::noinline]] void* operator new[](size_t size) { return allocate(size); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace stelmar {
namespace {

class PlainImage : public Image {
 public:
  PlainImage() : Image(64, 48) {}
  Ref<Image> resizeTo(IntVector2D) override { return nullptr; }
  Ref<Image> copy() override { return nullptr; }
  float distance(Image*, IntBox2D) override { return 0.0f; }
};

class PassFilter : public FilterNode {
 public:
  Frame apply(Frame frame) override { return frame; }
};

// A filter that stores a value in the frame's table, so tables are written on the way.
class MarkFilter : public FilterNode {
 public:
  explicit MarkFilter(MetaValue* value) : value_(value) {}
  Frame apply(Frame frame) override { return frame.getMeta() == nullptr ? frame : frame.setMetaEntry(0, value_); }

 private:
  MetaValue* value_;
};

class FanOutGroup : public NodeGroup {
 public:
  explicit FanOutGroup(MetaValue* mark) : mark_(mark) {}
  void populate(NodeGroupBuilder& builder) override {
    builder.add(std::make_unique<MarkFilter>(mark_));
    for (int i = 0; i < 9; ++i) builder.add(std::make_unique<PassFilter>());
    Node* last = builder.getLastChild();
    Node* merge = builder.addChild(std::make_unique<MergeNode>(3, 4));
    for (int i = 0; i < 3; ++i) {
      Node* branch = builder.addChild(std::make_unique<PassFilter>());
      last->connect(branch);
      branch->connectTo(merge, i);
    }
    builder.setLastChild(merge);
  }

 private:
  MetaValue* mark_;
};

void countFrame(Frame frame, void* context) {
  if (frame.getMeta() != nullptr && frame.getMeta()->get(0) != nullptr) ++*static_cast<int64_t*>(context);
}

TEST(PassThroughAllocationTest, AFrameThroughFanOutAndMergeAllocatesNothing) {
  Graph graph(nullptr);
  graph.requireMetaSize(4);
  // Registered with the header by the first frame, which frees it.
  auto* mark = new MetaBox<int32_t>(7);
  graph.setRoot(std::make_unique<GraphIoWrapper>(std::make_unique<FanOutGroup>(mark)));
  GraphHost host;
  host.init(&graph, false);
  int64_t marked = 0;
  host.addOutputCallback(&countFrame, &marked, Owner::Unknown, false);
  Ref<FrameHeader> header = makeRef<FrameHeader>();
  Ref<Image> image = makeRef<PlainImage>();
  // The first frames fill the reuse lists.
  for (int i = 0; i < 4; ++i) host.push(Frame::fromImage(header.get(), image.get()));
  int64_t allocations = 0;
  {
    const CountedScope scope;
    for (int i = 0; i < 100; ++i) host.push(Frame::fromImage(header.get(), image.get()));
    allocations = scope.allocations();
  }
  EXPECT_EQ(allocations, 0);
  // Every frame reached the output with the table value set on the way.
  EXPECT_EQ(marked, 104);
  EXPECT_EQ(header->referenceCount(), 1);
  // Ours and the header's, which keeps the input image; no frame is left holding one.
  EXPECT_EQ(image->referenceCount(), 2);
}

// The counter itself: an allocation inside the scope is seen, one outside is not.
TEST(PassThroughAllocationTest, TheScopeCountsOnlyItsOwnAllocations) {
  auto outside = std::make_unique<int>(1);
  int64_t seen = 0;
  {
    const CountedScope scope;
    auto inside = std::make_unique<int>(2);
    seen = scope.allocations();
  }
  EXPECT_EQ(seen, 1);
}

}  // namespace
}  // namespace stelmar
