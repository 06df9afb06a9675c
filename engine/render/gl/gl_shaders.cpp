/*
 * Holds the GLSL text of two programs, one for instanced meshes and one for quads, lines and text.
 * Both vertex stages hand the colour and the view-space z to their fragment stage, which mixes the
 * shaded colour towards the fog colour by FogFactor. That function is pasted into both fragment
 * sources as a string literal, so the two programs fog alike. It comes after the #version line,
 * which GLSL ES requires first, and after the precision line, since fragment floats have no
 * default precision.
 */
#include "engine/render/gl/gl_shaders.h"

namespace engine::gl {

// The fog block is the same formula as engine::FogFactor (fog.cpp); the pixel tests compare them.
#define MS_FOG_GLSL                                                            \
  "uniform int u_fogMode;\n"                                                   \
  "uniform vec3 u_fogParams;\n" /* density, start, end */                      \
  "uniform vec3 u_fogColor;\n"                                                 \
  "float FogFactor(float d) {\n"                                               \
  "  float f = 1.0;\n"                                                         \
  "  if (u_fogMode == 1) {\n"                                                  \
  "    float start = u_fogParams.y, end = u_fogParams.z;\n"                    \
  "    f = end > start ? (end - d) / (end - start) : (d < end ? 1.0 : 0.0);\n" \
  "  } else if (u_fogMode == 2) {\n"                                           \
  "    f = exp(-u_fogParams.x * d);\n"                                         \
  "  } else if (u_fogMode == 3) {\n"                                           \
  "    float x = u_fogParams.x * d;\n"                                         \
  "    f = exp(-x * x);\n"                                                     \
  "  }\n"                                                                      \
  "  return clamp(f, 0.0, 1.0);\n"                                             \
  "}\n"

// The four a_model columns and a_color come from the instance. With a scale of 2 along x, the
// squared column length is 4, so a normal's x is divided by 4 and then doubled by the model
// matrix: half, as the inverse scale demands. The 1e-20 floor avoids dividing by zero when an axis
// is scaled to nothing. v_normal is not unit length here.
const char* const kMeshVertexShader = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_model0;
layout(location = 3) in vec4 a_model1;
layout(location = 4) in vec4 a_model2;
layout(location = 5) in vec4 a_model3;
layout(location = 6) in vec4 a_color;
uniform mat4 u_viewProj;
uniform mat4 u_view;
out vec3 v_normal;
out vec4 v_color;
out float v_depth;
void main() {
  mat4 model = mat4(a_model0, a_model1, a_model2, a_model3);
  vec4 world = model * vec4(a_position, 1.0);
  // The inverse transpose of rotation * scale is rotation / scale: divide by the squared
  // column lengths (no shear is allowed in model matrices).
  vec3 inverseScale2 = vec3(1.0 / max(dot(a_model0.xyz, a_model0.xyz), 1e-20),
                            1.0 / max(dot(a_model1.xyz, a_model1.xyz), 1e-20),
                            1.0 / max(dot(a_model2.xyz, a_model2.xyz), 1e-20));
  v_normal = mat3(model) * (a_normal * inverseScale2);
  v_color = a_color;
  v_depth = (u_view * world).z;
  gl_Position = u_viewProj * world;
}
)";

// The normal is normalized per pixel because scaling and interpolation both change its length. Fog
// comes after lighting and leaves alpha alone: with linear fog from 0 to 300, a depth of 75 keeps
// 0.75 of the shaded colour.
const char* const kMeshFragmentShader =
    "#version 300 es\n"
    "precision highp float;\n" MS_FOG_GLSL R"(
uniform vec3 u_lightDir;  // towards the light, unit length
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
uniform float u_unlit;
in vec3 v_normal;
in vec4 v_color;
in float v_depth;
out vec4 fragColor;
void main() {
  vec3 rgb = v_color.rgb;
  if (u_unlit < 0.5) {
    float lambert = max(dot(normalize(v_normal), u_lightDir), 0.0);
    rgb *= u_ambient + u_lightColor * lambert;
  }
  fragColor = vec4(mix(u_fogColor, rgb, FogFactor(v_depth)), v_color.a);
}
)";

// There is no model matrix, so positions must already be in the space that u_viewProj and u_view
// expect.
const char* const kQuadVertexShader = R"(#version 300 es
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProj;
uniform mat4 u_view;
out vec2 v_uv;
out vec4 v_color;
out float v_depth;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_depth = (u_view * vec4(a_position, 1.0)).z;
  gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

const char* const kQuadFragmentShader =
    "#version 300 es\n"
    "precision highp float;\n" MS_FOG_GLSL R"(
uniform sampler2D u_texture;
uniform int u_quadMode;
in vec2 v_uv;
in vec4 v_color;
in float v_depth;
out vec4 fragColor;
void main() {
  vec4 color = v_color;
  if (u_quadMode == 0) {
    color *= texture(u_texture, v_uv);
  } else if (u_quadMode == 1) {
    // 0.5 is the outline; the ramp is one screen pixel wide at any scale.
    float d = texture(u_texture, v_uv).r;
    float ramp = max(fwidth(d) * 0.7, 1e-4);
    color.a *= smoothstep(0.5 - ramp, 0.5 + ramp, d);
  }
  if (color.a <= 0.0) discard;
  fragColor = vec4(mix(u_fogColor, color.rgb, FogFactor(v_depth)), color.a);
}
)";

#undef MS_FOG_GLSL

}  // namespace engine::gl
