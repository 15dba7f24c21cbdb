/*
 * Renders the scene into an offscreen picture at the quality level's scale and puts it on the
 * window through one full-screen pass with the effects that are on. Begin must come first each
 * frame: it picks the target size and the feature bits, binds the framebuffer to draw into, and
 * keeps both choices for Finish. The scene is drawn between the two calls. Finish then blurs the
 * bright parts if bloom is on, takes the shader variant of those bits and draws the picture on
 * framebuffer 0. When there is nothing to scale or filter, the scene goes straight to the window
 * and Finish does nothing.
 */
#include "client/ScreenPasses.h"

#include "client/Shaders.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "engine/core/Runtime.h"
#include "engine/quality/Quality.h"
#include "engine/render/Camera.h"
#include "engine/render/PostProcessing.h"
#include "packages/effects/BrightnessContrastSaturation.h"
#include "packages/effects/Rain.h"
#include "packages/effects/WaterDrops.h"

namespace client {

namespace {

/// The screen pass, compiled once per combination of features (the defines put before it).
const char* const kFragment = R"(
in vec2 vUv;
uniform sampler2D uScene;
uniform vec2 uTexel;    // one pixel of the scene's picture
uniform float uTime;
uniform vec3 uBcs;      // brightness, contrast, saturation
uniform vec3 uRain;     // intensity, angle (radians), speed
uniform vec3 uDrops;    // intensity, speed, distortion
uniform float uAspect;
uniform sampler2D uBloom;
uniform float uBloomIntensity;
uniform vec4 uGrading;    // exposure (as a factor), contrast, saturation, unused
uniform vec3 uFilter;     // the colour the picture is multiplied by
uniform vec2 uVignette;   // intensity, smoothness
out vec4 outColor;
float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
vec3 Scene(vec2 uv) {
#if SMOOTH_EDGES
    // The edge through this pixel runs across the steepest change of brightness among its four
    // neighbours (read without filtering, the cheap read); the pixel is blended with the picture
    // on both sides of it along the edge (the wide pass reaches further along it), unless that
    // blend falls outside the neighbourhood's range (a corner or a thin line).
    ivec2 p = ivec2(uv / uTexel);
    ivec2 last = textureSize(uScene, 0) - 1;
    vec3 m = texelFetch(uScene, p, 0).rgb;
    float n = Luma(texelFetch(uScene, min(p + ivec2(0, 1), last), 0).rgb);
    float s = Luma(texelFetch(uScene, max(p - ivec2(0, 1), ivec2(0)), 0).rgb);
    float e = Luma(texelFetch(uScene, min(p + ivec2(1, 0), last), 0).rgb);
    float w = Luma(texelFetch(uScene, max(p - ivec2(1, 0), ivec2(0)), 0).rgb);
    float lm = Luma(m);
    float lo = min(lm, min(min(n, s), min(e, w)));
    float hi = max(lm, max(max(n, s), max(e, w)));
    if (hi - lo < max(0.0625, hi * 0.125)) return m;  // no edge here
    vec2 along = vec2(n - s, w - e);
    float scale = 1.0 / (min(abs(along.x), abs(along.y)) + max((n + s + e + w) * 0.03125, 0.0078125));
    along = clamp(along * scale, vec2(-EDGE_SPAN), vec2(EDGE_SPAN)) * uTexel;
    vec3 across = 0.5 * (texture(uScene, uv - along * 0.5).rgb + texture(uScene, uv + along * 0.5).rgb);
    vec3 blended = 0.5 * (m + across);
    float lb = Luma(blended);
    return (lb < lo || lb > hi) ? m : blended;
#else
    return texture(uScene, uv).rgb;
#endif
}
void main() {
    vec2 uv = vUv;
#if DROPS
    // Drops on a grid of cells, each sliding down at its own pace.
    vec2 cell = vec2(uv.x * 12.0 * uAspect, uv.y * 12.0 + uTime * uDrops.y * 12.0);
    vec2 id = floor(cell);
    vec2 f = fract(cell) - 0.5;
    float present = step(1.0 - uDrops.x * 0.6, Hash(id));
    float d = length(f * vec2(1.0, 1.4));
    float drop = present * smoothstep(0.35, 0.1, d);
    uv += f * drop * uDrops.z;
#endif
    vec3 color = Scene(uv);
#if BLOOM
    color += texture(uBloom, uv).rgb * uBloomIntensity;
#endif
#if POST
    color *= uGrading.x * uFilter;
    color = (color - 0.5) * uGrading.y + 0.5;
    color = mix(vec3(Luma(color)), color, uGrading.z);
#endif
#if GRADE
    color *= uBcs.x;
    color = (color - 0.5) * uBcs.y + 0.5;
    float grey = dot(color, vec3(0.299, 0.587, 0.114));
    color = mix(vec3(grey), color, uBcs.z);
#endif
#if RAIN
    float s = sin(uRain.y), c = cos(uRain.y);
    vec2 r = vec2(c * vUv.x * uAspect - s * vUv.y, s * vUv.x * uAspect + c * vUv.y);
    vec2 streakCell = vec2(r.x * 90.0, r.y * 3.0 + uTime * uRain.z * 3.0);
    float streak = step(1.0 - uRain.x * 0.35, Hash(floor(streakCell)));
    streak *= smoothstep(0.5, 0.0, abs(fract(streakCell.x) - 0.5)) * fract(streakCell.y);
    color = mix(color, vec3(0.8, 0.85, 0.9), streak * 0.35);
#endif
#if POST
    vec2 extent = vec2(uAspect, 1.0);
    float reach = length((vUv - 0.5) * 2.0 * extent) / length(extent);  // 1 in the corners
    color *= 1.0 - uVignette.x * smoothstep(1.0 - uVignette.y, 1.0, reach);
#endif
    outColor = vec4(clamp(color, 0.0, 1.0), 1.0);
}
)";

/// Bloom's passes at a quarter of the picture's size: the bright parts of the picture (each pixel
/// the average of four reads spread over a 4x4 block), then a blur across and one down, each
/// nine texels wide in five filtered reads.
const char* const kBloomFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uSource;
uniform vec2 uTexel;      // one texel of the source
uniform int uStep;        // 0 bright parts, 1 blur across, 2 blur down
uniform float uThreshold;
out vec4 outColor;
void main() {
    if (uStep == 0) {
        vec3 sum = texture(uSource, vUv + vec2(-1.0, -1.0) * uTexel).rgb +
                   texture(uSource, vUv + vec2(1.0, -1.0) * uTexel).rgb +
                   texture(uSource, vUv + vec2(-1.0, 1.0) * uTexel).rgb +
                   texture(uSource, vUv + vec2(1.0, 1.0) * uTexel).rgb;
        vec3 c = sum * 0.25;
        float bright = max(c.r, max(c.g, c.b));
        outColor = vec4(c * max(bright - uThreshold, 0.0) / max(bright, 0.0001), 1.0);
        return;
    }
    vec2 d = uStep == 1 ? vec2(uTexel.x, 0.0) : vec2(0.0, uTexel.y);
    vec3 c = texture(uSource, vUv).rgb * 0.227;
    c += (texture(uSource, vUv + d * 1.385).rgb + texture(uSource, vUv - d * 1.385).rgb) * 0.316;
    c += (texture(uSource, vUv + d * 3.231).rgb + texture(uSource, vUv - d * 3.231).rgb) * 0.070;
    outColor = vec4(c, 1.0);
}
)";

