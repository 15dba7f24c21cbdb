#pragma once
/// OpenGL 3.3 core declarations. The desktop GL library exports every core entry point on the
/// platforms the window runs on, so no loader is needed.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
