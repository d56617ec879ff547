#include "draw/DrawModule.h"
#include "draw/Color.h"
#include "geometry/GeometryModule.h"

namespace stelmar {

// Components of this folder with static state add their modules to this import list.
Module& drawModule() {
  static Module module("draw", {&geometryModule, &colorConvertModule});
  return module;
}

}  // namespace stelmar
