/*
 * Builds frames, counts their shared parts and derives frames with a changed Meta table. The
 * factories and the derived frames only copy pointers, so whoever keeps a result calls retain and
 * later release. Values put into a table are handed to the header, which frees them.
 */
#include "graph/Frame.h"

#include <cinttypes>
#include <cstdio>

#include "base/Format.h"
#include "draw/Image.h"
#include "graph/FrameHeader.h"

namespace stelmar {

Frame Frame::create(FrameHeader* header, Image* content, float width, float height, FrameTransform transform,
                    Meta* meta) {
  Frame frame;
  frame.header_ = header;
  frame.content_ = content;
  frame.size_ = FloatVector2D{width, height};
  frame.transform_ = transform;
  frame.meta_ = meta;
  return frame;
}

// Has no content, so isEmpty() is true for it until setContent supplies an image.
Frame Frame::withHeader(FrameHeader* header, Meta* meta) {
  Frame frame;
  frame.header_ = header;
  frame.meta_ = meta;
  return frame;
}

// The image must not be null. No Meta is set, so the entry accessors cannot be used until setMeta
// supplies one.
Frame Frame::fromImage(FrameHeader* header, Image* image) {
  Frame frame;
  frame.header_ = header;
  frame.content_ = image;
  const IntVector2D size = image->size();
  frame.size_ = FloatVector2D{static_cast<float>(size.x), static_cast<float>(size.y)};
  frame.transform_ = FrameTransform::centred(size.x, size.y);
  return frame;
}

void Frame::retain() const {
  if (meta_ != nullptr) meta_->increment();
  if (header_ != nullptr) header_->increment();
  if (content_ != nullptr) content_->increment();
}

// The Meta is released before the header, which owns the values the table refers to.
void Frame::release() const {
  if (meta_ != nullptr) meta_->decrement();
  if (header_ != nullptr) header_->decrement();
  if (content_ != nullptr) content_->decrement();
}

Frame Frame::storeMetaEntry(int32_t slot, MetaValue* entry) const {
  // Registered before it enters the table, so a stored value already has an owner. A null entry
  // has nothing to register.
  if (entry != nullptr && entry != meta_->get(slot)) header_->addMetaValue(entry);
  Frame result = *this;
  result.meta_ = meta_->set(slot, entry);
  return result;
}

// The removed value stays registered with the header and is freed with it, as other tables may
// still refer to it.
Frame Frame::clearMetaEntry(int32_t slot) const {
  Frame result = *this;
  result.meta_ = meta_->clear(slot);
  return result;
}

// An output image takes precedence over the requested size; without a header the result is a
// default vector.
FloatVector2D Frame::getOutputSize() const {
  if (header_ == nullptr) return FloatVector2D{};
  if (const Image* output = header_->getOutputImage()) {
    const IntVector2D size = output->size();
    return FloatVector2D{static_cast<float>(size.x), static_cast<float>(size.y)};
  }
  const IntVector2D size = header_->getOutputSize();
  return FloatVector2D{static_cast<float>(size.x), static_cast<float>(size.y)};
}

// Absent content or an absent header shows address 0 and count -1.
std::string Frame::countsText() const {
  // Addresses are printed at full pointer width; the text matches the classic %x form
  // for addresses that fit in 32 bits.
  const auto address = [](const void* p) { return static_cast<uintptr_t>(reinterpret_cast<uintptr_t>(p)); };
  return format("meta (%" PRIxPTR ") = %i, content (%" PRIxPTR ") = %i, header (%" PRIxPTR ") = %i", address(meta_),
                Meta::countOf(meta_), address(content_), content_ == nullptr ? -1 : content_->referenceCount(),
                address(header_), header_ == nullptr ? -1 : header_->referenceCount());
}

void Frame::printCounts() const {
  const std::string text = countsText();
  std::fputs(text.c_str(), stdout);
  std::fputc('\n', stdout);
}

}  // namespace stelmar
