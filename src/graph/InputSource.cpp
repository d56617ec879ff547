#include "graph/InputSource.h"

#include <cinttypes>

#include "base/Debug.h"
#include "base/Format.h"
#include "graph/FrameHeader.h"
#include "graph/Graph.h"

namespace stelmar {

void InputSource::send(Frame frame) {
  FrameHeader* header = frame.getHeader();
  Debug::errorIf(header == nullptr, "A frame enters the graph without a header");
  Debug::errorIf(graph_ == nullptr, "A frame enters an input source that is in no graph");
  header->setSerial(graph_->nextSerial());
  header->setInputImage(frame.getContent());
  Meta* table = graph_->allocateMeta();
  frame.setMeta(table);
  if (table != nullptr) {
    // Values the allocator filled in belong to the header from now on.
    for (int32_t i = 0; i < table->count(); ++i) {
      if (MetaValue* value = table->get(i)) header->addMetaValue(value);
    }
  }
  SourceNode::send(frame);
}

void InputSource::checkFrameDrop(const FrameHeader& header) {
  const DateTime timestamp = header.getTimestamp();
  const TimeSpan gap = DateTime::difference(timestamp, previousTimestamp_);
  if (previousTimestamp_.ticks() > 0 && gap > TimeSpan::fromMilliseconds(40.0)) {
    Debug::print(format("Potential frame drop before frame=%" PRId64 " lifetime=%" PRId64 " ms", header.getSerial(),
                        gap.totalMilliseconds()),
                 3);
  }
  previousTimestamp_ = timestamp;
}

}  // namespace stelmar
