// The overlays drawn on GPU images (render mode 0) against the same drawings on CPU
// rasters, on a real EGL context (Mesa llvmpipe here).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "GpuTestSupport.h"
#include "camera/CameraWarp.h"
#include "debug/DebugOverlays.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "gpu/OpenGLContext.h"
#include "graph/Frame.h"
#include "graph/FrameHeader.h"
#include "settings/MetaSlots.h"

namespace stelmar {
namespace {

// A frame of the main graph over the given content, with an identity camera model.
struct GpuOverlayFrame {
  explicit GpuOverlayFrame(Ref<Image> content) : image(std::move(content)) {
    header = Ref<FrameHeader>::share(FrameHeader::create(DateTime::fromTicks(1), TimeSpan::zero(), 1500.0f,
                                                         TimeSpan::zero(), 1.0f, 1.0f, 1.0f));
    Meta* meta = Meta::create(MetaSlots::count());
    meta->setWritable();
    MetaValue* model = new CameraWarp();
    header->addMetaValue(model);
    meta->set(MetaSlots::lensCameraWarp, model);
    meta->clearWritable();
    const IntVector2D size = image->size();
    frame = Frame::create(header.get(), image.get(), static_cast<float>(size.x), static_cast<float>(size.y),
                          FrameTransform{}, meta);
    frame.retain();
  }
  ~GpuOverlayFrame() { frame.release(); }
  // The entry goes into a copy of the slot table: the held counts move to it.
  void setEntry(int32_t slot, MetaValue* value) {
    Frame changed = frame.setMetaEntry<MetaValue*>(slot, value);
    changed.retain();
    frame.release();
    frame = changed;
  }
  void through(FilterNode& node) {
    frame.retain();
    Frame result = node.process(frame);
    frame.release();
    frame = result;
  }

  Ref<Image> image;
  Ref<FrameHeader> header;
  Frame frame;
};

// Drawn on: brighter than the black background by more than rounding (the darkest pen,
// blue, has a luma about 25 above black).
int litLuma() { return ColorRgba(0, 0, 0, 255).toColorYuv().y + 10; }

// How far apart two luma planes of the same size are.
struct LumaDifference {
  int maxDifference = 0;
  // Pixels lit in one plane with no lit pixel within one pixel in the other.
  int unmatchedLit = 0;
  int litCpu = 0;
  int litGpu = 0;
};

bool litNear(const RasterMonochrome& plane, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int u = x + dx;
      const int v = y + dy;
      if (u >= 0 && v >= 0 && u < plane.width() && v < plane.height() && plane.getPixel(u, v) > litLuma()) return true;
    }
  }
  return false;
}

LumaDifference compareLuma(const RasterMonochrome& cpu, const RasterMonochrome& gpu) {
  LumaDifference d;
  for (int y = 0; y < cpu.height(); ++y) {
    for (int x = 0; x < cpu.width(); ++x) {
      const int a = cpu.getPixel(x, y);
      const int b = gpu.getPixel(x, y);
      d.maxDifference = std::max(d.maxDifference, std::abs(a - b));
      if (a > litLuma()) ++d.litCpu;
      if (b > litLuma()) ++d.litGpu;
      if ((a > litLuma() && !litNear(gpu, x, y)) || (b > litLuma() && !litNear(cpu, x, y))) ++d.unmatchedLit;
    }
  }
  return d;
}

Ref<RasterYuv420Semiplanar> readBack(Image& image) {
  Ref<RasterImage> raster = static_cast<GpuImage&>(image).toRaster();
  return Ref<RasterYuv420Semiplanar>::share(dynamic_cast<RasterYuv420Semiplanar*>(raster.get()));
}

class DebugOverlaysGpuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    STELMAR_REQUIRE_EGL();
    context_ = OpenGLContext::create(nullptr);
  }
  void TearDown() override { context_.reset(); }

  static Ref<Image> blackCpu(int32_t width, int32_t height) {
    Ref<Image> image = RasterYuv420Semiplanar::create(width, height);
    image->fill(ColorRgba(0, 0, 0, 255));
    return image;
  }
  Ref<Image> blackGpu(int32_t width, int32_t height) {
    Ref<Image> image = context_->createYuv420Semiplanar({width, height});
    image->fill(ColorRgba(0, 0, 0, 255));
    return image;
  }

  std::unique_ptr<OpenGLContext> context_;
};

