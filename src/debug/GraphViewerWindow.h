#pragma once

#include <memory>
#include <string>

#include "debug/DisplayWindow.h"
#include "geometry/Point2D.h"

namespace stelmar {

class GraphHost;
class ImageContext;
class Image;

// A desktop window showing every output image of a graph host as it leaves the graph,
// for looking at a graph while developing. Nothing in the library creates one, and on
// this platform opening its window raises.
class GraphViewerWindow : public WindowApplication {
 public:
  // With a host: opens the window (800 x 600, "Stelmar") unless one is present and
  // shows each of the host's output images in it. Without: opens the window and makes
  // an OpenGL image context of its own.
  GraphViewerWindow(int32_t count, const char* const* texts, std::unique_ptr<GraphHost> host);
  // Flushes and frees the host, and the image context unless it is borrowed.
  ~GraphViewerWindow() override;

  ImageContext* imageContext() const { return imageContext_; }
  GraphHost* host() const { return host_.get(); }

 private:
  static void showImage(Image* image, void* context);

  ImageContext* imageContext_ = nullptr;
  bool contextBorrowed_ = false;
  std::unique_ptr<GraphHost> host_;
  IntVector2D windowSize_{800, 600};
  std::string title_ = "Stelmar";
};

}  // namespace stelmar
