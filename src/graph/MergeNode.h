#pragma once

#include <cstdint>
#include <vector>

#include "graph/Node.h"

namespace stelmar {

// The frames a merge node holds: depth rows of one frame per input, each with the count
// its handler received.
class MergeRing {
 public:
  MergeRing(int32_t depth, int32_t inputs);
  MergeRing(const MergeRing&) = delete;
  MergeRing& operator=(const MergeRing&) = delete;
  ~MergeRing() { clear(); }

  int32_t depth() const { return depth_; }
  int32_t inputs() const { return inputs_; }
  // The row of a serial, taken as a signed 32-bit number, always in 0 .. depth - 1.
  int32_t rowOf(int64_t serial) const;
  Frame* row(int32_t index) { return &frames_[static_cast<size_t>(index) * static_cast<size_t>(inputs_)]; }
  // Releases the frames of one row, or of every row.
  void clearRow(int32_t index);
  void clear();

 private:
  int32_t depth_;
  int32_t inputs_;
  std::vector<Frame> frames_;
};

// Joins the frames of one input that arrive on several branches: when every input
// holds a frame of the same serial, input 0's frame goes on with its table overlaid by
// the other inputs' non-null entries (later inputs win).
class MergeNode : public Node {
 public:
  // At least one row; a depth below 1 or a negative input count raises an error.
  MergeNode(int32_t inputs, int32_t depth);
  ~MergeNode() override;

  Port* getInput(int32_t index) override;
  bool setOutput(int32_t index, Port* port) override;
  // Releases every held frame; the flush goes no further.
  void flush() override;

  virtual Frame mergeFrames(Frame* row);

  int32_t getInputCount() const { return inputs_; }

 private:
  static void inputHandler(Frame frame, void* context);
  void receive(int32_t input, Frame frame);

  Port* outputs_ = nullptr;
  int32_t inputs_;
  std::vector<Port*> inputPorts_;
  MergeRing ring_;
};

}  // namespace stelmar
