#pragma once

#include "base/Module.h"

namespace stelmar {

Module& analysisModule();

}  // namespace stelmar
