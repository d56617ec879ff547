#pragma once

#include "base/Module.h"

namespace stelmar {

Module& debugModule();

}  // namespace stelmar