/// The main camera's filter of type T while it is on, or nullptr.
template <class T>
T* Filter(engine::Camera* camera) {
    // Without a main camera every filter counts as off, so callers need only test the result for
    // null.
    if (!camera) return nullptr;
    T* filter = camera->gameObject().GetComponent<T>();
    return filter && filter->enabled() ? filter : nullptr;
}

/// A colour texture of `width` x `height` read with filtering, clamped at its edges.
GLuint ColorTexture(int width, int height) {
    // The texture stays bound to the active unit on return, and the caller owns it. Its contents
    // are undefined until something is drawn into it.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // There is only one mip level, so the minifying filter must be one without mipmaps; GL's
    // default would leave the texture incomplete and unreadable.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

// Wraps a texture as the colour target of a new framebuffer, which stays bound on return: Begin
// relies on that to attach the depth buffer. Deleting the framebuffer does not delete the texture,
// so Release frees both.
GLuint FramebufferOf(GLuint texture) {
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    return fbo;
}

}  // namespace

// Needs a current GL context. The vertex array holds no attributes: the core profile refuses to
// draw without one bound, even though the full-screen triangle takes no vertex buffer. The other
// programs wait for Program, since their variants depend on the frame's features.
ScreenPasses::ScreenPasses() {
    glGenVertexArrays(1, &vao_);
    bloomProgram_ = LinkProgram(kFullScreenVertex, kBloomFragment);
}

// The GL context must still be current here, as every name is handed back to it.
ScreenPasses::~ScreenPasses() {
    Release();
    for (auto& [features, program] : programs_)
        glDeleteProgram(program);
    glDeleteProgram(bloomProgram_);
    glDeleteVertexArrays(1, &vao_);
}

