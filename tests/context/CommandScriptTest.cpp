#include "context/CommandScript.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "context/InputHandle.h"
#include "context/Result.h"
#include "draw/RasterMonochrome.h"
#include "LogCapture.h"
#include "TempDir.h"

namespace stelmar {
namespace {

// A script written to a temporary file, with the log lines printed while it is used.
class CommandScriptTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }

  std::unique_ptr<CommandScript> load(const std::string& text) {
    std::ofstream(path_, std::ios::binary) << text;
    return CommandScript::create(path_);
  }

  std::unique_ptr<InputHandle> newInput() { return InputHandle::fromImage(image_.get()); }

  static std::vector<int32_t> types(const InputHandle& input) {
    std::vector<int32_t> result;
    if (const CommandList* commands = input.getCommands()) {
      for (int32_t i = 0; i < commands->count(); ++i) result.push_back(commands->get(i).getType());
    }
    return result;
  }

  int warnings(const std::string& fragment) const { return log_.countContaining(fragment); }

  TempDir dir_;
  const std::string path_ = dir_.file("script.txt");
  LogCapture log_;
  Ref<RasterMonochrome> image_ = RasterMonochrome::create(4, 4);
};

TEST_F(CommandScriptTest, MissingFileGivesAnInertScript) {
  auto script = CommandScript::create("/nonexistent/stelmar/script.txt");
  EXPECT_FALSE(script->hasEntries());
  EXPECT_EQ(warnings("Cannot open input file: /nonexistent/stelmar/script.txt"), 1);
  auto input = newInput();
  script->advance(*input);
  EXPECT_EQ(input->getCommands(), nullptr);
}

TEST_F(CommandScriptTest, LinesRunWhenTheirFrameIsReached) {
  auto script = load("5,force\r\n5,pan,1.5,-2\n7,scale,2\n6,stopall\n");
  EXPECT_EQ(warnings("Using input data: " + path_), 1);
  for (int frame = 1; frame <= 4; ++frame) {
    auto input = newInput();
    script->advance(*input);
    EXPECT_EQ(input->getCommands(), nullptr) << frame;
  }
  auto fifth = newInput();
  script->advance(*fifth);
  EXPECT_EQ(types(*fifth), (std::vector<int32_t>{4, 0}));
  EXPECT_FLOAT_EQ(fifth->getCommands()->get(0).vector.x, 1.5f);
  EXPECT_FLOAT_EQ(fifth->getCommands()->get(0).vector.y, -2.0f);

  // Frame 7's line holds back the later frame-6 line.
  auto sixth = newInput();
  script->advance(*sixth);
  EXPECT_EQ(sixth->getCommands(), nullptr);
  auto seventh = newInput();
  script->advance(*seventh);
  EXPECT_EQ(types(*seventh), (std::vector<int32_t>{5, 3}));
  EXPECT_FALSE(script->hasEntries());
}

