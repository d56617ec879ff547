#include "base/CleanupRegistry.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/Exception.h"

namespace stelmar {
namespace {

struct Entry {
  Closure<> closure;
  int32_t priority;
};

// Absent until the first registration, forgotten after a run.
std::unique_ptr<std::vector<Entry>> gEntries;
int32_t gHighestPriority = 1;

}  // namespace

void CleanupRegistry::registerClosure(Closure<> closure, int32_t priority) {
  if (!gEntries) {
    gEntries = std::make_unique<std::vector<Entry>>();
    gEntries->reserve(32);
  }
  gEntries->push_back(Entry{closure, priority});
  if (priority > gHighestPriority) {
    gHighestPriority = priority;
  }
}

void CleanupRegistry::run() {
  if (!gEntries) {
    return;
  }
  std::vector<Entry>& entries = *gEntries;
  // Priorities from 0 upward, visiting only those still registered: the same order as
  // counting through every priority, without a pass per unused number (or an overflow
  // when someone registers at the largest one).
  for (int64_t from = 0; !entries.empty();) {
    int64_t p = INT64_MAX;
    for (const Entry& entry : entries) {
      if (entry.priority >= from && entry.priority < p) p = entry.priority;
    }
    if (p > gHighestPriority) {
      break;  // only negative priorities, or closures below the one running, are left
    }
    for (size_t i = entries.size(); i-- > 0;) {
      if (i >= entries.size() || entries[i].priority != p) {
        continue;
      }
      const Closure<> closure = entries[i].closure;
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i));
      if (closure.function != nullptr) {
        // The error was printed when it was raised; the remaining cleanups still run
        // (an exception would otherwise end the process inside the unload).
        try {
          closure.function(closure.context);
        } catch (const Exception&) {
        }
      }
      if (ownerIsFreeable(closure.owner)) std::free(closure.context);
    }
    from = p + 1;
  }
  gEntries.reset();
}

void CleanupRegistry::runAtExit() { run(); }

int32_t CleanupRegistry::highestPriority() { return gHighestPriority; }

bool CleanupRegistry::empty() { return !gEntries || gEntries->empty(); }

}  // namespace stelmar
