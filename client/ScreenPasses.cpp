#include "client/ScreenPasses.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/quality/Quality.h"
#include "engine/render/Camera.h"
#include "packages/effects/BrightnessContrastSaturation.h"
#include "packages/effects/Rain.h"
#include "packages/effects/WaterDrops.h"

namespace client {

namespace {

const char* const kVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    // One triangle over the whole screen.
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uScene;
uniform float uTime;
uniform int uGrade;
uniform vec3 uBcs;      // brightness, contrast, saturation
uniform vec3 uRain;     // intensity, angle (radians), speed
uniform vec3 uDrops;    // intensity, speed, distortion
uniform float uAspect;
out vec4 outColor;
float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
void main() {
    vec2 uv = vUv;
    if (uDrops.x > 0.0) {
        // Drops on a grid of cells, each sliding down at its own pace.
        vec2 cell = vec2(uv.x * 12.0 * uAspect, uv.y * 12.0 + uTime * uDrops.y * 12.0);
        vec2 id = floor(cell);
        vec2 f = fract(cell) - 0.5;
        float present = step(1.0 - uDrops.x * 0.6, Hash(id));
        float d = length(f * vec2(1.0, 1.4));
        float drop = present * smoothstep(0.35, 0.1, d);
        uv += f * drop * uDrops.z;
    }
    vec3 color = texture(uScene, uv).rgb;
    if (uGrade != 0) {
        color *= uBcs.x;
        color = (color - 0.5) * uBcs.y + 0.5;
        float grey = dot(color, vec3(0.299, 0.587, 0.114));
        color = mix(vec3(grey), color, uBcs.z);
    }
    if (uRain.x > 0.0) {
        float s = sin(uRain.y), c = cos(uRain.y);
        vec2 r = vec2(c * vUv.x * uAspect - s * vUv.y, s * vUv.x * uAspect + c * vUv.y);
        vec2 cell = vec2(r.x * 90.0, r.y * 3.0 + uTime * uRain.z * 3.0);
        float streak = step(1.0 - uRain.x * 0.35, Hash(floor(cell)));
        streak *= smoothstep(0.5, 0.0, abs(fract(cell.x) - 0.5)) * fract(cell.y);
        color = mix(color, vec3(0.8, 0.85, 0.9), streak * 0.35);
    }
    outColor = vec4(clamp(color, 0.0, 1.0), 1.0);
}
)";

GLuint Compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        throw std::runtime_error(std::string("the screen pass does not compile: ") + log);
    }
    return shader;
}

/// The main camera's filter of type T while it is on, or nullptr.
template <class T>
T* Filter(engine::Camera* camera) {
    if (!camera) return nullptr;
    T* filter = camera->gameObject().GetComponent<T>();
    return filter && filter->enabled() ? filter : nullptr;
}

}  // namespace

ScreenPasses::ScreenPasses() {
    program_ = glCreateProgram();
    GLuint v = Compile(GL_VERTEX_SHADER, kVertex), f = Compile(GL_FRAGMENT_SHADER, kFragment);
    glAttachShader(program_, v);
    glAttachShader(program_, f);
    glLinkProgram(program_);
    glDeleteShader(v);
    glDeleteShader(f);
    glGenVertexArrays(1, &vao_);
}

ScreenPasses::~ScreenPasses() {
    Release();
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(program_);
}

void ScreenPasses::Release() {
    if (multisampleFbo_) glDeleteFramebuffers(1, &multisampleFbo_);
    if (colorBuffer_) glDeleteRenderbuffers(1, &colorBuffer_);
    if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
    if (resolveFbo_) glDeleteFramebuffers(1, &resolveFbo_);
    if (resolveTexture_) glDeleteTextures(1, &resolveTexture_);
    multisampleFbo_ = colorBuffer_ = depthBuffer_ = resolveFbo_ = resolveTexture_ = 0;
}

void ScreenPasses::Begin(engine::Runtime& runtime, int width, int height, int& targetWidth,
                         int& targetHeight) {
    const engine::QualityLevel& quality = runtime.ClassState<engine::QualityState>().current();
    const float scale = std::clamp(quality.renderScale, 0.1f, 2.0f);
    targetWidth = std::max(1, static_cast<int>(std::lround(width * scale)));
    targetHeight = std::max(1, static_cast<int>(std::lround(height * scale)));
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    const int samples = std::min(std::max(quality.antiAliasing, 0), static_cast<int>(maxSamples));
    engine::Camera* camera = engine::Camera::main();
    direct_ = samples == 0 && targetWidth == width && targetHeight == height &&
              !Filter<effects::BrightnessContrastSaturation>(camera) &&
              !Filter<effects::Rain>(camera) && !Filter<effects::WaterDrops>(camera);
    if (direct_) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }

    if (targetWidth != width_ || targetHeight != height_ || samples != samples_) {
        Release();
        width_ = targetWidth;
        height_ = targetHeight;
        samples_ = samples;
        // What the scene draws into: multisampled when anti-aliasing is on.
        glGenFramebuffers(1, &multisampleFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, multisampleFbo_);
        glGenRenderbuffers(1, &colorBuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  colorBuffer_);
        glGenRenderbuffers(1, &depthBuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width_,
                                         height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  depthBuffer_);
        // The resolved picture the screen pass reads.
        glGenTextures(1, &resolveTexture_);
        glBindTexture(GL_TEXTURE_2D, resolveTexture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenFramebuffers(1, &resolveFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, resolveTexture_,
                               0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, multisampleFbo_);
}

void ScreenPasses::Finish(engine::Runtime& runtime, int width, int height) {
    if (direct_) return;
    engine::Camera* camera = engine::Camera::main();
    auto* grade = Filter<effects::BrightnessContrastSaturation>(camera);
    auto* rain = Filter<effects::Rain>(camera);
    auto* drops = Filter<effects::WaterDrops>(camera);
    const bool scaled = width_ != width || height_ != height;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, multisampleFbo_);
    if (!grade && !rain && !drops && !(scaled && samples_ > 0)) {
        // Nothing to filter: one copy resolves the samples or scales the picture.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          scaled ? GL_LINEAR : GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        return;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "uScene"), 0);
    glUniform1f(glGetUniformLocation(program_, "uTime"),
                static_cast<float>(std::fmod(runtime.unscaledTime(), 1000.0)));
    glUniform1f(glGetUniformLocation(program_, "uAspect"),
                static_cast<float>(width) / static_cast<float>(std::max(height, 1)));
    glUniform1i(glGetUniformLocation(program_, "uGrade"), grade ? 1 : 0);
    glUniform3f(glGetUniformLocation(program_, "uBcs"), grade ? grade->brightness : 1.0f,
                grade ? grade->contrast : 1.0f, grade ? grade->saturation : 1.0f);
    glUniform3f(glGetUniformLocation(program_, "uRain"), rain ? rain->intensity : 0.0f,
                rain ? rain->angle * 3.14159265f / 180.0f : 0.0f, rain ? rain->speed : 0.0f);
    glUniform3f(glGetUniformLocation(program_, "uDrops"), drops ? drops->intensity : 0.0f,
                drops ? drops->speed : 0.0f, drops ? drops->distortion : 0.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, resolveTexture_);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace client