// Returns the screen program for a set of feature bits, compiling it the first time that set
// appears. A new key gets the value 0 from the map, which here means not built yet; the reference
// lets the result be stored in the same entry.
GLuint ScreenPasses::Program(int features) {
    GLuint& program = programs_[features];
    if (program) return program;
    auto on = [features](Feature f) { return features & f ? 1 : 0; };
    // Each switch is defined as 0 or 1, since the shader tests them with #if. The version line has
    // to come before everything else, so it is written here and not in the shader text. That text
    // is passed as an argument, not as part of the format string, so its braces are left alone.
    program = LinkProgram(
        kFullScreenVertex,
        fmt::format("#version 330 core\n#define SMOOTH_EDGES {}\n#define EDGE_SPAN {}\n"
                    "#define GRADE {}\n#define RAIN {}\n#define DROPS {}\n#define BLOOM {}\n"
                    "#define POST {}\n{}",
                    on(kSmoothEdges), on(kWideEdges) ? 8 : 4, on(kGrade), on(kRain), on(kDrops),
                    on(kBloom), on(kPost), kFragment));
    return program;
}

// Frees everything whose size follows the picture's. The names go back to 0 because Begin and
// Bloom take 0 as the sign to create them again, and because a second call must not delete names
// GL may have given out anew.
void ScreenPasses::Release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colorTexture_) glDeleteTextures(1, &colorTexture_);
    if (depthBuffer_) glDeleteRenderbuffers(1, &depthBuffer_);
    for (int i = 0; i < 2; ++i) {
        if (bloomFbo_[i]) glDeleteFramebuffers(1, &bloomFbo_[i]);
        if (bloomTexture_[i]) glDeleteTextures(1, &bloomTexture_[i]);
        bloomFbo_[i] = bloomTexture_[i] = 0;
    }
    fbo_ = colorTexture_ = depthBuffer_ = 0;
}

// Chooses the frame's target and leaves it bound. The viewport is not touched: the size to draw at
// is returned in targetWidth and targetHeight.
void ScreenPasses::Begin(engine::Runtime& runtime, int width, int height, int& targetWidth,
                         int& targetHeight) {
    const engine::QualityLevel& quality = runtime.ClassState<engine::QualityState>().current();
    const float scale = std::clamp(quality.renderScale, 0.1f, 2.0f);
    // A 1280x720 window at scale 0.75 gives 960x540. At least one pixel is kept, so a window of
    // size zero still gives a valid texture size.
    targetWidth = std::max(1, static_cast<int>(std::lround(width * scale)));
    targetHeight = std::max(1, static_cast<int>(std::lround(height * scale)));
    engine::Camera* camera = engine::Camera::main();
    post_ = engine::PostProcessing::Shown(runtime);
    features_ = 0;
    if (quality.antiAliasing > 0) features_ |= kSmoothEdges;
    // An antiAliasing of 2 smooths with a span of 4 pixels; 4 sets both bits and widens the span
    // to 8.
    if (quality.antiAliasing > 2) features_ |= kWideEdges;
    if (Filter<effects::BrightnessContrastSaturation>(camera)) features_ |= kGrade;
    if (Filter<effects::Rain>(camera)) features_ |= kRain;
    if (Filter<effects::WaterDrops>(camera)) features_ |= kDrops;
    if (post_) features_ |= kPost;
    if (post_ && post_->bloomIntensity > 0.0f) features_ |= kBloom;
    // Both conditions are needed: with no feature on, a picture of another size still has to be
    // stretched by Finish.
    direct_ = features_ == 0 && targetWidth == width && targetHeight == height;
    if (direct_) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }

    // Bloom's textures are released along with the picture, because their size is a quarter of it
    // and Bloom only creates them when they are missing. Frames of unchanged size reuse
    // everything.
    if (targetWidth != width_ || targetHeight != height_ || !fbo_) {
        Release();
        width_ = targetWidth;
        height_ = targetHeight;
        colorTexture_ = ColorTexture(width_, height_);
        fbo_ = FramebufferOf(colorTexture_);
        glGenRenderbuffers(1, &depthBuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  depthBuffer_);
    }
    // Needed on frames that reuse the framebuffer, when nothing above has bound it.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