// The plus sign of an identity model on a 1920 x 1080 output sits at (480, 270) from
// the centre with arms of 57.6 px. The CPU draws from truncated end points onto whole
// pixels; GL rasterises the exact segment, and a line on a pixel edge lands on either
// side of it. So every lit pixel of either drawing must have a lit pixel of the other
// within one pixel, and the arms' lit extents may differ by one pixel at each end.
TEST_F(DebugOverlaysGpuTest, StabilizerOverlayPlusSignMatchesTheCpuDrawingWithinOnePixel) {
  auto cpuNode = StabilizerOverlayNode::create(true, MetaSlots::lensCameraWarp, MetaSlots::frameFlags);
  auto gpuNode = StabilizerOverlayNode::create(true, MetaSlots::lensCameraWarp, MetaSlots::frameFlags);
  GpuOverlayFrame cpuFrame(blackCpu(1920, 1080));
  GpuOverlayFrame gpuFrame(blackGpu(1920, 1080));
  cpuFrame.through(*cpuNode);
  gpuFrame.through(*gpuNode);
  Ref<Image> cpuImage = blackCpu(1920, 1080);
  auto* cpuOut = static_cast<RasterYuv420Semiplanar*>(cpuImage.get());
  cpuFrame.header->notifyFrameListeners(cpuOut);
  Ref<Image> gpuOut = blackGpu(1920, 1080);
  gpuFrame.header->notifyFrameListeners(gpuOut.get());
  Ref<RasterYuv420Semiplanar> gpuBack = readBack(*gpuOut);

  const LumaDifference d = compareLuma(*cpuOut->luma(), *gpuBack->luma());
  EXPECT_GT(d.litCpu, 200);  // both arms, about 2 x 115 pixels
  EXPECT_NEAR(d.litGpu, d.litCpu, d.litCpu / 10);
  EXPECT_EQ(d.unmatchedLit, 0);
  // Where a line sits on the other side of a pixel edge a pixel is lit in one drawing
  // and black in the other, so the largest difference of one pixel is not bounded.
  RecordProperty("maxLumaDifference", d.maxDifference);

  // The arms' extents: the horizontal arm on one of rows 809 and 810 (y = 270 is the
  // edge between them), the vertical on one of columns 1439 and 1440.
  auto extent = [](const RasterMonochrome& plane, bool horizontal) {
    int lo = 1 << 30;
    int hi = -1;
    for (int fixed : {horizontal ? 809 : 1439, horizontal ? 810 : 1440}) {
      const int n = horizontal ? plane.width() : plane.height();
      for (int i = 0; i < n; ++i) {
        const int x = horizontal ? i : fixed;
        const int y = horizontal ? fixed : i;
        if (plane.getPixel(x, y) > litLuma()) {
          lo = std::min(lo, i);
          hi = std::max(hi, i);
        }
      }
    }
    return std::make_pair(lo, hi);
  };
  for (bool horizontal : {true, false}) {
    SCOPED_TRACE(horizontal ? "horizontal arm" : "vertical arm");
    const auto cpu = extent(*cpuOut->luma(), horizontal);
    const auto gpu = extent(*gpuBack->luma(), horizontal);
    // 480 +- 57.6 from column 960 and 270 +- 57.6 from row 540, end points truncated
    // toward zero in centre-relative coordinates.
    const std::pair<int, int> arm = horizontal ? std::make_pair(960 + 422, 960 + 537) : std::make_pair(540 + 212, 540 + 327);
    EXPECT_EQ(cpu, arm);
    EXPECT_NEAR(gpu.first, cpu.first, 1);
    EXPECT_NEAR(gpu.second, cpu.second, 1);
  }
  // White has grey chroma: the chroma plane stays as it was.
  EXPECT_NEAR(gpuBack->chroma()->row(405)[2 * 720], 128, 1);
}

// The point and track overlays draw on the frame's content, which in the GPU modes is
// a GPU image; the same tolerance as for the plus sign. The main graph builds no track
// overlay (its slot is 0), so it is tried here over a slot of its own.
TEST_F(DebugOverlaysGpuTest, PointAndTrackOverlaysOnGpuContentMatchTheCpuDrawing) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<FilterNode>()> node;
    std::function<void(GpuOverlayFrame&)> withEntry;
  };
  constexpr int32_t kBoxSlot = 2;
  const Case cases[] = {
      {"point overlay", [] { return std::unique_ptr<FilterNode>(PointOverlayNode::create(MetaSlots::debugPolylines)); },
       [](GpuOverlayFrame& frame) {
         frame.setEntry(MetaSlots::debugPolylines,
                        new MetaBox<DebugPolylines>(DebugPolylines{{{-100.0f, -20.0f}, {60.0f, 30.0f}, {60.0f, -40.0f}},
                                                                   {{-150.0f, 50.0f}, {150.0f, 50.0f}}}));
       }},
      {"track overlay", [] { return std::unique_ptr<FilterNode>(TrackOverlayNode::create(kBoxSlot)); },
       [](GpuOverlayFrame& frame) {
         DebugBoxLists boxes(5);
         for (int i = 0; i < 5; ++i) {
           boxes[static_cast<size_t>(i)].push_back(
               FloatBox2D{{-150.0f + 60.0f * static_cast<float>(i), -40.0f}, {40.0f, 30.0f}});
         }
         frame.setEntry(kBoxSlot, new MetaBox<DebugBoxLists>(std::move(boxes)));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<FilterNode> node = c.node();
    ASSERT_NE(node, nullptr);
    GpuOverlayFrame cpuFrame(blackCpu(320, 120));
    GpuOverlayFrame gpuFrame(blackGpu(320, 120));
    c.withEntry(cpuFrame);
    c.withEntry(gpuFrame);
    cpuFrame.through(*node);
    gpuFrame.through(*node);
    Ref<RasterYuv420Semiplanar> gpuBack = readBack(*gpuFrame.image);
    auto& cpu = static_cast<RasterYuv420Semiplanar&>(*cpuFrame.image);
    const LumaDifference d = compareLuma(*cpu.luma(), *gpuBack->luma());
    EXPECT_GT(d.litCpu, 100);
    // The CPU's antialiased diagonals light about a quarter more pixels than GL's.
    EXPECT_GT(d.litGpu, d.litCpu / 2);
    EXPECT_EQ(d.unmatchedLit, 0);
  }
}

}  // namespace
}  // namespace stelmar
