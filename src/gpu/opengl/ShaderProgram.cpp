/*
 * Builds a GL program from vertex and fragment source and sets its uniforms. The constructor
 * compiles both shaders, links them and stores the program name only after linking succeeds; on
 * failure the driver's log is printed and the GL objects are released before the error leaves. The
 * setters then find locations in the stored program, while GL writes the value to whichever
 * program is current.
 */
#include "gpu/opengl/ShaderProgram.h"

#include <vector>

#include "base/Debug.h"

namespace stelmar {
namespace {

// The driver's log of a shader or program. The buffer has room for the terminating
// zero also when the driver reports a length of 0.
template <typename GetLength, typename GetLog>
std::string infoLog(GLuint object, GetLength getLength, GetLog getLog) {
  // Works for shaders and programs alike, since the caller passes the matching pair of GL
  // functions. A reported length of 120 gives a buffer of 121 zeroed chars, and the result ends at
  // the first zero.
  GLint length = 0;
  getLength(object, GL_INFO_LOG_LENGTH, &length);
  // A negative length would turn into a huge size_t in the allocation below.
  if (length < 0) {
    length = 0;
  }
  std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
  GLsizei written = 0;
  getLog(object, static_cast<GLsizei>(buffer.size()), &written, buffer.data());
  return std::string(buffer.data());
}

}  // namespace

ShaderProgram::ShaderProgram(const std::string& vertexSource, const std::string& fragmentSource) {
  compileShaders(vertexSource, fragmentSource);
}

ShaderProgram::~ShaderProgram() {
  if (program_ != 0) {
    glDeleteProgram(program_);
  }
}

void ShaderProgram::compileShaders(const std::string& vertexSource, const std::string& fragmentSource) {
  const GLuint vertex = glCreateShader(GL_VERTEX_SHADER);
  const GLuint fragment = glCreateShader(GL_FRAGMENT_SHADER);
  try {
    compileShader(vertexSource, vertex);
    compileShader(fragmentSource, fragment);
  } catch (...) {
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    throw;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // A linked program keeps its executable without the shaders. Detaching first lets the deletes
  // free them at once; an attached shader would only be marked for deletion.
  glDetachShader(program, vertex);
  glDetachShader(program, fragment);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked == 0) {
    // The log belongs to the program, so it is fetched before the program is deleted. The delete
    // in turn precedes the error, because program_ is still 0 and no destructor will run.
    Debug::print(infoLog(program, glGetProgramiv, glGetProgramInfoLog), 1);
    glDeleteProgram(program);
    Debug::error("Shader program linking failed");
  }
  program_ = program;
}

void ShaderProgram::compileShader(const std::string& source, GLuint shader) {
  const char* text = source.c_str();
  // The null length array means zero-terminated text, so GL reads the source up to its first zero
  // byte.
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint compiled = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (compiled != 0) {
    return;
  }
  // The shader is not deleted here: the caller owns it and cleans up when the error passes
  // through.
  Debug::print(source, 1);
  Debug::print(infoLog(shader, glGetShaderiv, glGetShaderInfoLog), 1);
  Debug::error("Shader compilation failed");
}

void ShaderProgram::useProgram() { glUseProgram(program_); }

// The argument type picks the GL call: 1 goes to glUniform1i and 1.0f to glUniform1f. GL does not
// convert between them and rejects an integer set on a float uniform, so literals need the
// shader's type. Sampler uniforms take their texture unit through this integer form.
void ShaderProgram::setUniform(const char* name, int32_t value) { glUniform1i(location(name), value); }

void ShaderProgram::setUniform(const char* name, int32_t x, int32_t y) { glUniform2i(location(name), x, y); }

void ShaderProgram::setUniform(const char* name, int32_t x, int32_t y, int32_t z) {
  glUniform3i(location(name), x, y, z);
}

void ShaderProgram::setUniform(const char* name, int32_t x, int32_t y, int32_t z, int32_t w) {
  glUniform4i(location(name), x, y, z, w);
}

// Fills an array uniform from its first element; count is the number of elements, not bytes.
void ShaderProgram::setUniform(const char* name, const int32_t* values, int32_t count) {
  glUniform1iv(location(name), count, values);
}

void ShaderProgram::setUniform(const char* name, float value) { glUniform1f(location(name), value); }

void ShaderProgram::setUniform(const char* name, float x, float y) { glUniform2f(location(name), x, y); }

void ShaderProgram::setUniform(const char* name, float x, float y, float z) {
  glUniform3f(location(name), x, y, z);
}

void ShaderProgram::setUniform(const char* name, float x, float y, float z, float w) {
  glUniform4f(location(name), x, y, z, w);
}

void ShaderProgram::setUniform(const char* name, const float* values, int32_t count) {
  glUniform1fv(location(name), count, values);
}

// The matrix setters pass the address of the first element and GL reads 9 or 16 floats from there,
// so a padding or extra member would shift or add to what it sees.
static_assert(sizeof(FloatTransform2D) == 9 * sizeof(float) && sizeof(FloatTransform3D) == 16 * sizeof(float),
              "transforms are handed to GL as their float elements");

void ShaderProgram::setUniform(const char* name, FloatTransform2D transform) {
  glUniformMatrix3fv(location(name), 1, GL_FALSE, &transform.a);
}

void ShaderProgram::setUniform(const char* name, FloatTransform3D transform) {
  glUniformMatrix4fv(location(name), 1, GL_FALSE, &transform.a);
}

}  // namespace stelmar
