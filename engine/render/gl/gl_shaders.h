#pragma once
// GLSL ES 3.00 sources, shared by OpenGL ES 3 and WebGL2.

namespace engine::gl {

// Attribute locations, fixed by layout qualifiers in the sources.
inline constexpr unsigned kMeshPosition = 0;
inline constexpr unsigned kMeshNormal = 1;
inline constexpr unsigned kMeshModelColumn0 = 2;  // four columns: 2, 3, 4, 5
inline constexpr unsigned kMeshColor = 6;
inline constexpr unsigned kQuadPosition = 0;
inline constexpr unsigned kQuadUv = 1;
inline constexpr unsigned kQuadColor = 2;

// Instanced lit/unlit meshes with fog.
extern const char* const kMeshVertexShader;
extern const char* const kMeshFragmentShader;
// Textured or coloured quads and lines: UI, texts (signed distance field), debug lines.
extern const char* const kQuadVertexShader;
extern const char* const kQuadFragmentShader;

// u_quadMode values.
inline constexpr int kQuadModeSprite = 0;    // texel * colour
inline constexpr int kQuadModeDistance = 1;  // colour with the atlas's distance as coverage
inline constexpr int kQuadModeColor = 2;     // colour only

}  // namespace engine::gl
