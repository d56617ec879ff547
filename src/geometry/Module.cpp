#include "geometry/GeometryModule.h"
#include "math/MathModule.h"

namespace stelmar {

// Components of this folder with static state add their modules to this import list.
Module& geometryModule() {
  static Module module("geometry", {&mathModule});
  return module;
}

}  // namespace stelmar