TEST_F(CommandScriptTest, StartQueuesTheNameAndStopFindsItsId) {
  auto script = load("1,start,car,100,50,40,20\n1,stop,car\n1,stop,never\n2,select,car\n2,deselect,car\n");
  auto first = newInput();
  script->advance(*first);
  ASSERT_EQ(types(*first), (std::vector<int32_t>{3, 3, 2}));
  const InputCommand& box = first->getCommands()->get(2);
  EXPECT_FLOAT_EQ(box.box.leftTop.x, 80.0f);
  EXPECT_FLOAT_EQ(box.box.leftTop.y, 40.0f);
  EXPECT_FLOAT_EQ(box.box.size.x, 40.0f);
  EXPECT_FLOAT_EQ(box.box.size.y, 20.0f);
  // Neither name has an id yet: a stop for an unknown name stops with id 0.
  EXPECT_EQ(first->getCommands()->get(0).id, 0);
  EXPECT_EQ(first->getCommands()->get(1).id, 0);

  // The replay records an id for the started name; with no tracked objects it is -1.
  Ref<Result> result = Result::createPlaceholder(ResultStatus::placeholder);
  script->replayAutoZoom(*result);
  EXPECT_EQ(script->objectId("car"), -1);
  EXPECT_EQ(script->objectId("never"), -1);

  auto second = newInput();
  script->advance(*second);
  ASSERT_EQ(types(*second), (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(second->getCommands()->get(0).selected, 1);
  EXPECT_EQ(second->getCommands()->get(1).selected, 0);
}

TEST_F(CommandScriptTest, ReplayWithTrackedObjectsIndexesFromTheNewest) {
  auto script = load(
      "1,start,a,0,0,2,2\n1,start,b,0,0,2,2\n"
      "2,start,c,0,0,2,2\n2,start,d,0,0,2,2\n2,stop,b\n"
      "3,stop,c\n3,stop,d\n");
  auto first = newInput();
  script->advance(*first);

  // The newest objects belong to the names still queued: of ids 7, 8, 9 the first of
  // two queued names takes 8 and the second 9.
  Ref<Result> result = Result::createPlaceholder(ResultStatus::placeholder);
  auto objects = std::make_unique<TrackedObjectsResult>();
  for (int32_t id : {7, 8, 9}) objects->add(TrackedObject{id, {}, {}, false});
  result->setTrackedObjects(std::move(objects));
  script->replayAutoZoom(*result);
  EXPECT_EQ(script->objectId("a"), 8);
  EXPECT_EQ(script->objectId("b"), 9);

  // Fewer objects than queued names must not read outside the list: of two queued
  // names and one object, the first name's position falls before the list.
  auto second = newInput();
  script->advance(*second);
  ASSERT_EQ(types(*second), (std::vector<int32_t>{3, 2, 2}));
  EXPECT_EQ(second->getCommands()->get(0).id, 9);
  Ref<Result> fewer = Result::createPlaceholder(ResultStatus::placeholder);
  auto one = std::make_unique<TrackedObjectsResult>();
  one->add(TrackedObject{5, {}, {}, false});
  fewer->setTrackedObjects(std::move(one));
  script->replayAutoZoom(*fewer);
  EXPECT_EQ(script->objectId("c"), -1);
  EXPECT_EQ(script->objectId("d"), 5);

  auto third = newInput();
  script->advance(*third);
  ASSERT_EQ(types(*third), (std::vector<int32_t>{3, 3}));
  EXPECT_EQ(third->getCommands()->get(0).id, 0);
  EXPECT_EQ(third->getCommands()->get(1).id, 5);
}

TEST_F(CommandScriptTest, MalformedRowsAreSkippedWithAWarning) {
  auto script = load(
      "only\n"
      "x,force\n"
      "\n"
      "1,start,car,10\n"
      "1,start,car,a,b,c,d\n"
      "1,pan,1\n"
      "1,pan,z,1\n"
      "1,scale\n"
      "1,scale,nan\n"
      "1,pan,1,1e39\n"
      "1,stop\n"
      "1,jump,3\n"
      "99999999999999999999,force\n"
      "1,force\n");
  auto input = newInput();
  script->advance(*input);
  EXPECT_EQ(types(*input), (std::vector<int32_t>{0}));
  EXPECT_FALSE(script->hasEntries());
  EXPECT_EQ(warnings("too few fields"), 1);
  EXPECT_EQ(warnings("malformed frame number"), 2);
  EXPECT_EQ(warnings("needs"), 4);
  EXPECT_EQ(warnings("malformed box"), 1);
  EXPECT_EQ(warnings("malformed offset"), 2);
  EXPECT_EQ(warnings("malformed scale"), 1);
}

TEST_F(CommandScriptTest, NumbersParseAsFarAsTheirDigitsGo) {
  auto script = load("2abc,pan,,3.5px\n");
  auto first = newInput();
  script->advance(*first);
  EXPECT_EQ(first->getCommands(), nullptr);
  auto second = newInput();
  script->advance(*second);
  ASSERT_EQ(types(*second), (std::vector<int32_t>{4}));
  EXPECT_FLOAT_EQ(second->getCommands()->get(0).vector.x, 0.0f);
  EXPECT_FLOAT_EQ(second->getCommands()->get(0).vector.y, 3.5f);
}

TEST_F(CommandScriptTest, LongLinesAreReadWhole) {
  const std::string name(100000, 'n');
  auto script = load("1,start," + name + ",0,0,2,2\n1,stop," + name + "\n");
  auto input = newInput();
  script->advance(*input);
  EXPECT_EQ(types(*input), (std::vector<int32_t>{3, 2}));
  EXPECT_EQ(warnings("Skipping"), 0);
}

}  // namespace
}  // namespace stelmar
