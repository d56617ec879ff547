#pragma once

#include "base/Module.h"

namespace stelmar {

Module& mathModule();

}  // namespace stelmar
