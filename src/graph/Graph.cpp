#include "graph/Graph.h"

#include <algorithm>
#include <cstdlib>

#include "base/Debug.h"
#include "base/Format.h"
#include "draw/ImageContext.h"

namespace stelmar {

Graph::Graph(ImageContext* context)
    : graphMeta_(Ref<Meta>::share(Meta::create(kGraphMetaSize))),
      // The default allocator refers to the graph but never owns it.
      allocatorFunction_(&Graph::allocateDefault),
      allocatorContext_(this),
      allocatorOwner_(Owner::Unknown),
      context_(context) {
  graphMeta_->setWritable();
}

Graph::~Graph() {
  root_.reset();
  if (ownsContext_) delete context_;
  context_ = nullptr;
  for (int32_t i = 0; i < graphMeta_->count(); ++i) delete graphMeta_->get(i);
  graphMeta_.reset();
  if (allocatorContext_ != nullptr && ownerIsFreeable(allocatorOwner_)) std::free(allocatorContext_);
}

void Graph::setRoot(std::unique_ptr<Node> root) {
  root_ = std::move(root);
  if (root_ != nullptr) root_->setGraph(this);
}

void Graph::setMetaAllocator(MetaAllocatorFunction function, void* context, Owner owner) {
  if (allocatorReplaced_) Debug::error("Meta allocation callback redefined in the Graph!");
  if (allocatorContext_ != nullptr && ownerIsFreeable(allocatorOwner_)) std::free(allocatorContext_);
  allocatorFunction_ = function;
  allocatorContext_ = context;
  allocatorOwner_ = owner;
  allocatorReplaced_ = true;
}

int64_t Graph::nextSerial() {
  const int32_t serial = serial_;
  serial_ = static_cast<int32_t>(static_cast<uint32_t>(serial_) + 1u);
  return serial;
}

void Graph::requireMetaSize(int32_t size) { metaSize_ = std::max(metaSize_, size); }

Meta* Graph::allocateDefault(void* context) { return Meta::create(static_cast<Graph*>(context)->metaSize_); }

void Graph::checkGraphSlot(int32_t slot) const {
  if (slot < 0 || slot >= graphMeta_->count()) {
    Debug::error(format("Graph meta slot %d is outside the table of %d entries", slot, graphMeta_->count()));
  }
}

MetaValue* Graph::graphMetaEntry(int32_t slot) const {
  checkGraphSlot(slot);
  return graphMeta_->get(slot);
}

void Graph::storeGraphMeta(int32_t slot, MetaValue* entry) {
  if (slot < 0 || slot >= graphMeta_->count()) {
    delete entry;
    checkGraphSlot(slot);
  }
  MetaValue* current = graphMeta_->get(slot);
  if (current == entry) return;
  delete current;
  graphMeta_->set(slot, entry);
}

void Graph::clearGraphMeta(int32_t slot) {
  checkGraphSlot(slot);
  if (MetaValue* current = graphMeta_->get(slot)) {
    delete current;
    graphMeta_->set(slot, nullptr);
  }
}

void Graph::deliver(Graph* graph, Port* chain, Frame frame) {
  if (frame.isEmpty()) {
    // A frame without content may still carry a header and table; its counts go back
    // here, or the header (with its images) would never be freed.
    frame.release();
    return;
  }
  if (chain == nullptr) {
    frame.release();
    return;
  }
  Frame copy = frame;
  Port* next = chain->getNext();
  if (next != nullptr && frame.getMeta() != nullptr) copy.setMeta(frame.getMeta()->copy());
  frame.retain();
  copy.retain();
  const Port::Callback& callback = chain->getCallback();
  callback(frame);
  deliver(graph, next, copy);
  frame.release();
}

}  // namespace stelmar
