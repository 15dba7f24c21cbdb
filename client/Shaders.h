#pragma once
/// Building the window's shader programs.

#include <string>

#include "client/GL.h"

namespace client {

/// A linked program of GLSL sources; throws with the driver's log when either does not compile
/// or they do not link.
GLuint LinkProgram(const std::string& vertex, const std::string& fragment);

/// A vertex shader drawing one triangle over the whole target (three vertices, no buffers), with
/// `vUv` running 0..1 across the screen.
extern const char* const kFullScreenVertex;

}  // namespace client
