#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <string>

#include "geometry/FloatTransform2D.h"
#include "geometry/FloatTransform3D.h"

namespace stelmar {

// A linked GL program made current with useProgram and fed uniforms by name. Every
// setter looks the location up again (no cache) and sets it on the current program,
// so callers call useProgram first; a name the program does not use is ignored.
class ShaderProgramBase {
 public:
  virtual ~ShaderProgramBase() = default;
  ShaderProgramBase(const ShaderProgramBase&) = delete;
  ShaderProgramBase& operator=(const ShaderProgramBase&) = delete;

  virtual void useProgram() = 0;
  virtual void setUniform(const char* name, int32_t value) = 0;
  virtual void setUniform(const char* name, int32_t x, int32_t y) = 0;
  virtual void setUniform(const char* name, int32_t x, int32_t y, int32_t z) = 0;
  virtual void setUniform(const char* name, int32_t x, int32_t y, int32_t z, int32_t w) = 0;
  virtual void setUniform(const char* name, const int32_t* values, int32_t count) = 0;
  virtual void setUniform(const char* name, float value) = 0;
  virtual void setUniform(const char* name, float x, float y) = 0;
  virtual void setUniform(const char* name, float x, float y, float z) = 0;
  virtual void setUniform(const char* name, float x, float y, float z, float w) = 0;
  virtual void setUniform(const char* name, const float* values, int32_t count) = 0;
  // The transforms' elements in storage order (column by column), untransposed.
  virtual void setUniform(const char* name, FloatTransform2D transform) = 0;
  virtual void setUniform(const char* name, FloatTransform3D transform) = 0;

 protected:
  ShaderProgramBase() = default;
};

class ShaderProgram final : public ShaderProgramBase {
 public:
  // Compiles both sources and links them. A source the driver rejects is printed with
  // the driver's log at level 1 and raises "Shader compilation failed"; a program that
  // does not link prints the log and raises "Shader program linking failed".
  ShaderProgram(const std::string& vertexSource, const std::string& fragmentSource);
  ~ShaderProgram() override;

  uint32_t program() const { return program_; }

  void useProgram() override;
  void setUniform(const char* name, int32_t value) override;
  void setUniform(const char* name, int32_t x, int32_t y) override;
  void setUniform(const char* name, int32_t x, int32_t y, int32_t z) override;
  void setUniform(const char* name, int32_t x, int32_t y, int32_t z, int32_t w) override;
  void setUniform(const char* name, const int32_t* values, int32_t count) override;
  void setUniform(const char* name, float value) override;
  void setUniform(const char* name, float x, float y) override;
  void setUniform(const char* name, float x, float y, float z) override;
  void setUniform(const char* name, float x, float y, float z, float w) override;
  void setUniform(const char* name, const float* values, int32_t count) override;
  void setUniform(const char* name, FloatTransform2D transform) override;
  void setUniform(const char* name, FloatTransform3D transform) override;

 private:
  void compileShaders(const std::string& vertexSource, const std::string& fragmentSource);
  static void compileShader(const std::string& source, GLuint shader);
  GLint location(const char* name) const { return glGetUniformLocation(program_, name); }

  uint32_t program_ = 0;
};

}  // namespace stelmar
