#pragma once

#include "base/Module.h"

namespace stelmar {

Module& cameraModule();

}  // namespace stelmar
