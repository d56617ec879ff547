#pragma once

#include "base/Module.h"

namespace stelmar {

Module& sensorsModule();

}  // namespace stelmar
