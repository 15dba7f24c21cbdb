/*
 * Turns GLSL source text into linked GL programs and holds the vertex stage for full-screen
 * passes. Failures surface as exceptions carrying the driver's log, after the GL objects made so
 * far are deleted.
 */
#include "client/Shaders.h"

#include <stdexcept>

namespace client {

// Vertex ids 0, 1 and 2 give p = (0,0), (2,0), (0,2), so corners at (-1,-1), (3,-1), (-1,3);
// clipping leaves exactly the screen, where vUv stays within 0..1.
const char* const kFullScreenVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

namespace {

GLuint Compile(GLenum kind, const std::string& source) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        glDeleteShader(shader);
        throw std::runtime_error(std::string("a shader does not compile: ") + log);
    }
    return shader;
}

}  // namespace

GLuint LinkProgram(const std::string& vertex, const std::string& fragment) {
    GLuint v = Compile(GL_VERTEX_SHADER, vertex);
    GLuint f = 0;
    try {
        f = Compile(GL_FRAGMENT_SHADER, fragment);
    } catch (...) {
        // Compile frees only its own shader, so the vertex shader must go here.
        glDeleteShader(v);
        throw;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion; they go with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        glDeleteProgram(program);
        throw std::runtime_error(std::string("a shader program does not link: ") + log);
    }
    return program;
}

}  // namespace client
