/*
 * Compiles a vertex and a fragment shader, links them and keeps the resulting program under one
 * owner. Build works on local handles and takes over the new program only once linking has
 * succeeded, deleting what it made on each failure path. Compile signals failure with 0, which GL
 * never uses for a real shader.
 */
#include "engine/render/gl/gl_program.h"

#include <vector>

namespace engine::gl {
namespace {

std::string InfoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram) {
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  }
  // The buffer holds at least one zero byte, so an empty log still reads as a valid empty string.
  std::vector<char> log(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
  if (isProgram) {
    glGetProgramInfoLog(object, static_cast<GLsizei>(log.size()), nullptr, log.data());
  } else {
    glGetShaderInfoLog(object, static_cast<GLsizei>(log.size()), nullptr, log.data());
  }
  return log.data();
}

GLuint Compile(GLenum stage, const char* source, const std::string& label, std::string* error) {
  const GLuint shader = glCreateShader(stage);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    if (error)
      *error = label + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
               " shader does not compile: " + InfoLog(shader, false);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

Program::~Program() {
  if (id_ != 0) glDeleteProgram(id_);
}

bool Program::Build(const char* name, const char* vertexSource, const char* fragmentSource,
                    std::string* error) {
  const std::string label = name;
  const GLuint vertex = Compile(GL_VERTEX_SHADER, vertexSource, label, error);
  if (vertex == 0) return false;
  const GLuint fragment = Compile(GL_FRAGMENT_SHADER, fragmentSource, label, error);
  if (fragment == 0) {
    // Not attached to a program yet, so nothing else would free the vertex shader.
    glDeleteShader(vertex);
    return false;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // Deleting an attached shader only marks it; GL frees it when the program that holds it goes
  // away.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    if (error) *error = label + " program does not link: " + InfoLog(program, true);
    glDeleteProgram(program);
    return false;
  }
  // The old program is dropped only now, so a failed rebuild leaves it usable. Uniform locations
  // fetched from it do not carry over to the new one.
  if (id_ != 0) glDeleteProgram(id_);
  id_ = program;
  return true;
}

}  // namespace engine::gl
