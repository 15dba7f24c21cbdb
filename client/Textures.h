#pragma once
/// PNG textures read from the scenes directory on first use and kept on the GPU; a file that
/// cannot be read is reported once in the log and drawn without a texture.

#include <filesystem>
#include <map>
#include <string>

#include "client/GL.h"

namespace client {

class Textures {
  public:
    explicit Textures(std::filesystem::path scenesDir) : scenesDir_(std::move(scenesDir)) {}
    ~Textures();
    Textures(const Textures&) = delete;
    Textures& operator=(const Textures&) = delete;

    /// The texture of a path relative to the scenes directory, or 0 when there is none.
    GLuint Get(const std::string& path);
    /// A texture of RGBA pixels (rows from the top, as a model file's images come) kept under
    /// `key`, uploaded on first use.
    GLuint FromPixels(const std::string& key, int width, int height, const unsigned char* rgba);

  private:
    std::filesystem::path scenesDir_;
    std::map<std::string, GLuint> textures_;
};

}  // namespace client
