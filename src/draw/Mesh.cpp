/*
 * Supplies the default update, which only reports an error naming the class of the mesh.
 */
#include "draw/Mesh.h"

#include "base/Debug.h"
#include "base/Format.h"
#include "draw/ClassName.h"

namespace stelmar {

void Mesh::update(const FloatPoint3D*, int32_t, const FloatPoint2D*, int32_t) {
  Debug::error(format("Mesh update unimplemented for class %s", classNameOf(*this).c_str()));
}

}  // namespace stelmar
