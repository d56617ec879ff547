/*
 * Declares the accessor that hands out the stabilizer's Module by reference.
 */
#pragma once

#include "base/Module.h"

namespace stelmar {

Module& stabilizerModule();

}  // namespace stelmar
