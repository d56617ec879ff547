#pragma once

#include "base/Module.h"

namespace stelmar {

Module& graphModule();

}  // namespace stelmar
