#include "debug/DisplayWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug/GraphViewerWindow.h"
#include "graph/GraphHost.h"
#include "Raises.h"

namespace stelmar {
namespace {

TEST(Application, NameAndArgumentsFromTheTexts) {
  const char* texts[] = {"viewer", "a", "b"};
  struct Case {
    int32_t count;
    const char* const* texts;
    std::string name;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {3, texts, "viewer", {"a", "b"}},
      {1, texts, "viewer", {}},
      // No program name at all: nothing is read, not even the first text.
      {0, nullptr, "", {}},
      {0, texts, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    Application application(c.count, c.texts);
    EXPECT_EQ(application.getName(), c.name);
    EXPECT_EQ(application.getArguments(), c.arguments);
  }
}

class ShownWindow : public DisplayWindow {
 public:
  void show(Image*) override {}
};

class TestWindowApplication : public WindowApplication {
 public:
  using WindowApplication::setWindow;
  using WindowApplication::WindowApplication;
};

// Opening a window raises on this platform; the window it replaced is gone for good,
// so releasing the application afterwards frees nothing twice.
TEST(WindowApplication, CreateWindowRaisesAndLeavesNoWindowBehind) {
  const char* texts[] = {"viewer", "a", "b"};
  TestWindowApplication application(3, texts);
  application.setWindow(std::make_unique<ShownWindow>());
  ASSERT_NE(application.getWindow(), nullptr);
  EXPECT_RAISES(application.createWindow(800, 600, "title"), "Platform not supported (DisplayWindow)");
  EXPECT_EQ(application.getWindow(), nullptr);
  application.run();  // no window, no window system: nothing to run
  EXPECT_RAISES(TestWindowApplication(1, texts, 800, 600, "title"), "Platform not supported (DisplayWindow)");
  EXPECT_RAISES(GraphViewerWindow(1, texts, nullptr), "Platform not supported (DisplayWindow)");
}

TEST(DisplayWindow, HandlersOfTheFirstChainGetEachEvent) {
  ShownWindow window;
  std::vector<int32_t> seen;
  EXPECT_FALSE(window.hasHandlers(0));
  window.addHandler(0, [&seen](WindowEvent* e) { seen.push_back(e->value()); });
  window.addHandler(0, [&seen](WindowEvent* e) { seen.push_back(e->value() * 10); });
  window.addHandler(3, [&seen](WindowEvent*) { seen.push_back(-1); });
  WindowEvent event({1, 2}, int64_t{1} << 40, 7);
  EXPECT_EQ(event.pair(), std::make_pair(1, 2));
  EXPECT_EQ(event.wide(), int64_t{1} << 40);
  window.fire(&event);
  // The chain runs its added handlers from the newest, then its first.
  EXPECT_EQ(seen, (std::vector<int32_t>{70, 7}));
  EXPECT_TRUE(window.hasHandlers(3));
  EXPECT_RAISES(window.addHandler(4, nullptr), "DisplayWindow: no event kind 4");
}

}  // namespace
}  // namespace stelmar
