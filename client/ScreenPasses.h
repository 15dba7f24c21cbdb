#pragma once
/// The picture between the scene and the window: the scene is drawn into an off-screen target at
/// the quality level's render scale and anti-aliasing, then one full-screen pass puts it on the
/// window with the main camera's screen filters applied while they are on (brightness, contrast
/// and saturation; rain streaks; water drops running down the lens).

#include "client/GL.h"

namespace engine {
class Runtime;
}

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
    /// Puts the scene on the window's framebuffer through the filters that are on.
    void Finish(engine::Runtime& runtime, int width, int height);

  private:
    void Release();

    GLuint program_ = 0, vao_ = 0;
    GLuint multisampleFbo_ = 0, colorBuffer_ = 0, depthBuffer_ = 0;
    GLuint resolveFbo_ = 0, resolveTexture_ = 0;
    int width_ = 0, height_ = 0, samples_ = -1;
    bool direct_ = false;  // this frame draws straight into the window
};

}  // namespace client
