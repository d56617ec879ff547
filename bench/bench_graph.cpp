// One push through a processing graph: a wrapper around ten filters in a row, a
// three-way fan-out and a merge of the three branches. Reports nanoseconds and heap
// allocations per frame, beside the same work done as direct virtual calls.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "draw/Image.h"
#include "graph/FrameHeader.h"
#include "graph/Graph.h"
#include "graph/GraphHost.h"
#include "graph/MergeNode.h"
#include "graph/NodeGroup.h"

namespace {

std::atomic<int64_t> allocations{0};

}  // namespace

// Kept out of line so that the compiler never pairs an inlined new with the free below.
[[gnu::noinline]] void* operator new(size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace stelmar {
namespace {

class BenchImage : public Image {
 public:
  BenchImage() : Image(1920, 1080) {}
  Ref<Image> resizeTo(IntVector2D) override { return nullptr; }
  Ref<Image> copy() override { return nullptr; }
  float distance(Image*, IntBox2D) override { return 0.0f; }
};

// A filter that does as little as a filter can: touch the frame and pass it on.
class PassFilter : public FilterNode {
 public:
  Frame apply(Frame frame) override {
    benchmark::DoNotOptimize(frame.getContent());
    return frame;
  }
};

class BenchGroup : public NodeGroup {
 public:
  void populate(NodeGroupBuilder& builder) override {
    for (int i = 0; i < 10; ++i) builder.add(std::make_unique<PassFilter>());
    Node* last = builder.getLastChild();
    Node* merge = builder.addChild(std::make_unique<MergeNode>(3, 4));
    for (int i = 0; i < 3; ++i) {
      Node* branch = builder.addChild(std::make_unique<PassFilter>());
      last->connect(branch);
      branch->connectTo(merge, i);
    }
    builder.setLastChild(merge);
  }
};

void countFrame(Frame, void* context) { ++*static_cast<int64_t*>(context); }

void BM_GraphPush(benchmark::State& state) {
  Graph graph(nullptr);
  graph.setRoot(std::make_unique<GraphIoWrapper>(std::make_unique<BenchGroup>()));
  GraphHost host;
  host.init(&graph, false);
  int64_t outputs = 0;
  host.addOutputCallback(&countFrame, &outputs, Owner::Unknown, false);
  Ref<FrameHeader> header = makeRef<FrameHeader>();
  Ref<Image> image = makeRef<BenchImage>();
  const int64_t before = allocations.load();
  for (auto _ : state) host.push(Frame::fromImage(header.get(), image.get()));
  const int64_t allocated = allocations.load() - before;
  if (outputs != state.iterations()) state.SkipWithError("a frame did not reach the output");
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(allocated) / static_cast<double>(state.iterations()));
  state.counters["ns/frame"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GraphPush);

// The peer: the same fourteen steps as virtual calls on the frame, no ports, counts or
// tables.
struct Step {
  virtual ~Step() = default;
  virtual Frame run(Frame frame) = 0;
};
struct PassStep : Step {
  Frame run(Frame frame) override {
    benchmark::DoNotOptimize(frame.getContent());
    return frame;
  }
};

void BM_DirectVirtualCalls(benchmark::State& state) {
  std::unique_ptr<Step> steps[14];
  for (auto& step : steps) step = std::make_unique<PassStep>();
  Ref<FrameHeader> header = makeRef<FrameHeader>();
  Ref<Image> image = makeRef<BenchImage>();
  const int64_t before = allocations.load();
  for (auto _ : state) {
    Frame frame = Frame::fromImage(header.get(), image.get());
    for (int i = 0; i < 10; ++i) frame = steps[i]->run(frame);
    Frame branches[3];
    for (int i = 0; i < 3; ++i) branches[i] = steps[10 + i]->run(frame);
    frame = steps[13]->run(branches[0]);
    benchmark::DoNotOptimize(frame);
  }
  state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocations.load() - before) /
                                                      static_cast<double>(state.iterations()));
  state.counters["ns/frame"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DirectVirtualCalls);

}  // namespace
}  // namespace stelmar

BENCHMARK_MAIN();
