// A processing context in the OpenGL render mode, with the worker factory registered
// for the test only.
#include <gtest/gtest.h>

#include "GpuTestSupport.h"
#include "api/Settings.h"
#include "api/context/ImageContexts.h"
#include "api/context/ProcessingContext.h"
#include "api/input/InputHandle.h"
#include "api/result/Result.h"
#include "draw/RasterYuv420Semiplanar.h"
#include "graph/Graph.h"
#include "gpu/OpenGLContext.h"

namespace stelmar {
namespace {

class OpenGLProcessingTest : public ::testing::Test {
 protected:
  // The registration is shared state that outlasts a single test, so it is made before the test
  // body creates any context, and TearDown puts the factory back to null.
  void SetUp() override {
    STELMAR_REQUIRE_EGL();
    ImageContexts::setFactory(RenderMode::openGl, &OpenGLContext::createForWorker);
  }
  void TearDown() override { ImageContexts::setFactory(RenderMode::openGl, nullptr); }
};

// Three frames go through one started context, one at a time, so the later ones meet whatever
// state the earlier ones left. ASSERT_TRUE ends the test on an empty result, before the result is
// dereferenced.
TEST_F(OpenGLProcessingTest, FramesPassThroughOnTheWorkersOpenGLContexts) {
  auto settings = std::make_unique<Settings>();
  settings->setRenderMode(RenderMode::openGl);
  std::unique_ptr<ProcessingContext> context = ProcessingContext::create(std::move(settings));
  EXPECT_NE(dynamic_cast<OpenGLContext*>(context->getGraph()->getContext()), nullptr);
  context->start();
  for (int32_t i = 0; i < 3; ++i) {
    Ref<RasterYuv420Semiplanar> raster = RasterYuv420Semiplanar::create(64, 48);
    std::unique_ptr<InputHandle> input = InputHandle::fromImage(raster.get());
    Ref<Result> result = context->process(std::move(input));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getStatus(), ResultStatus::ok);
    // This compares pointers, not pixels: the output has to be the very raster object that went
    // in.
    EXPECT_EQ(result->getOutputImage(), raster.get());
  }
  // Destroys the context while the factory is still registered, because TearDown clears it only
  // after the body ends.
  context.reset();
}

TEST_F(OpenGLProcessingTest, AWorkerContextSharesOnlyWithAnOpenGLContext) {
  std::unique_ptr<CpuContext> cpu = CpuContext::create();
  EXPECT_EQ(gputest::raisedMessage([&] { delete OpenGLContext::createForWorker(cpu.get()); }),
            "An OpenGLContext shares GL objects only with another OpenGLContext");
}

}  // namespace
}  // namespace stelmar
