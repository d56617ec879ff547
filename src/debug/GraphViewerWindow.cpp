/*
 * Opens a desktop window on a graph's output; images travel from the host's callback through the
 * static showImage to the window.
 */
#include "debug/GraphViewerWindow.h"

#include "base/Owner.h"
#include "gpu/OpenGLContext.h"
#include "graph/GraphHost.h"

namespace stelmar {

GraphViewerWindow::GraphViewerWindow(int32_t count, const char* const* texts, std::unique_ptr<GraphHost> host)
    : WindowApplication(count, texts), host_(std::move(host)) {
  if (getWindow() == nullptr) createWindow(windowSize_.x, windowSize_.y, title_);
  if (host_ != nullptr) {
    host_->addImageCallback(&GraphViewerWindow::showImage, this, Owner::Unknown);
  } else {
    // release() hands ownership to the raw member, so the destructor has to delete it.
    imageContext_ = OpenGLContext::create(nullptr).release();
  }
}

GraphViewerWindow::~GraphViewerWindow() {
  // The host is flushed and freed here, in the destructor body, while the window members that
  // showImage reaches through the viewer pointer still exist.
  if (host_ != nullptr) host_->flush();
  host_.reset();
  if (!contextBorrowed_) delete imageContext_;
}

void GraphViewerWindow::showImage(Image* image, void* context) {
  auto* viewer = static_cast<GraphViewerWindow*>(context);
  if (DisplayWindow* window = viewer->getWindow()) {
    window->show(image);
    window->update();
  }
}

}  // namespace stelmar
