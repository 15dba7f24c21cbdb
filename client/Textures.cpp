/*
 * Uploads images as mipmapped GL textures and keeps them in one map, which owns them until the
 * destructor. File paths and pixel keys share that map, so a key equal to a path yields whichever
 * texture came first. Failures are stored as 0, so they are not tried again.
 */
#include "client/Textures.h"

#include <climits>

#include <stb/stb_image.h>

#include "engine/core/Log.h"
#include "engine/media/AssetPath.h"

namespace client {

// Needs the GL context still current, so this object must be destroyed before it.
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
    // The minifying filter reads the smaller levels; without them the texture would be incomplete.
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
    std::string bytes;
    try {
        bytes = engine::ReadAssetFile(scenesDir_, path, {".png"});
    } catch (const engine::AssetFileError& error) {
        engine::Log::Warning(std::string("texture: ") + error.what());
        // The stored 0 keeps later calls from reading the file and warning again.
        textures_[path] = 0;
        return 0;
    }
    stbi_set_flip_vertically_on_load(1);  // texture coordinates start at the bottom-left
    // stb takes the length as an int, so larger files are refused before the cast. The final 4
    // forces RGBA whatever the file's channels, the layout Upload expects.
    unsigned char* pixels =
        bytes.size() > static_cast<size_t>(INT_MAX)
            ? nullptr
            : stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                    static_cast<int>(bytes.size()), &width, &height, &channels, 4);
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
