#include "engine/media/AssetPath.h"

#include <filesystem>

namespace engine {

std::string AssetPathRefusal(std::string_view path,
                             std::initializer_list<std::string_view> extensions) {
    const std::string text(path);
    std::string names;
    for (std::string_view e : extensions)
        names += (names.empty() ? "" : " or ") + std::string(e);
    if (text.empty()) return "an empty asset path (expected a " + names + " file under scenes/)";
    std::filesystem::path p(text);
    bool known = false;
    for (std::string_view e : extensions)
        known = known || p.extension() == e;
    if (!known) return "'" + text + "' is not a " + names + " file";
    if (p.is_absolute() || text.find('\\') != std::string::npos)
        return "asset path '" + text + "' must be relative to scenes/";
    for (const auto& part : p) {
        if (part == "..") return "asset path '" + text + "' leaves the scenes directory";
    }
    return {};
}

}  // namespace engine
