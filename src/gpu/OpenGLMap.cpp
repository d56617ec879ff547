/*
 * Compiles a shader pair into a program and, on each use, uploads the map's named parameters as
 * that program's uniforms. The base use() walks the parameters and hands each one to
 * setUniformValue, which picks the upload by the stored type. One texture unit counter runs
 * through the whole walk, so images and volumes get consecutive units. The quad variant stores its
 * two transforms as parameters and then takes the same path.
 */
#include "gpu/OpenGLMap.h"

#include <typeindex>

#include "base/Debug.h"
#include "base/FloatTuple.h"
#include "base/Format.h"
#include "base/Vector.h"
#include "draw/ClassName.h"
#include "draw/Color.h"
#include "draw/ParameterMap.h"
#include "geometry/Point2D.h"
#include "geometry/Point3D.h"
#include "gpu/ContextShaders.h"
#include "gpu/OpenGLContext.h"
#include "gpu/opengl/OpenGLVolume.h"

namespace stelmar {

// The null checks come before the assignments because assigning a null pointer to a std::string is
// undefined. The sources are copied, so a caller may pass the c_str() of a temporary.
OpenGLMap::OpenGLMap(const char* vertexSource, const char* fragmentSource, OpenGLContext* context)
    : context_(context) {
  if (vertexSource == nullptr || fragmentSource == nullptr) {
    Debug::error("Vertex or fragment shader source not set");
  }
  if (context_ == nullptr) Debug::error("OpenGLMap: no context");
  vertexSource_ = vertexSource;
  fragmentSource_ = fragmentSource;
  program_ = context_->glContext().createShaderProgram(vertexSource_, fragmentSource_);
}

// The program is handed to the context, not deleted here. context_ is a plain pointer that keeps
// nothing alive, so the context must outlive its maps.
OpenGLMap::~OpenGLMap() { context_->releaseOnOwnerThread(std::move(program_)); }

std::unique_ptr<OpenGLMap> OpenGLMap::create(const char* vertexSource, const char* fragmentSource,
                                             OpenGLContext* context) {
  return std::unique_ptr<OpenGLMap>(new OpenGLMap(vertexSource, fragmentSource, context));
}

std::unique_ptr<OpenGLMap> OpenGLMap::createWithIdentityVertexShader(const char* fragmentSource,
                                                                     OpenGLContext* context) {
  return create(ContextShaders::passThroughVertex, fragmentSource, context);
}

// The arguments are ignored here. The program is made current first because GL uniform calls act
// on the current program, and the unit counter starts again at 0 on each use.
void OpenGLMap::use(Image*, const FloatTransform3D&, const FloatTransform3D&) {
  program_->useProgram();
  int32_t unit = 0;
  forEachParameter([this, &unit](const std::string& key, const ParameterEntry& entry) {
    setUniformValue(key, entry, &unit);
  });
}

namespace {

float channel(uint8_t value) { return static_cast<float>(value) / 255.0f; }

template <typename T>
bool is(const ParameterEntry& entry) {
  return entry.type() == std::type_index(typeid(T));
}

}  // namespace

void OpenGLMap::setUniformValue(const std::string& name, const ParameterEntry& value, int32_t* unit) {
  ShaderProgramBase& program = *program_;
  const char* key = name.c_str();
  void* held = value.value();
  // A parameter without a value is skipped, and the uniform keeps what the program last held for
  // it.
  if (held == nullptr) return;
  if (is<Image>(value)) {
    auto* image = dynamic_cast<OpenGLImage*>(static_cast<Image*>(held));
    if (image == nullptr) {
      Debug::error(format("Invalid object type in OpenGLMap useProgram: %s",
                          static_cast<Image*>(held)->className().c_str()));
    }
    // The image advances the counter itself, since one image can need several units: a two-plane
    // EGLYuv takes two.
    image->bindAsSampler(program, name, unit);
    return;
  }
  // as<T>() gives null for another type, so the first match uploads and returns. An owned value
  // that matches nothing raises, which leaves the cases below to parameters the entry does not
  // own.
  if (value.owned()) {
    if (auto* v = value.as<int32_t>()) return program.setUniform(key, *v);
    if (auto* v = value.as<IntPoint2D>()) return program.setUniform(key, v->x, v->y);
    if (auto* v = value.as<IntVector2D>()) return program.setUniform(key, v->x, v->y);
    if (auto* v = value.as<IntPoint3D>()) return program.setUniform(key, v->x, v->y, v->z);
    if (auto* v = value.as<IntVector3D>()) return program.setUniform(key, v->x, v->y, v->z);
    if (auto* v = value.as<float>()) return program.setUniform(key, *v);
    if (auto* v = value.as<FloatPoint2D>()) return program.setUniform(key, v->x, v->y);
    if (auto* v = value.as<FloatVector2D>()) return program.setUniform(key, v->x, v->y);
    if (auto* v = value.as<FloatPoint3D>()) return program.setUniform(key, v->x, v->y, v->z);
    if (auto* v = value.as<FloatVector3D>()) return program.setUniform(key, v->x, v->y, v->z);
    if (auto* v = value.as<FloatTuple4>()) return program.setUniform(key, v->x, v->y, v->z, v->w);
    if (auto* v = value.as<FloatTransform2D>()) return program.setUniform(key, *v);
    if (auto* v = value.as<FloatTransform3D>()) return program.setUniform(key, *v);
    // Color bytes are scaled to the range 0 to 1: 51 becomes 0.2 and 255 becomes 1.0.
    if (auto* v = value.as<ColorRgb>()) return program.setUniform(key, channel(v->r), channel(v->g), channel(v->b));
    if (auto* v = value.as<ColorYuv>()) return program.setUniform(key, channel(v->y), channel(v->u), channel(v->v));
    if (auto* v = value.as<ColorRgba>()) {
      return program.setUniform(key, channel(v->r), channel(v->g), channel(v->b), channel(v->a));
    }
    if (auto* v = value.as<ColorYuva>()) {
      return program.setUniform(key, channel(v->y), channel(v->u), channel(v->v), channel(v->a));
    }
    if (auto* v = value.as<ColorUv>()) return program.setUniform(key, channel(v->u), channel(v->v));
    Debug::error("Invalid cover type in OpenGLMap use!");
  }
  if (auto* volume = value.as<OpenGLVolume>()) {
    volume->volume().bind(*unit);
    program.setUniform(key, *unit);
    ++*unit;
    return;
  }
  if (auto* v = value.as<Vector<int32_t>>()) return program.setUniform(key, v->data(), v->capacity());
  if (auto* v = value.as<Vector<float>>()) return program.setUniform(key, v->data(), v->capacity());
  if (is<UnsupportedVectorParameter>(value)) Debug::error("Invalid Vector type in OpenGLMap use");
  Debug::error(format("Invalid object type in OpenGLMap useProgram: %s", runtimeClassName(value.type().name()).c_str()));
}

OpenGLQuadMap::OpenGLQuadMap(const char* fragmentSource, OpenGLContext* context)
    : OpenGLMap(ContextShaders::quadVertex, fragmentSource, context) {}

std::unique_ptr<OpenGLQuadMap> OpenGLQuadMap::create(const char* fragmentSource, OpenGLContext* context) {
  return std::unique_ptr<OpenGLQuadMap>(new OpenGLQuadMap(fragmentSource, context));
}

// Both transforms are stored before the base walk so that they reach the program in this same use.
// They replace whatever the map held under those two names.
void OpenGLQuadMap::use(Image* inputImage, const FloatTransform3D& transform,
                        const FloatTransform3D& textureTransform) {
  setParameter("transform", transform);
  setParameter("textureTransform", textureTransform);
  OpenGLMap::use(inputImage, transform, textureTransform);
}

}  // namespace stelmar
