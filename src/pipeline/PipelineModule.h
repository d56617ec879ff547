#pragma once

#include "base/Module.h"

namespace stelmar {

Module& pipelineModule();

}  // namespace stelmar
