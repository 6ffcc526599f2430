// The GL functions the renderer may call: exactly those of OpenGL ES 3.0, which desktop OpenGL 3.3 core
// drivers (with the ES 3 compatibility every current one has) export under the same names. Declaring
// no more than ES 3.0 lets the compiler refuse a desktop-only call, format or polygon mode, so the one
// drawing code runs on phones and on the desktop alike.
#pragma once
#ifndef GL_GLES_PROTOTYPES
#define GL_GLES_PROTOTYPES 1
#endif
#include <GLES3/gl3.h>
