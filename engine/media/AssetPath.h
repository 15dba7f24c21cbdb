#pragma once
/// Asset files (models, textures, sounds) that scene data names by a path relative to the scenes
/// directory. A path must stay inside that directory: no absolute paths, no "..", and no link
/// that leads out of it. Every asset file is read through `ReadAssetFile`, which adds the rules
/// of `ReadRegularFile` (a regular file, a size limit, never blocking).

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/Limits.h"

namespace engine {

/// Why `path` cannot name an asset file with one of the `extensions` (".obj", ".png"), or "" when
/// it can.
std::string AssetPathRefusal(std::string_view path,
                             std::initializer_list<std::string_view> extensions);

/// An asset file that cannot be read; the message names the path as scene data gave it and says
/// why ("asset 'models/a.obj' is a directory, not a file").
class AssetFileError : public std::runtime_error {
  public:
    explicit AssetFileError(const std::string& message, bool missing = false)
        : std::runtime_error(message), missing_(missing) {}
    /// The path is allowed but no file is there (a clip without a sound file, say).
    bool missing() const { return missing_; }

  private:
    bool missing_;
};

/// The contents of the asset file `path` (relative to `scenesDir`, one of `extensions`), at most
/// `maxBytes`. Throws AssetFileError.
std::string ReadAssetFile(const std::filesystem::path& scenesDir, std::string_view path,
                          std::initializer_list<std::string_view> extensions,
                          std::size_t maxBytes = limits::kMaxAssetFileBytes);

/// The path of a file that the asset `from` names relative to its own folder (a model's material
/// library), as a path relative to the scenes directory; "models/a.obj" and "b.mtl" give
/// "models/b.mtl". The result still goes through `ReadAssetFile`'s checks.
std::string SiblingAssetPath(std::string_view from, std::string_view name);

}  // namespace engine
