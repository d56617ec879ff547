#pragma once

#include "base/Module.h"

namespace stelmar {

Module& drawModule();

}  // namespace stelmar
