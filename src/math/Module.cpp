#include "math/MathModule.h"
#include "base/BaseModule.h"
#include "math/Fourier.h"

namespace stelmar {

// Components of this folder with static state add their modules to this import list.
Module& mathModule() {
  static Module module("math", {&baseModule, &fourierModule});
  return module;
}

}  // namespace stelmar
