// A processing context in the OpenGL render mode, with the workers' OpenGL image
// contexts handed in by the test.
#include <gtest/gtest.h>

#include "GpuTestSupport.h"
#include "Raises.h"
#include "settings/Settings.h"
#include "context/ImageContexts.h"
#include "context/ProcessingContext.h"
#include "context/InputHandle.h"
#include "context/Result.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "graph/Graph.h"
#include "gpu/OpenGLContext.h"

namespace stelmar {
namespace {

// Runs frames through a context whose workers get OpenGL contexts from a factory supplied in the
// context parts, and checks that a worker context refuses to share with a CPU one. SetUp applies
// the EGL requirement before each test body, and openGl builds the parts that the processing test
// hands to create.
class OpenGLProcessingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    STELMAR_REQUIRE_EGL();
  }
  ContextParts openGl() {
    ContextParts parts;
    // The function itself is handed over, not a context made by it, so contexts are created later.
    parts.imageContexts = &OpenGLContext::createForWorker;
    return parts;
  }
};

TEST_F(OpenGLProcessingTest, FramesPassThroughOnTheWorkersOpenGLContexts) {
  auto settings = std::make_unique<Settings>();
  settings->setRenderMode(static_cast<int32_t>(RenderMode::openGl));
  std::unique_ptr<ProcessingContext> context = ProcessingContext::create(std::move(settings), openGl());
  EXPECT_NE(dynamic_cast<OpenGLContext*>(context->getGraph()->getContext()), nullptr);
  context->start();
  for (int32_t i = 0; i < 3; ++i) {
    Ref<RasterYuv420Semiplanar> raster = RasterYuv420Semiplanar::create(64, 48);
    std::unique_ptr<InputHandle> input = InputHandle::fromImage(raster.get());
    Ref<Result> result = context->process(std::move(input));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getStatus(), ResultStatus::ok);
    // The very same image object must come back, not a copy with equal pixels.
    EXPECT_EQ(result->getOutputImage(), raster.get());
  }
  context.reset();
}

TEST_F(OpenGLProcessingTest, AWorkerContextSharesOnlyWithAnOpenGLContext) {
  std::unique_ptr<CpuContext> cpu = CpuContext::create();
  // The delete disposes of the context should the call return one instead of raising.
  EXPECT_EQ(raisedMessage([&] { delete OpenGLContext::createForWorker(cpu.get()); }),
            "An OpenGLContext shares GL objects only with another OpenGLContext");
}

}  // namespace
}  // namespace stelmar
