#pragma once

#include "base/Module.h"

namespace stelmar {

Module& gpuModule();

}  // namespace stelmar
