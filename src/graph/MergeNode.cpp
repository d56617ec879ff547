#include "graph/MergeNode.h"

#include <cstdlib>

#include "base/Debug.h"
#include "base/Format.h"
#include "graph/FrameHeader.h"
#include "graph/Graph.h"

namespace stelmar {

namespace {

// The context of one input port: which input it is and the node (not owned).
struct MergeInput {
  int32_t index;
  MergeNode* node;
};

}  // namespace

MergeRing::MergeRing(int32_t depth, int32_t inputs) : depth_(depth), inputs_(inputs) {
  if (depth < 1) Debug::error(format("MergeNode needs a depth of at least 1 (got %d)", depth));
  if (inputs < 0) Debug::error(format("MergeNode needs a non-negative input count (got %d)", inputs));
  frames_.resize(static_cast<size_t>(depth) * static_cast<size_t>(inputs));
}

int32_t MergeRing::rowOf(int64_t serial) const {
  // The serial counter wraps at 32 bits; a negative serial still lands in a row.
  const auto serial32 = static_cast<int32_t>(serial);
  const int32_t rest = serial32 % depth_;
  return rest < 0 ? rest + depth_ : rest;
}

void MergeRing::clearRow(int32_t index) {
  Frame* frames = row(index);
  for (int32_t i = 0; i < inputs_; ++i) {
    if (!frames[i].isEmpty()) frames[i].release();
    frames[i] = Frame::empty();
  }
}

void MergeRing::clear() {
  for (int32_t r = 0; r < depth_; ++r) clearRow(r);
}

MergeNode::MergeNode(int32_t inputs, int32_t depth)
    : inputs_(inputs), inputPorts_(static_cast<size_t>(inputs < 0 ? 0 : inputs), nullptr), ring_(depth, inputs) {}

MergeNode::~MergeNode() {
  ring_.clear();
  for (Port*& port : inputPorts_) releaseCreatedPort(port);
  delete outputs_;
}

Port* MergeNode::getInput(int32_t index) {
  if (index < 0 || index >= inputs_) return nullptr;
  Port*& port = inputPorts_[static_cast<size_t>(index)];
  if (port == nullptr) {
    auto* context = static_cast<MergeInput*>(std::malloc(sizeof(MergeInput)));
    if (context == nullptr) Debug::error("Out of memory for a MergeNode input");
    *context = MergeInput{index, this};
    // The port owns its small context record, never the node.
    port = new Port(index, &MergeNode::inputHandler, context, Owner::Receiver);
    port->setCreatorSlot(&port);
  }
  return port;
}

bool MergeNode::setOutput(int32_t index, Port* port) { return appendOutput(outputs_, this, index, port); }

void MergeNode::flush() { ring_.clear(); }

void MergeNode::inputHandler(Frame frame, void* context) {
  const auto* input = static_cast<const MergeInput*>(context);
  input->node->receive(input->index, frame);
}

void MergeNode::receive(int32_t input, Frame frame) {
  const FrameHeader* header = frame.getHeader();
  const int64_t serial = header == nullptr ? 0 : header->getSerial();
  const int32_t rowIndex = ring_.rowOf(serial);
  Frame* row = ring_.row(rowIndex);
  if (!row[input].isEmpty()) row[input].release();
  row[input] = frame;

  for (int32_t i = 0; i < inputs_; ++i) {
    const FrameHeader* held = row[i].getHeader();
    if (row[i].isEmpty() || held == nullptr || held->getSerial() != serial || header == nullptr) return;
  }
  const Frame merged = mergeFrames(row);
  merged.retain();
  ring_.clearRow(rowIndex);
  Graph::deliver(graph_, outputs_, merged);
}

Frame MergeNode::mergeFrames(Frame* row) {
  if (inputs_ == 0) return Frame::empty();
  Frame merged = row[0];
  Meta* original = row[0].getMeta();
  Meta* table = original;
  for (int32_t i = 1; i < inputs_; ++i) {
    const Meta* other = row[i].getMeta();
    if (table == nullptr || other == nullptr) continue;
    Meta* next = table->merge(*other);
    // An intermediate copy nobody holds is freed as soon as the next merge has read it.
    if (table != original && table != next) Ref<Meta>::share(table).reset();
    table = next;
  }
  merged.setMeta(table);
  return merged;
}

}  // namespace stelmar
