#pragma once

#include "base/Module.h"

namespace stelmar {

Module& geometryModule();

}  // namespace stelmar
