#pragma once

#include <cstdint>
#include <memory>

#include "base/Owner.h"
#include "graph/Frame.h"
#include "graph/Meta.h"
#include "graph/Node.h"

namespace stelmar {

class ImageContext;

// What a set of connected nodes shares: the serial numbers of entering frames, the
// allocator of their Meta tables, a graph-wide table of values kept across frames, the
// image context nodes create images with, and the root node. Driven by one thread at a
// time.
class Graph {
 public:
  // Makes each new frame's table; answers a table with count 0.
  using MetaAllocatorFunction = Meta* (*)(void* context);
  struct MetaAllocator {
    MetaAllocatorFunction function;
    void* context;
    Owner owner;
  };

  static constexpr int32_t kDefaultMetaSize = 32;
  static constexpr int32_t kGraphMetaSize = 64;

  explicit Graph(ImageContext* context);
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;
  virtual ~Graph();

  virtual ImageContext* getContext() const { return context_; }
  virtual void setContext(ImageContext* context) { context_ = context; }
  virtual bool ownsContext() const { return ownsContext_; }
  virtual void setOwnsContext(bool owns) { ownsContext_ = owns; }
  virtual int32_t getMetaSize() const { return metaSize_; }
  virtual Node* getRoot() const { return root_.get(); }
  // Takes the node over and places it (and every group inside it) in this graph.
  virtual void setRoot(std::unique_ptr<Node> root);
  virtual MetaAllocator getMetaAllocator() const {
    return MetaAllocator{allocatorFunction_, allocatorContext_, allocatorOwner_};
  }
  // Replaces the default allocator once; a second call raises "Meta allocation callback
  // redefined in the Graph!". The replaced allocator's context is freed when it owned it.
  virtual void setMetaAllocator(MetaAllocatorFunction function, void* context, Owner owner);

  // The serial of the next frame. The counter is 32 bits and wraps.
  int64_t nextSerial();
  void resetSerial() { serial_ = 0; }
  Meta* allocateMeta() { return allocatorFunction_(allocatorContext_); }
  void requireMetaSize(int32_t size);

  // The graph-wide table owns its entries: storing frees the value that was there
  // (storing the value already there changes nothing), clearing frees it.
  template <typename T>
  void setGraphMeta(int32_t slot, const T& value) {
    storeGraphMeta(slot, meta_access::entryFor<T>(value));
  }
  template <typename T>
  T readGraphMeta(int32_t slot, const T& defaultValue) const {
    return meta_access::read<T>(graphMetaEntry(slot), slot, defaultValue);
  }
  void clearGraphMeta(int32_t slot);
  MetaValue* graphMetaEntry(int32_t slot) const;
  void storeGraphMeta(int32_t slot, MetaValue* entry);

  // Hands the frame to every port of the chain in order; the first port gets the
  // caller's count, each later one its own table copy and count. A frame without content
  // is dropped (its parts' counts given back); without a chain it is released.
  static void deliver(Graph* graph, Port* chain, Frame frame);

 private:
  static Meta* allocateDefault(void* context);
  void checkGraphSlot(int32_t slot) const;

  int32_t serial_ = 0;
  Ref<Meta> graphMeta_;
  MetaAllocatorFunction allocatorFunction_;
  void* allocatorContext_;
  Owner allocatorOwner_;
  bool allocatorReplaced_ = false;
  ImageContext* context_;
  bool ownsContext_ = false;
  int32_t metaSize_ = kDefaultMetaSize;
  std::unique_ptr<Node> root_;
};

}  // namespace stelmar
