/*
 * Keeps one factory per stage in a heap table that exists only between the module's load step and
 * the registered cleanup. Registration needs that table and raises an error without it, whereas
 * lookups treat a missing table like an empty one and answer none. Callers can therefore ask for a
 * stage at any time, but must load the module before registering.
 */
#include "api/assembly/StageFactories.h"

#include <array>

#include "base/CleanupRegistry.h"
#include "base/Debug.h"
#include "graph/Node.h"

namespace stelmar {
namespace {

// Stage::count is the array's length and not a stage itself, so a new enumerator has to stand
// before it to get an entry.
struct StageTable {
  std::array<StageFactory, static_cast<size_t>(Stage::count)> factories;
  MetaSlots::CameraWarpFactory cameraWarp = nullptr;
};

// Built by the module's load step and freed by the cleanup registry, so that an
// unloaded copy of the library leaves no static destructor behind.
StageTable* table = nullptr;

StageTable& writableTable() {
  if (table == nullptr) Debug::error("Stage factories registered before the api module was loaded");
  return *table;
}

size_t indexOf(Stage stage) { return static_cast<size_t>(stage); }

}  // namespace

Module& stageFactoriesModule() {
  static Module module("stageFactories", {}, [] {
    table = new StageTable();
    CleanupRegistry::registerClosure(Closure<>{[](void*) {
                                                 delete table;
                                                 table = nullptr;
                                               },
                                               nullptr, Owner::Static},
                                     0);
  });
  return module;
}

void StageFactories::set(Stage stage, StageFactory factory) {
  if (stage >= Stage::count) return;
  writableTable().factories[indexOf(stage)] = std::move(factory);
}

bool StageFactories::has(Stage stage) {
  // The order matters: the table and the range are checked before the array is indexed. An empty
  // function counts as no factory, and make relies on this because calling an empty std::function
  // throws.
  return table != nullptr && stage < Stage::count && static_cast<bool>(table->factories[indexOf(stage)]);
}

std::unique_ptr<Node> StageFactories::make(Stage stage, const StageRequest& request) {
  if (!has(stage)) return nullptr;
  return table->factories[indexOf(stage)](request);
}

void StageFactories::setCameraWarpFactory(MetaSlots::CameraWarpFactory factory) {
  writableTable().cameraWarp = factory;
}

MetaSlots::CameraWarpFactory StageFactories::cameraWarpFactory() {
  return table == nullptr ? nullptr : table->cameraWarp;
}

void StageFactories::clear() {
  if (table == nullptr) return;
  // Only the entries are emptied; the table stays allocated, so factories can be registered again
  // without another module load.
  for (StageFactory& factory : table->factories) factory = nullptr;
  table->cameraWarp = nullptr;
}

}  // namespace stelmar