// Leaves the blurred bright parts in bloomTexture_[0] for Finish to add. It changes the
// framebuffer, viewport, program and vertex array, so Finish calls it before setting its own.
void ScreenPasses::Bloom() {
    // A 1280x720 picture gives 320x180; a side under 4 pixels would divide down to 0, hence the
    // lower bound.
    const int w = std::max(1, width_ / 4), h = std::max(1, height_ / 4);
    if (!bloomTexture_[0]) {
        for (int i = 0; i < 2; ++i) {
            bloomTexture_[i] = ColorTexture(w, h);
            bloomFbo_[i] = FramebufferOf(bloomTexture_[i]);
        }
    }
    glUseProgram(bloomProgram_);
    glUniform1i(glGetUniformLocation(bloomProgram_, "uSource"), 0);
    // The shader keeps the share of a colour by which its brightest channel exceeds the threshold:
    // at 0.8, a pixel of brightness 1.0 keeps a fifth. The picture stores no channel above 1, so a
    // threshold of 1 lets nothing through.
    glUniform1f(glGetUniformLocation(bloomProgram_, "uThreshold"),
                std::clamp(post_->bloomThreshold, 0.0f, 1.0f));
    glViewport(0, 0, w, h);
    glBindVertexArray(vao_);
    glActiveTexture(GL_TEXTURE0);
    // Bright parts into 0, across into 1, down into 0.
    const GLuint sources[] = {colorTexture_, bloomTexture_[0], bloomTexture_[1]};
    // Two textures take turns because a pass must not read the texture it is writing to.
    const GLuint targets[] = {bloomFbo_[0], bloomFbo_[1], bloomFbo_[0]};
    for (int step = 0; step < 3; ++step) {
        glBindFramebuffer(GL_FRAMEBUFFER, targets[step]);
        glBindTexture(GL_TEXTURE_2D, sources[step]);
        // The texel size is that of the texture being read: the full picture in the first step,
        // the quarter-size one in both blurs.
        const float tw =
            step == 0 ? 1.0f / static_cast<float>(width_) : 1.0f / static_cast<float>(w);
        const float th =
            step == 0 ? 1.0f / static_cast<float>(height_) : 1.0f / static_cast<float>(h);
        glUniform2f(glGetUniformLocation(bloomProgram_, "uTexel"), tw, th);
        glUniform1i(glGetUniformLocation(bloomProgram_, "uStep"), step);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
}

// Must follow Begin in the same frame, since it uses the size, feature bits and post-processing
// settings stored there. Depth testing and blending are left off, so whoever draws next sets the
// state it needs.
void ScreenPasses::Finish(engine::Runtime& runtime, int width, int height) {
    if (direct_) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    if (features_ == 0) {
        // Only scaled: one copy puts the picture on the window.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // Only colour is copied: GL allows a linear filter in a blit for colour but not for depth.
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        return;
    }
    if (features_ & kBloom) Bloom();
    engine::Camera* camera = engine::Camera::main();
    auto* grade = Filter<effects::BrightnessContrastSaturation>(camera);
    auto* rain = Filter<effects::Rain>(camera);
    auto* drops = Filter<effects::WaterDrops>(camera);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    const GLuint program = Program(features_);
    glUseProgram(program);
    // A uniform that a variant compiles out has location -1, and GL ignores writes to it, so the
    // values below can be set without asking which features are in the program.
    auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
    glUniform1i(at("uScene"), 0);
    glUniform1i(at("uBloom"), 1);
    // One pixel of the offscreen picture, not of the window: the edge smoothing steps between the
    // picture's own pixels.
    glUniform2f(at("uTexel"), 1.0f / static_cast<float>(width_),
                1.0f / static_cast<float>(height_));
    // Wrapped in double precision before narrowing, so 2500.5 seconds becomes 500.5 and the float
    // keeps fine enough steps for smooth motion however long the run lasts.
    glUniform1f(at("uTime"), static_cast<float>(std::fmod(runtime.unscaledTime(), 1000.0)));
    glUniform1f(at("uAspect"), static_cast<float>(width) / static_cast<float>(std::max(height, 1)));
    if (grade) glUniform3f(at("uBcs"), grade->brightness, grade->contrast, grade->saturation);
    if (rain) {
        // The angle is kept in degrees and the shader wants radians: 90 becomes about 1.571.
        glUniform3f(at("uRain"), rain->intensity, rain->angle * 3.14159265f / 180.0f, rain->speed);
    }
    if (drops) glUniform3f(at("uDrops"), drops->intensity, drops->speed, drops->distortion);
    if (post_) {
        glUniform1f(at("uBloomIntensity"), std::max(post_->bloomIntensity, 0.0f));
        // Exposure counts in stops: 0 leaves the picture as it is, 1 doubles it and -1 halves it.
        glUniform4f(at("uGrading"), std::exp2(post_->exposure), post_->contrast, post_->saturation,
                    0.0f);
        glUniform3f(at("uFilter"), post_->colorFilter.r, post_->colorFilter.g,
                    post_->colorFilter.b);
        // Darkening starts at a reach of 1 minus the smoothness and is full in the corners: 0.4
        // starts it at 0.6. The lower bound of 0.01 keeps the two edges of the shader's smoothstep
        // apart, as equal edges give an undefined result. An intensity of at most 1 keeps the
        // factor from going negative.
        glUniform2f(at("uVignette"), std::clamp(post_->vignetteIntensity, 0.0f, 1.0f),
                    std::clamp(post_->vignetteSmoothness, 0.01f, 1.0f));
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, features_ & kBloom ? bloomTexture_[0] : 0);
    // Unit 0 is set last so that it stays the active unit afterwards.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colorTexture_);
    glBindVertexArray(vao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace client
