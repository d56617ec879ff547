#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/Event.h"

namespace stelmar {

class Image;

// A window event's values; the window that would send them gives them their roles.
class WindowEvent {
 public:
  WindowEvent(std::pair<int32_t, int32_t> pair, int64_t wide, int32_t value)
      : value_(value), wide_(wide), pair_(pair) {}
  int32_t value() const { return value_; }
  int64_t wide() const { return wide_; }
  std::pair<int32_t, int32_t> pair() const { return pair_; }

 private:
  int32_t value_;
  int64_t wide_;
  std::pair<int32_t, int32_t> pair_;
};

// A desktop window that shows images and hands its events to handlers, one chain per
// kind of event. This platform has no window system for it: create always raises.
class DisplayWindow {
 public:
  static constexpr int32_t kEventKinds = 4;

  virtual ~DisplayWindow() = default;

  // Prints "Platform not supported (DisplayWindow)" at level 5 and raises it.
  static std::unique_ptr<DisplayWindow> create(int32_t width, int32_t height, const std::string& title);

  virtual void show(Image* image) = 0;
  virtual void update() {}

  // Appends a handler to the chain of the event kind (0 to 3); the first becomes the
  // chain. Other kinds raise.
  void addHandler(int32_t kind, Event1<WindowEvent>::Handler handler);
  // Calls every handler of the first chain with the event.
  void fire(WindowEvent* event) const;
  bool hasHandlers(int32_t kind) const;

 protected:
  DisplayWindow() = default;

 private:
  std::unique_ptr<Event1<WindowEvent>> chains_[kEventKinds];
};

// A program's name and arguments.
class Application {
 public:
  // The name is the first text, the further texts the arguments; a count of 0 (or no
  // texts) leaves both empty, and a null text counts as empty.
  Application(int32_t count, const char* const* texts);
  virtual ~Application() = default;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  virtual void run() {}
  const std::string& getName() const { return name_; }
  const std::vector<std::string>& getArguments() const { return arguments_; }

 private:
  std::vector<std::string> arguments_;
  std::string name_;
};

// What would run a window's event loop; no platform here has one.
class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  virtual void run(DisplayWindow* window) = 0;
  // None on every platform this library runs on.
  static std::unique_ptr<WindowSystem> create() { return nullptr; }
};

// An application with one display window.
class WindowApplication : public Application {
 public:
  WindowApplication(int32_t count, const char* const* texts);
  // Also opens the window (which raises on this platform).
  WindowApplication(int32_t count, const char* const* texts, int32_t width, int32_t height, const std::string& title);

  // Hands the window to the window system, when there are both.
  void run() override;
  // Frees the current window first, so that a failed creation leaves none behind
  // rather than a freed one.
  void createWindow(int32_t width, int32_t height, const std::string& title);
  DisplayWindow* getWindow() const { return window_.get(); }

 protected:
  // Used by the code that owns a window made another way (and by tests).
  void setWindow(std::unique_ptr<DisplayWindow> window) { window_ = std::move(window); }

 private:
  std::unique_ptr<DisplayWindow> window_;
  std::unique_ptr<WindowSystem> windowSystem_;
};

}  // namespace stelmar
