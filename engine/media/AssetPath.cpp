/*
 * Checks the relative paths that scene data gives for asset files, and reads those files.
 * ReadAssetFile runs the textual test of AssetPathRefusal first, then compares the resolved paths,
 * and only then opens the file; refusals and read errors both reach the caller as AssetFileError.
 * SiblingAssetPath only builds a path and checks nothing itself.
 */
#include "engine/media/AssetPath.h"

#include <algorithm>

#include "engine/core/ReadFile.h"

namespace engine {

std::string AssetPathRefusal(std::string_view path,
                             std::initializer_list<std::string_view> extensions) {
    const std::string text(path);
    std::string names;
    for (std::string_view e : extensions)
        names += (names.empty() ? "" : " or ") + std::string(e);
    if (text.empty()) return "an empty asset path (expected a " + names + " file under scenes/)";
    std::filesystem::path p(text);
    // The extension includes its dot and must match exactly, so ".PNG" does not pass for ".png".
    bool known = false;
    for (std::string_view e : extensions)
        known = known || p.extension() == e;
    if (!known) return "'" + text + "' is not a " + names + " file";
    if (p.is_absolute() || text.find('\\') != std::string::npos)
        return "asset path '" + text + "' must be relative to scenes/";
    // Whole components are compared: "a/../b.obj" is refused even though it would stay inside,
    // while "a..b.obj" passes.
    for (const auto& part : p) {
        if (part == "..") return "asset path '" + text + "' leaves the scenes directory";
    }
    return {};
}

std::string ReadAssetFile(const std::filesystem::path& scenesDir, std::string_view path,
                          std::initializer_list<std::string_view> extensions,
                          std::size_t maxBytes) {
    if (std::string why = AssetPathRefusal(path, extensions); !why.empty())
        throw AssetFileError(why);
    const std::string name(path);
    const std::filesystem::path file = scenesDir / name;
    // A link inside scenes/ may still lead out of it: the resolved path must stay inside too.
    std::error_code ec;
    const auto root = std::filesystem::weakly_canonical(scenesDir, ec);
    const auto resolved = ec ? file : std::filesystem::weakly_canonical(file, ec);
    if (!ec) {
        // Compares component by component, not as text: with the root /g/scenes, the path
        // /g/scenes2/a.png differs at "scenes" and is refused. A path that resolves to the root
        // itself is refused too.
        auto [rootEnd, at] =
            std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
        if (rootEnd != root.end() || at == resolved.end())
            throw AssetFileError("asset path '" + name + "' leads out of the scenes directory");
    }
    try {
        return ReadRegularFile(file, maxBytes);
    } catch (const ReadFileError& error) {
        throw AssetFileError("asset '" + name + "' " + error.what(),
                             error.reason() == ReadFileError::Reason::Missing);
    }
}

std::string SiblingAssetPath(std::string_view from, std::string_view name) {
    const std::filesystem::path folder = std::filesystem::path(std::string(from)).parent_path();
    // Folds ".." by text alone: "models/a.obj" with "../tex/b.png" gives "tex/b.png", but
    // "../../b.png" keeps a leading ".." that AssetPathRefusal then refuses.
    return (folder / std::string(name)).lexically_normal().generic_string();
}

}  // namespace engine
