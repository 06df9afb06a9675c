#pragma once
// The one OpenGL ES 3.0 header, the same on desktop (Mesa) and on the web (WebGL2).

#include <GLES3/gl3.h>
