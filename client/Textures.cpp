#include "client/Textures.h"

#include <stb/stb_image.h>

#include "engine/core/Log.h"

namespace client {

Textures::~Textures() {
    for (auto& [path, texture] : textures_) {
        if (texture) glDeleteTextures(1, &texture);
    }
}

namespace {
GLuint Upload(int width, int height, const unsigned char* rgba) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return texture;
}
}  // namespace

GLuint Textures::FromPixels(const std::string& key, int width, int height,
                            const unsigned char* rgba) {
    auto found = textures_.find(key);
    if (found != textures_.end()) return found->second;
    GLuint texture = width > 0 && height > 0 && rgba ? Upload(width, height, rgba) : 0;
    textures_[key] = texture;
    return texture;
}

GLuint Textures::Get(const std::string& path) {
    if (path.empty()) return 0;
    auto found = textures_.find(path);
    if (found != textures_.end()) return found->second;
    GLuint texture = 0;
    int width = 0, height = 0, channels = 0;
    std::string file = (scenesDir_ / path).string();
    stbi_set_flip_vertically_on_load(1);  // texture coordinates start at the bottom-left
    unsigned char* pixels = stbi_load(file.c_str(), &width, &height, &channels, 4);
    if (!pixels) {
        engine::Log::Warning("texture '" + path + "' cannot be read: " + stbi_failure_reason());
    } else {
        texture = Upload(width, height, pixels);
        stbi_image_free(pixels);
    }
    textures_[path] = texture;
    return texture;
}

}  // namespace client
