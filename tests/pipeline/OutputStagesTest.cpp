// The stages at the edges of the chain: coordinate converters, the GPU adapters' CPU
// paths, the CPU output stage, the frame listeners and the sensor poll.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "LogCapture.h"
#include "Raises.h"
#include "draw/ImageContext.h"
#include "draw/RasterMonochrome.h"
#include "draw/RasterRgba.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "graph/FrameHeader.h"
#include "graph/Graph.h"
#include "pipeline/CoordinateSystemConverter.h"
#include "pipeline/GpuAdapters.h"
#include "pipeline/OutputStage.h"
#include "pipeline/SensorPollFilter.h"
#include "sensors/OrientationProviders.h"
#include "sensors/SensorKinds.h"
#include "settings/Settings.h"

namespace stelmar {
namespace {

// A YUV raster whose luma and chroma bytes tell their position apart.
Ref<RasterYuv420Semiplanar> pattern(int32_t width, int32_t height) {
  Ref<RasterYuv420Semiplanar> image = RasterYuv420Semiplanar::create(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      image->setPixel(x, y, ColorYuv(static_cast<uint8_t>(10 + 7 * x + 31 * y),
                                     static_cast<uint8_t>(20 + 5 * (x / 2) + 40 * (y / 2)),
                                     static_cast<uint8_t>(200 - 3 * (x / 2) - 20 * (y / 2))));
    }
  }
  return image;
}

// Every pixel of out equals in mirrored as asked.
void expectMirrored(const RasterYuv420Semiplanar& out, const RasterYuv420Semiplanar& in, bool flipX, bool flipY) {
  ASSERT_EQ(out.width(), in.width());
  ASSERT_EQ(out.height(), in.height());
  int32_t wrong = 0;
  for (int32_t y = 0; y < in.height(); ++y) {
    for (int32_t x = 0; x < in.width(); ++x) {
      const ColorYuv a = out.getPixel(x, y);
      const ColorYuv b = in.getPixel(flipX ? in.width() - 1 - x : x, flipY ? in.height() - 1 - y : y);
      wrong += a.y != b.y || a.u != b.u || a.v != b.v ? 1 : 0;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// A frame over a new header holding the content as input image.
class StageTest : public ::testing::Test {
 protected:
  StageTest() : graph_(context_.get()) {}

  Frame frameOf(Image* content, Image* output = nullptr) {
    FrameHeader* header = new FrameHeader();
    header->setInputImage(content);
    if (output != nullptr) header->setOutputImage(output);
    header->setOutputSize(content->size());
    Frame frame = Frame::fromImage(header, content);
    frame.retain();
    held_.push_back(frame);
    return frame;
  }
  // Runs the node as the graph would, keeping the result's counts until the test ends.
  Frame run(FilterNode& node, Frame frame) {
    node.setGraph(&graph_);
    frame.retain();
    Frame result;
    try {
      result = node.process(frame);
    } catch (...) {
      // A stage that raises hands no result on: the count it was given is this test's.
      frame.release();
      throw;
    }
    held_.push_back(result);
    return result;
  }
  ~StageTest() override {
    for (const Frame& frame : held_) frame.release();
  }

  std::unique_ptr<CpuContext> context_ = CpuContext::create();
  Graph graph_;
  std::vector<Frame> held_;
};

TEST_F(StageTest, ConverterFlipsTheAxesWhoseBitsDiffer) {
  struct Case {
    int32_t from, to;
    bool flipX, flipY;
  };
  const Case cases[] = {{3, 0, true, true}, {1, 2, true, true}, {2, 3, true, false}, {0, 2, false, true}};
  Ref<RasterYuv420Semiplanar> input = pattern(8, 6);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    auto converter = CoordinateSystemConverter::create(c.from, c.to);
    ASSERT_NE(converter, nullptr);
    EXPECT_EQ(converter->flipX(), c.flipX);
    EXPECT_EQ(converter->flipY(), c.flipY);
    const Frame out = run(*converter, frameOf(input.get()));
    auto* converted = dynamic_cast<RasterYuv420Semiplanar*>(out.getContent());
    ASSERT_NE(converted, nullptr);
    EXPECT_NE(converted, input.get());
    expectMirrored(*converted, *input, c.flipX, c.flipY);
  }
  for (int32_t system = 0; system < 4; ++system) EXPECT_EQ(CoordinateSystemConverter::create(system, system), nullptr);
}

TEST_F(StageTest, ConverterTurnsOtherKindsIntoYuvOfTheSameSize) {
  Ref<Image> rgba = RasterRgba::create(6, 4);
  Ref<Image> mono = RasterMonochrome::create(5, 3);
  for (Image* content : {rgba.get(), mono.get()}) {
    auto converter = CoordinateSystemConverter::create(0, 1);
    const Frame out = run(*converter, frameOf(content));
    ASSERT_NE(dynamic_cast<RasterYuv420Semiplanar*>(out.getContent()), nullptr) << content->className();
    EXPECT_EQ(out.getContent()->size().x, content->size().x);
    EXPECT_EQ(out.getContent()->size().y, content->size().y);
  }
}

// The CPU paths of the GPU adapters: uploading a raster on the CPU context is a copy,
// and what is neither a raster nor a GPU image is refused.
TEST_F(StageTest, AdaptersOnTheCpuContext) {
  Ref<RasterYuv420Semiplanar> input = pattern(8, 6);
  ToGpu toGpu;
  const Frame uploaded = run(toGpu, frameOf(input.get()));
  EXPECT_NE(uploaded.getContent(), input.get());
  EXPECT_TRUE(uploaded.getContent()->equals(input.get()));

  ToRasterOutput readBack;
  EXPECT_RAISES(run(readBack, frameOf(input.get())),
                "Invalid input/output image in ToRasterOutput! input=RasterYuv420Semiplanar output=none");
  ToRaster toRaster;
  EXPECT_EQ(run(toRaster, frameOf(input.get())).getContent(), input.get());
}

// A render task that records what it was given and draws the source unchanged.
class RecordingTask : public RenderTask {
 public:
  struct Seen {
    Image* source = nullptr;
    Image* target = nullptr;
    bool sourceWasCopy = false;
  };
  explicit RecordingTask(Seen& seen, Image* content) : seen_(seen), content_(content) {}
  void run(Image* source, Image* target) override {
    seen_.source = source;
    seen_.target = target;
    seen_.sourceWasCopy = source != content_ && source->equals(content_);
    DefaultRenderTask().run(source, target);
  }

 private:
  Seen& seen_;
  Image* content_;
};

Settings& cpuSettings(Settings& settings, OutputAllocator allocator) {
  settings.setRenderMode(static_cast<int32_t>(RenderMode::cpu));
  settings.setOutputAllocator(std::move(allocator));
  return settings;
}

TEST_F(StageTest, CpuStageDrawsIntoTheHostsBufferAndCopiesAnInPlaceSource) {
  Settings settings;
  auto stage = OutputStage::create(cpuSettings(settings, nullptr));
  ASSERT_NE(dynamic_cast<CpuOutputStage*>(stage.get()), nullptr);
  EXPECT_TRUE(stage->drawsIntoHostBuffer());

  // Into a separate host buffer: the source is the content itself, the output exact.
  Ref<RasterYuv420Semiplanar> input = pattern(16, 8);
  Ref<RasterYuv420Semiplanar> host = RasterYuv420Semiplanar::create(16, 8);
  const Frame out = run(*stage, frameOf(input.get(), host.get()));
  EXPECT_EQ(out.getContent(), host.get());
  expectMirrored(*host, *input, false, false);

  // In place: the task reads a copy of the host's image and draws into the image itself;
  // the copy is gone once the frame has passed.
  Ref<RasterYuv420Semiplanar> inPlace = pattern(16, 8);
  Ref<Image> original = inPlace->copy();
  Frame frame = frameOf(inPlace.get(), inPlace.get());
  RecordingTask::Seen seen;
  frame.getHeader()->setRenderTask(std::make_unique<RecordingTask>(seen, inPlace.get()));
  const Frame rendered = run(*stage, frame);
  EXPECT_TRUE(seen.sourceWasCopy);
  EXPECT_EQ(seen.target, inPlace.get());
  EXPECT_EQ(rendered.getContent(), inPlace.get());
  EXPECT_TRUE(inPlace->equals(original.get()));
  // The host's image is held by the test, the two frames and the header; no copy holds
  // a count on anything of it, and the copy itself was released.
  EXPECT_EQ(inPlace->referenceCount(), 1 + 1 + 1 + 2);
}

// An output flip is folded into the stage, so it reaches the host's own buffer.
TEST_F(StageTest, CpuStageMirrorsIntoTheHostsBuffer) {
  Settings settings;
  auto stage = OutputStage::create(cpuSettings(settings, nullptr));
  stage->setOutputFlip(true, false);
  Ref<RasterYuv420Semiplanar> input = pattern(16, 8);
  Ref<RasterYuv420Semiplanar> host = RasterYuv420Semiplanar::create(16, 8);
  EXPECT_EQ(run(*stage, frameOf(input.get(), host.get())).getContent(), host.get());
  expectMirrored(*host, *input, true, false);
}

TEST_F(StageTest, AnAllocatorWithoutImageGivesAWarningAndAFallbackPerFrame) {
  Settings settings;
  int32_t asked = 0;
  auto stage = OutputStage::create(cpuSettings(settings, [&asked](const Frame&) -> Ref<Image> {
    ++asked;
    return nullptr;
  }));
  LogCapture log(4);
  Ref<RasterYuv420Semiplanar> input = pattern(16, 8);
  for (int32_t i = 0; i < 2; ++i) {
    Frame frame = frameOf(input.get());
    frame.getHeader()->setOutputSize({8, 4});
    const Frame out = run(*stage, frame);
    auto* fallback = dynamic_cast<RasterYuv420Semiplanar*>(out.getContent());
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->width(), 8);
    EXPECT_EQ(fallback->height(), 4);
    EXPECT_EQ(out.getHeader()->getOutputImage(), fallback);
  }
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(log.countOf("Failed to allocate output image!"), 2);
  EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(StageTest, RenderOutputOffMakesNoStageAndEachModeItsOwn) {
  Settings settings;
  cpuSettings(settings, nullptr).setRenderOutputImage(0);
  EXPECT_EQ(OutputStage::create(settings), nullptr);
  EXPECT_EQ(NotifyListenersFilter::create(settings), nullptr);
  settings.setRenderOutputImage(1);
  EXPECT_NE(NotifyListenersFilter::create(settings), nullptr);
  settings.setRenderMode(0);
  std::unique_ptr<OutputStage> openGl = OutputStage::create(settings);
  EXPECT_NE(dynamic_cast<OpenGLOutputStage*>(openGl.get()), nullptr);
  EXPECT_FALSE(openGl->drawsIntoHostBuffer());
  settings.setRenderMode(3);
  EXPECT_NE(dynamic_cast<YuvOptimizedOutputStage*>(OutputStage::create(settings).get()), nullptr);
}

class OrderListener : public FrameListener {
 public:
  OrderListener(std::vector<std::pair<int, Image*>>& calls, int id) : calls_(calls), id_(id) {}
  void notify(Image* image) override { calls_.emplace_back(id_, image); }

 private:
  std::vector<std::pair<int, Image*>>& calls_;
  int id_;
};

TEST_F(StageTest, ListenersGetTheContentInTheirOrder) {
  Ref<RasterYuv420Semiplanar> input = pattern(4, 4);
  Frame frame = frameOf(input.get());
  std::vector<std::pair<int, Image*>> calls;
  frame.getHeader()->addFrameListener(std::make_unique<OrderListener>(calls, 1));
  frame.getHeader()->addFrameListener(std::make_unique<OrderListener>(calls, 2));
  NotifyListenersFilter notify;
  EXPECT_EQ(run(notify, frame).getContent(), input.get());
  EXPECT_EQ(calls, (std::vector<std::pair<int, Image*>>{{1, input.get()}, {2, input.get()}}));
}

// Records the windows it is asked for.
class WindowProvider : public RelativeOrientationProvider {
 public:
  explicit WindowProvider(std::vector<std::pair<uint64_t, uint64_t>>& windows)
      : RelativeOrientationProvider(TimeSpan::fromTicks(1), TimeSpan::zero()), windows_(windows) {}
  Quaternion getRelativeOrientation(DateTime t0, DateTime t1) override {
    windows_.emplace_back(t0.ticks(), t1.ticks());
    return Quaternion::identity();
  }

 private:
  std::vector<std::pair<uint64_t, uint64_t>>& windows_;
};

// Counts how often each tick was asked for; the filter asks for every tick of its windows.
class TickCountingAccelerometer : public AccelerationSensor {
 public:
  explicit TickCountingAccelerometer(std::map<uint64_t, int>& fetched)
      : AccelerationSensor(TimeSpan::fromTicks(1), TimeSpan::zero()), fetched_(fetched) {}
  std::unique_ptr<AccelerationMeasurements> fetchMeasurements(DateTime from, TimeSpan length) override {
    for (uint64_t t = from.ticks(); t <= from.ticks() + static_cast<uint64_t>(length.ticks()); ++t) ++fetched_[t];
    return std::make_unique<AccelerationMeasurements>();
  }

 private:
  std::map<uint64_t, int>& fetched_;
};

// Windows end half way to the next frame (as the last interval predicts) and each
// starts one tick after the previous one ended, so every tick up to the last window's
// end is polled exactly once, also when timestamps repeat, go back or the interval
// shrinks (those frames poll nothing new).
TEST_F(StageTest, SensorPollWindowsTileTimeWithoutGapsOrOverlaps) {
  struct Case {
    const char* name;
    std::vector<uint64_t> timestamps;
    std::vector<std::pair<uint64_t, uint64_t>> windows;
  };
  const Case cases[] = {
      {"first frame from the start of time, then half intervals",
       {1000, 1400, 1800},
       {{0, 1016}, {1017, 1600}, {1601, 2000}}},
      {"a shorter interval ends before the last window did",
       {1000, 1400, 1500, 1900},
       {{0, 1016}, {1017, 1600}, {1601, 2100}}},
      {"a repeated and an earlier timestamp", {1000, 1000, 900, 1400}, {{0, 1016}, {1017, 1650}}},
  };
  Ref<RasterYuv420Semiplanar> input = pattern(4, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settings settings;
    std::vector<std::pair<uint64_t, uint64_t>> windows;
    std::map<uint64_t, int> fetched;
    settings.getMotionSensorSettings().add(new WindowProvider(windows));
    settings.getMotionSensorSettings().add(new TickCountingAccelerometer(fetched));
    SensorPollFilter poll(settings.getMotionSensorSettings());
    for (uint64_t t : c.timestamps) {
      Frame frame = frameOf(input.get());
      frame.getHeader()->setTimestamp(DateTime::fromTicks(t));
      EXPECT_EQ(run(poll, frame).getContent(), input.get());
    }
    EXPECT_EQ(windows, c.windows);
    const uint64_t end = c.windows.back().second;
    ASSERT_EQ(fetched.size(), end + 1);
    for (const auto& [tick, count] : fetched) ASSERT_EQ(count, 1) << tick;
    EXPECT_EQ(fetched.rbegin()->first, end);
  }
}

}  // namespace
}  // namespace stelmar
