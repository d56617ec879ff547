#pragma once

#include "base/Module.h"

namespace stelmar {

// The foundation's modules. Components of this folder with static state add their
// own module accessor here and to baseModule's import list.
Module& debugFacilityModule();
Module& baseModule();

}  // namespace stelmar
