#include "graph/GraphHost.h"

#include <cstdlib>

#include "base/Debug.h"

namespace stelmar {

namespace {

// The frame callback behind an image callback: the content image goes to the host's
// function. The inner context follows its own owner tag.
class ImageFrameCallback : public FrameCallback {
 public:
  ImageFrameCallback(GraphIoWrapper::ImageFunction function, void* context, Owner owner)
      : FrameCallback(nullptr, nullptr, Owner::Unknown, false), image_{function, context, owner} {}
  ~ImageFrameCallback() override { image_.releaseContext(); }

  void call(Frame frame) override { image_(frame.getContent()); }

 private:
  Closure<Image*> image_;
};

}  // namespace

GraphIoWrapper::GraphIoWrapper(std::unique_ptr<Node> node)
    : pendingInput_(std::make_unique<InputSource>()),
      pendingOutput_(std::make_unique<CallbackSink>()),
      pendingNode_(std::move(node)),
      input_(pendingInput_.get()),
      output_(pendingOutput_.get()),
      node_(pendingNode_.get()) {}

void GraphIoWrapper::populate(NodeGroupBuilder& builder) {
  builder.add(std::move(pendingInput_));
  builder.add(std::move(pendingNode_));
  builder.add(std::move(pendingOutput_));
}

void GraphIoWrapper::addImageCallback(ImageFunction function, void* context, Owner owner) {
  output_->addCallback(std::make_unique<ImageFrameCallback>(function, context, owner));
}

void GraphIoWrapper::addFrameCallback(FrameCallback::Function function, void* context, Owner owner,
                                      bool ownsContext) {
  output_->addCallback(function, context, owner, ownsContext);
}

GraphHost::~GraphHost() {
  if (ownsGraph_) delete graph_;
}

void GraphHost::init(Graph* graph, bool ownsGraph) {
  graph_ = graph;
  ownsGraph_ = ownsGraph;
  root_ = graph == nullptr ? nullptr : graph->getRoot();
  wrapper_ = dynamic_cast<GraphIoWrapper*>(root_);
}

GraphIoWrapper* GraphHost::wrapper() const {
  Debug::errorIf(wrapper_ == nullptr, "The graph host's root is not a GraphIoWrapper");
  return wrapper_;
}

void GraphHost::flush() {
  wrapper()->flush();
  graph_->resetSerial();
}

}  // namespace stelmar
