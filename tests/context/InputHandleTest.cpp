/*
 * Builds inputs around small images and checks their defaults, the reference counts they hold, and
 * the order and dispatch of their commands. The add calls fill a list sorted by type, and
 * runCommands passes it to the targets it is given, where recording controls note what arrives.
 * The expected call lists therefore follow the sorted order and not the order of adding.
 */
#include "context/InputHandle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "draw/RasterMonochrome.h"
#include "graph/FrameHeader.h"

namespace stelmar {
namespace {

TEST(InputHandleTest, NewInputAnswersTheHeaderDefaults) {
  Ref<RasterMonochrome> image = RasterMonochrome::create(8, 4);
  auto input = InputHandle::fromImage(image.get());
  const FrameHeader& header = input->header();
  // Ticks are 100 ns long, so 280000 ticks are 28 ms and the exposure below is 15 ms.
  EXPECT_EQ(header.getRollingShutterTime().ticks(), 280000);
  EXPECT_EQ(header.getExposureTime().ticks(), 150000);
  EXPECT_FLOAT_EQ(header.getFocalLength(), 1500.0f);
  EXPECT_FLOAT_EQ(header.getZoom(), 1.0f);
  EXPECT_TRUE(std::isinf(header.getObjectDistance()));
  EXPECT_TRUE(std::isinf(header.getFocusDistance()));
  EXPECT_EQ(header.getTimestamp().ticks(), 0u);
  EXPECT_EQ(input->getRenderTarget(), nullptr);
  EXPECT_EQ(input->getUserData(), nullptr);
  EXPECT_EQ(input->getCommands(), nullptr);
  EXPECT_EQ(header.getInputImage(), image.get());
  EXPECT_EQ(input->getFrame().getContent(), image.get());
}

TEST(InputHandleTest, InputHoldsCountsOnItsImagesUntilFreed) {
  Ref<RasterMonochrome> image = RasterMonochrome::create(8, 4);
  Ref<RasterMonochrome> first = RasterMonochrome::create(4, 4);
  Ref<RasterMonochrome> second = RasterMonochrome::create(4, 4);
  // Taken as a baseline, so that the checks depend only on the counts the input adds and gives
  // back.
  const int32_t before = image->referenceCount();
  {
    auto input = InputHandle::fromImage(image.get());
    // The frame's content and the header's input image each hold one.
    EXPECT_EQ(image->referenceCount(), before + 2);
    input->setRenderTarget(first.get());
    EXPECT_EQ(first->referenceCount(), 2);
    // Replacing the target must give up the count on the old one, otherwise the first image would
    // outlive its use.
    input->setRenderTarget(second.get());
    EXPECT_EQ(first->referenceCount(), 1);
    EXPECT_EQ(second->referenceCount(), 2);
    EXPECT_EQ(input->getRenderTarget(), second.get());
  }
  EXPECT_EQ(image->referenceCount(), before);
  EXPECT_EQ(second->referenceCount(), 1);
}

TEST(InputHandleTest, CommandsAreOrderedByDescendingTypeAndStableWithinAType) {
  Ref<RasterMonochrome> image = RasterMonochrome::create(2, 2);
  auto input = InputHandle::fromImage(image.get());
  input->addPanCommand(1.0f, 2.0f);
  input->addSelectCommand(7, 1);
  input->addFlagCommand(3);
  input->addSelectCommand(8, 0);
  input->addStopCommand(-5);
  input->addForceCommand();
  input->addScaleCommand(1.5f);
  input->addAuxiliaryBoxCommand(1, 2, 3, 4);
  const CommandList& commands = *input->getCommands();
  std::vector<int32_t> types;
  for (int32_t i = 0; i < commands.count(); ++i) types.push_back(commands.get(i).getType());
  // From the highest type down these are flag, scale, pan, stop, auxiliary box, the two selects
  // and force, though pan was added first and flag third.
  EXPECT_EQ(types, (std::vector<int32_t>{6, 5, 4, 3, 2, 1, 1, 0}));
  EXPECT_EQ(commands.get(3).id, 0);  // stop with -5 stops everything
  EXPECT_EQ(commands.get(5).id, 7);
  // Both selects have type 1, so they keep the order in which they were added: 7 before 8.
  EXPECT_EQ(commands.get(6).id, 8);
  EXPECT_EQ(commands.get(6).selected, 0);
  // The scale factor travels in the y part of the command's vector.
  EXPECT_FLOAT_EQ(commands.get(1).vector.y, 1.5f);
  EXPECT_EQ(commands.get(4).boxVariant, 1);
  EXPECT_FLOAT_EQ(commands.get(4).box.size.y, 4.0f);
}

// Records every control call so the dispatch of each command type is visible.
struct RecordingControls : TrackerControl, AutoZoomControl, BoxStartControl {
  std::vector<std::string> calls;
  // One override serves both the tracker's start and the box start interface, so the text alone
  // does not tell which was called. The dispatch test passes a separate recorder as the box start
  // target to keep them apart.
  void start(FloatBox2D) override { calls.push_back("start"); }
  void force() override { calls.push_back("force"); }
  void select(int32_t id, uint8_t selected) override {
    calls.push_back("select " + std::to_string(id) + " " + std::to_string(selected));
  }
  void pan(float x, float y) override { calls.push_back("pan " + std::to_string(int(x)) + " " + std::to_string(int(y))); }
  void scale(float s) override { calls.push_back("scale " + std::to_string(int(s))); }
  void setFlag(uint8_t flag) override { calls.push_back("flag " + std::to_string(flag)); }
};

struct BoxStartRecorder : BoxStartControl {
  int starts = 0;
  void start(FloatBox2D) override { ++starts; }
};

TEST(InputHandleTest, CommandsReachTheirTargetsOnlyWithATracker) {
  Ref<RasterMonochrome> image = RasterMonochrome::create(2, 2);
  auto input = InputHandle::fromImage(image.get());
  input->addForceCommand();
  input->addSelectCommand(4, 0);
  input->addBoxCommand(0, 0, 1, 1);
  input->addAuxiliaryBoxCommand(0, 0, 1, 1);
  input->addStopAllCommand();
  input->addPanCommand(3, 4);
  input->addScaleCommand(2);
  input->addFlagCommand(1);

  RecordingControls controls;
  CommandTargets none;
  // Pan, scale and flag would have a receiver here, but without a tracker nothing may run at all.
  none.autoZoom = &controls;
  input->runCommands(nullptr, none);
  EXPECT_TRUE(controls.calls.empty());

  BoxStartRecorder boxStart;
  CommandTargets all{&controls, &controls, &boxStart};
  input->runCommands(nullptr, all);
  // Eight commands were added but six calls are listed: one of the two boxes goes to the separate
  // recorder, and stopping leaves no entry in these controls.
  EXPECT_EQ(controls.calls, (std::vector<std::string>{"flag 1", "scale 2", "pan 3 4", "start", "select 4 0", "force"}));
  EXPECT_EQ(boxStart.starts, 1);

  // Without the auto-zoom node only the tracker's box start remains.
  controls.calls.clear();
  CommandTargets trackerOnly{&controls, nullptr, nullptr};
  // The third run on the same input still finds its commands, so running them must not empty the
  // list.
  input->runCommands(nullptr, trackerOnly);
  EXPECT_EQ(controls.calls, (std::vector<std::string>{"start"}));
}

TEST(InputHandleTest, TypesOutsideTheTableDoNothing) {
  RecordingControls controls;
  CommandTargets all{&controls, &controls, &controls};
  // The types in use run from 0 to 6, so -1 and 7 are the nearest values on either side.
  for (int32_t type : {-1, 7, 100}) {
    InputCommand command;
    command.type = type;
    command.execute(all);
  }
  EXPECT_TRUE(controls.calls.empty());
}

}  // namespace
}  // namespace stelmar
