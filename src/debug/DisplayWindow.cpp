/*
 * Keeps a window's event handlers and a program's name and arguments, on a platform where no
 * window can be opened. A WindowApplication reads the program's texts, asks for a window system
 * and may then create its window, which raises here. Its run acts only when it has both.
 */
#include "debug/DisplayWindow.h"

#include "base/Debug.h"
#include "base/Format.h"

namespace stelmar {
namespace {

// Texts of the desktop window-system layers. Nothing on this platform opens a window,
// so nothing reads them; they are kept with the window code they belong to.
[[maybe_unused]] constexpr const char* kWindowSystemTexts[] = {
    "Unable to open X Display",
    ":0",
    "Failed to find default display identifier in DISPLAY variable, guessing :0 instead",
    "Unable to create win32 window. Error code: ",
    "Unable to register win32 window class. Error code: ",
    "Window class",
};

}  // namespace

// There is no return value because Debug::error raises and does not come back.
std::unique_ptr<DisplayWindow> DisplayWindow::create(int32_t, int32_t, const std::string&) {
  Debug::error("Platform not supported (DisplayWindow)");
}

void DisplayWindow::addHandler(int32_t kind, Event1<WindowEvent>::Handler handler) {
  // This has to raise before the kind is used as an index below.
  if (kind < 0 || kind >= kEventKinds) Debug::error(format("DisplayWindow: no event kind %d", kind));
  std::unique_ptr<Event1<WindowEvent>>& chain = chains_[kind];
  if (chain == nullptr) {
    chain = std::make_unique<Event1<WindowEvent>>(std::move(handler));
  } else {
    chain->add(std::move(handler));
  }
}

void DisplayWindow::fire(WindowEvent* event) const {
  if (chains_[0] != nullptr) chains_[0]->call(event);
}

bool DisplayWindow::hasHandlers(int32_t kind) const {
  return kind >= 0 && kind < kEventKinds && chains_[kind] != nullptr;
}

Application::Application(int32_t count, const char* const* texts) {
  if (count < 1 || texts == nullptr) return;
  if (texts[0] != nullptr) name_ = texts[0];
  // The texts "app", "-v" and null give the name "app" and the arguments "-v" and "", so later
  // arguments keep their positions.
  for (int32_t i = 1; i < count; ++i) arguments_.emplace_back(texts[i] != nullptr ? texts[i] : "");
}

WindowApplication::WindowApplication(int32_t count, const char* const* texts)
    : Application(count, texts), windowSystem_(WindowSystem::create()) {}

WindowApplication::WindowApplication(int32_t count, const char* const* texts, int32_t width, int32_t height,
                                     const std::string& title)
    : WindowApplication(count, texts) {
  // The delegated constructor has finished by now, so if this raises, the destructor still runs.
  createWindow(width, height, title);
}

void WindowApplication::run() {
  if (window_ != nullptr && windowSystem_ != nullptr) windowSystem_->run(window_.get());
}

void WindowApplication::createWindow(int32_t width, int32_t height, const std::string& title) {
  window_.reset();
  window_ = DisplayWindow::create(width, height, title);
}

}  // namespace stelmar
