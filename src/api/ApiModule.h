#pragma once

#include "base/Module.h"

namespace stelmar {

// The root of the import tree: loading it loads every module of the library.
Module& apiModule();

}  // namespace stelmar
