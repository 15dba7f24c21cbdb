#pragma once
/// Asset files (models, textures) that scene data names by a path relative to the scenes
/// directory. A path must stay inside that directory: no absolute paths, no "..".

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

/// Why `path` cannot name an asset file with one of the `extensions` (".obj", ".png"), or "" when
/// it can.
std::string AssetPathRefusal(std::string_view path,
                             std::initializer_list<std::string_view> extensions);

}  // namespace engine
