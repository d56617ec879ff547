#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "draw/Image.h"
#include "graph/Frame.h"
#include "graph/FrameHeader.h"
#include "graph/Meta.h"
#include "graph/MetaValue.h"
#include "graph/Node.h"

namespace stelmar::graph_test {

// A content image that counts the live instances, so tests can see every image freed.
class TestImage : public Image {
 public:
  static inline std::atomic<int32_t> live{0};

  TestImage(int32_t width, int32_t height) : Image(width, height) { ++live; }

  Ref<Image> resizeTo(IntVector2D size) override { return makeRef<TestImage>(size.x, size.y); }
  Ref<Image> copy() override { return makeRef<TestImage>(width(), height()); }
  float distance(Image*, IntBox2D) override { return 0.0f; }

 protected:
  ~TestImage() override { --live; }
};

// A header that counts the live instances.
class TestHeader : public FrameHeader {
 public:
  static inline std::atomic<int32_t> live{0};

  TestHeader() { ++live; }

 protected:
  ~TestHeader() override { --live; }
};

// A meta object that counts the live instances.
class TestValue : public MetaValue {
 public:
  static inline std::atomic<int32_t> live{0};

  explicit TestValue(int32_t tag = 0) : tag(tag) { ++live; }
  ~TestValue() override { --live; }

  int32_t tag;
};

// A frame of a new header and a new 8 x 6 image (both at count 0) and an optional table.
inline Frame newFrame(Meta* meta = nullptr) {
  Frame frame = Frame::fromImage(new TestHeader(), new TestImage(8, 6));
  frame.setMeta(meta);
  return frame;
}

// Records what reaches it: the header serials, flags and each frame's table.
class RecordingSink : public SinkNode {
 public:
  struct Seen {
    int64_t serial;
    bool flushed;
    Meta* meta;
    Image* content;
    int32_t metaCount;
    int32_t headerCount;
  };

  void consume(Frame frame) override {
    const FrameHeader* header = frame.getHeader();
    seen.push_back(Seen{header == nullptr ? -1 : header->getSerial(), header != nullptr && header->isFlushed(),
                        frame.getMeta(), frame.getContent(), Meta::countOf(frame.getMeta()),
                        header == nullptr ? -1 : header->referenceCount()});
  }

  std::vector<int64_t> serials() const {
    std::vector<int64_t> result;
    for (const Seen& s : seen) result.push_back(s.serial);
    return result;
  }

  std::vector<Seen> seen;
};

// A filter that applies a function to each frame.
template <typename Function>
class LambdaFilter : public FilterNode {
 public:
  explicit LambdaFilter(Function function) : function_(function) {}
  Frame apply(Frame frame) override { return function_(frame); }

 private:
  Function function_;
};

template <typename Function>
LambdaFilter<Function>* newLambdaFilter(Function function) {
  return new LambdaFilter<Function>(function);
}

}  // namespace stelmar::graph_test
