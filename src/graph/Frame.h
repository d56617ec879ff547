#pragma once

#include <cstdint>
#include <string>

#include "geometry/Box2D.h"
#include "geometry/Point2D.h"
#include "graph/FrameTransform.h"
#include "graph/Meta.h"

namespace stelmar {

class FrameHeader;
class Image;

// The value that travels along every connection of the graph: one input as a stage sees
// it. Copying a frame copies its references and no count; holding a frame means holding
// one count on each of its present parts, taken with retain and given back with release.
// None of the setters changes a count.
class Frame {
 public:
  Frame() = default;

  static Frame empty() { return Frame{}; }
  static Frame create(FrameHeader* header, Image* content, float width, float height, FrameTransform transform,
                      Meta* meta);
  static Frame withHeader(FrameHeader* header, Meta* meta);
  // The image's size as the frame size, the content centred on the origin, no table.
  static Frame fromImage(FrameHeader* header, Image* image);

  FrameHeader* getHeader() const { return header_; }
  Meta* getMeta() const { return meta_; }
  Image* getContent() const { return content_; }
  FloatVector2D getSize() const { return size_; }
  FrameTransform getTransform() const { return transform_; }

  void setMeta(Meta* meta) { meta_ = meta; }
  void setContent(Image* content) { content_ = content; }
  void setTransform(FrameTransform transform) { transform_ = transform; }
  void setSize(FloatVector2D size) { size_ = size; }
  void clearParts() {
    meta_ = nullptr;
    content_ = nullptr;
  }

  // A frame without content is empty; the graph drops it.
  bool isEmpty() const { return content_ == nullptr; }

  // One count on the Meta, the header and the content, in this order, where present.
  void retain() const;
  void release() const;

  // The entry accessors need a Meta; setting also needs a header, which takes over
  // every value stored.
  MetaValue* getMetaEntry(int32_t slot) const { return meta_->get(slot); }

  template <typename T>
  T readMetaEntry(int32_t slot, const T& defaultValue) const {
    return meta_access::read<T>(meta_->get(slot), slot, defaultValue);
  }

  // A frame equal to this one except for its table, which holds the value at the slot
  // (a copy of the table unless it is writable). Values are registered with the header
  // once; an object that is already the entry is not registered again.
  template <typename T>
  Frame setMetaEntry(int32_t slot, const T& value) const {
    return storeMetaEntry(slot, meta_access::entryFor<T>(value));
  }
  Frame clearMetaEntry(int32_t slot) const;

  // The header's output image size, else its requested output size.
  FloatVector2D getOutputSize() const;

  // "meta (%x) = %i, content (%x) = %i, header (%x) = %i" on standard output.
  std::string countsText() const;
  void printCounts() const;

 private:
  Frame storeMetaEntry(int32_t slot, MetaValue* entry) const;

  FrameTransform transform_;
  FrameHeader* header_ = nullptr;
  Meta* meta_ = nullptr;
  Image* content_ = nullptr;
  FloatVector2D size_{};
};

}  // namespace stelmar
