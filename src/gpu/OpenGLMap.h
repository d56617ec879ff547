#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "draw/Map.h"
#include "gpu/opengl/ShaderProgram.h"

namespace stelmar {

class OpenGLContext;
class ParameterEntry;

// One shader pass of an OpenGL context with named parameters that become uniforms of
// the same name on every use. Used on the context's thread; its program is deleted on
// that thread even when the map is released elsewhere.
class OpenGLMap : public Map {
 public:
  // Compiles and links the pair on the context; a missing source raises "Vertex or
  // fragment shader source not set".
  static std::unique_ptr<OpenGLMap> create(const char* vertexSource, const char* fragmentSource,
                                           OpenGLContext* context);
  // Positions and texture coordinates pass through untransformed.
  static std::unique_ptr<OpenGLMap> createWithIdentityVertexShader(const char* fragmentSource,
                                                                   OpenGLContext* context);
  ~OpenGLMap() override;

  // Makes the program current and sets every parameter; images take texture units
  // from 0 in parameter order. The arguments are for the quad maps.
  void use(Image* inputImage, const FloatTransform3D& transform, const FloatTransform3D& textureTransform) override;

  // The uniform `name` of the current program from a parameter: boxed numbers, points,
  // vectors, tuples, transforms and colours (channels / 255), OpenGL images and volumes
  // (bound to texture unit *unit, which then advances) and int or float arrays (their
  // whole capacity). Anything else raises.
  void setUniformValue(const std::string& name, const ParameterEntry& value, int32_t* unit);

  ShaderProgramBase& program() const { return *program_; }
  OpenGLContext* context() const { return context_; }
  const std::string& vertexSource() const { return vertexSource_; }
  const std::string& fragmentSource() const { return fragmentSource_; }

 protected:
  OpenGLMap(const char* vertexSource, const char* fragmentSource, OpenGLContext* context);

 private:
  std::string vertexSource_;
  std::string fragmentSource_;
  std::unique_ptr<ShaderProgramBase> program_;
  OpenGLContext* context_;
};

// A map over the context's quad vertex program: "transform" and "textureTransform"
// come from each use's arguments.
class OpenGLQuadMap final : public OpenGLMap {
 public:
  static std::unique_ptr<OpenGLQuadMap> create(const char* fragmentSource, OpenGLContext* context);

  void use(Image* inputImage, const FloatTransform3D& transform, const FloatTransform3D& textureTransform) override;

 private:
  OpenGLQuadMap(const char* fragmentSource, OpenGLContext* context);
};

}  // namespace stelmar
