#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "geometry/FloatSimilarityTransform3DVectorList.h"

namespace stelmar {

// Reads a recorded camera path: a header line of any content, then one row per frame
// of an ignored first field, rotation w, x, y, z and translation x, y, z. At most
// maximumCount transforms are kept, in row order. relativeToFirst makes every transform
// relative to the first row's; invert then replaces each by its inverse.
//
// Rows with fewer than eight fields, or whose fields are not numbers, are skipped with
// a level-4 message naming the line; a rotation of zero length reads as the identity.
// None when the file cannot be opened.
std::unique_ptr<FloatSimilarityTransform3DVectorList> readTransformCsv(const std::string& path,
                                                                       int64_t maximumCount,
                                                                       bool relativeToFirst, bool invert);

}  // namespace stelmar
