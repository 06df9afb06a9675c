#pragma once
// A linked shader program and its uniform locations.

#include <string>

#include "engine/render/gl/gl_api.h"

namespace engine::gl {

class Program {
 public:
  Program() = default;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program();

  // Compiles and links; on failure returns false with the driver's log in *error, prefixed with
  // `name` and the stage.
  bool Build(const char* name, const char* vertexSource, const char* fragmentSource,
             std::string* error);
  GLuint id() const { return id_; }
  // -1 for a uniform the driver optimised away (setting it is then a no-op).
  GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }

 private:
  GLuint id_ = 0;
};

}  // namespace engine::gl
