#include "graph/SwitchFilter.h"

namespace stelmar {

SwitchFilter::~SwitchFilter() {
  // The selected port belongs to the list, not to a chain of the filter.
  outputs_ = nullptr;
  ports_.clear();
}

bool SwitchFilter::setOutput(int32_t index, Port* port) {
  if (index != 0 || port == nullptr) return false;
  for (const auto& held : ports_) {
    if (held.get() == port) return false;
  }
  if (outputs_ == nullptr) outputs_ = port;
  port->markChained();
  ports_.emplace_back(port);
  port->setSource(this);
  return true;
}

void SwitchFilter::selectOutput(int32_t index) {
  if (index < 0 || index >= getPortCount()) return;
  outputs_ = ports_[static_cast<size_t>(index)].get();
}

}  // namespace stelmar
