#pragma once
/// The picture between the scene and the window: the scene is drawn into an off-screen target at
/// the quality level's render scale, then one full-screen pass puts it on the window with the
/// level's anti-aliasing and the main camera's screen filters applied while they are on
/// (brightness, contrast and saturation; rain streaks; water drops running down the lens) and
/// the scene's post-processing where the level allows it (bloom, colour grading, vignette).
///
/// Anti-aliasing is an edge-smoothing pass over the finished picture rather than multisampling:
/// edges are found from the brightness of each pixel's four diagonal neighbours and the pixel is
/// blended along the edge. A software renderer pays for every sample of a multisampled target
/// (2x samples cost it more than the whole scene), the pass costs one read of the picture. The
/// level's sample count sets how far along an edge the pass reaches: 2 up to 4 pixels, 4 and 8
/// up to 8.

#include <map>

#include "client/GL.h"

namespace engine {
class PostProcessing;
class Runtime;
}  // namespace engine

namespace client {

class ScreenPasses {
  public:
    ScreenPasses();
    ~ScreenPasses();
    ScreenPasses(const ScreenPasses&) = delete;
    ScreenPasses& operator=(const ScreenPasses&) = delete;

    /// Binds the scene's target for a window of `width` x `height`; returns the target's size.
    /// Without anti-aliasing, scaling or a filter on, the scene draws straight into the window.
    void Begin(engine::Runtime& runtime, int width, int height, int& targetWidth,
               int& targetHeight);
    /// Puts the scene on the window's framebuffer through the passes that are on.
    void Finish(engine::Runtime& runtime, int width, int height);

  private:
    /// What a frame's screen pass does; each combination is its own program, because a software
    /// renderer runs every branch of a shader.
    enum Feature {
        kSmoothEdges = 1,
        kWideEdges = 2,
        kGrade = 4,
        kRain = 8,
        kDrops = 16,
        kPost = 32,  // the post-processing's grading and vignette
        kBloom = 64
    };

    GLuint Program(int features);
    /// Bloom's passes from the scene's picture into bloomTexture_[0].
    void Bloom();
    void Release();

    std::map<int, GLuint> programs_;  // by features
    GLuint bloomProgram_ = 0, vao_ = 0;
    GLuint fbo_ = 0, colorTexture_ = 0, depthBuffer_ = 0;
    GLuint bloomFbo_[2] = {0, 0}, bloomTexture_[2] = {0, 0};  // a quarter of the target's size
    int width_ = 0, height_ = 0;
    int features_ = 0;                        // this frame's
    engine::PostProcessing* post_ = nullptr;  // this frame's
    bool direct_ = false;                     // this frame draws straight into the window
};

}  // namespace client
