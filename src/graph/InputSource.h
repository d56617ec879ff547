#pragma once

#include "base/DateTime.h"
#include "graph/Node.h"

namespace stelmar {

class FrameHeader;

// The source every frame enters a graph through: it stamps the frame with the graph's
// next serial, records the content as the header's input image and gives the frame a
// fresh table from the graph's allocator before sending it on.
class InputSource : public SourceNode {
 public:
  // The frame must carry a header.
  void send(Frame frame) override;

  // Reports a gap of more than 40 ms since the previous input at level 3.
  void checkFrameDrop(const FrameHeader& header);

 private:
  DateTime previousTimestamp_;
};

}  // namespace stelmar
