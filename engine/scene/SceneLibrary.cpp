/*
 * Finds scenes, templates and the project settings, in memory first and then on disk, and keeps
 * each parsed file in one cache under a prefixed key. Every text goes through Parse, which runs
 * Preflight over the raw characters and then the JSON parser, turning what either refuses into a
 * LoadError. The lookups are const but fill the mutable cache, and the methods that add text erase
 * the matching entry first. A file enters the cache only after it parsed, so a failed load is
 * tried again on the next call.
 */
#include "engine/scene/SceneLibrary.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>

#include <fmt/format.h>

#include "engine/core/Limits.h"
#include "engine/core/ReadFile.h"

namespace engine {

// Builds the message from whichever parts are known: "a.json:3:5: text" for a syntax error,
// "a.json: tags[0]: text" for a bad value, and the bare message when there is neither file nor
// path.
std::string LoadProblem::ToString() const {
    std::string where = file;
    if (line > 0) where += fmt::format(":{}:{}", line, column);
    if (!jsonPath.empty()) where += ": " + jsonPath;
    return where.empty() ? message : where + ": " + message;
}

namespace {
std::string JoinProblems(const std::vector<LoadProblem>& problems) {
    std::string text;
    for (const auto& p : problems) {
        if (!text.empty()) text += '\n';
        text += p.ToString();
    }
    return text;
}
}  // namespace

// The base class is initialised before problems_, so the joined text is built before the list is
// moved away.
LoadError::LoadError(std::vector<LoadProblem> problems)
    : std::runtime_error(JoinProblems(problems)), problems_(std::move(problems)) {}

SceneLibrary::SceneLibrary(std::filesystem::path directory) : directory_(std::move(directory)) {}

void SceneLibrary::AddScene(std::string name, std::string jsonText) {
    // Drops the text parsed earlier under this name; without it Scene() would go on returning the
    // old tree. It must run before `name` is moved from on the next line. Callers that hold the
    // old shared_ptr keep the old tree.
    cache_.erase("scene:" + name);
    memoryScenes_[std::move(name)] = std::move(jsonText);
}

void SceneLibrary::AddTemplate(std::string name, std::string jsonText) {
    // File templates are cached under this same key, so the erase is also what lets new text hide
    // a file that was already loaded.
    cache_.erase("template:" + name);
    memoryTemplates_[std::move(name)] = std::move(jsonText);
}

void SceneLibrary::SetProjectSettings(std::string jsonText) {
    cache_.erase("settings");
    memorySettings_ = std::move(jsonText);
}

std::shared_ptr<const SceneFile> SceneLibrary::ProjectSettingsFile() const {
    if (auto found = cache_.find("settings"); found != cache_.end()) return found->second;
    auto file = std::make_shared<SceneFile>();
    file->name = std::string(kSettingsName);
    if (memorySettings_) {
        file->fileName = "<memory>/" + file->name + ".json";
        file->root = Parse(*memorySettings_, file->fileName);
    } else {
        std::filesystem::path path = directory_ / (file->name + ".json");
        std::string text;
        try {
            text = ReadRegularFile(path, limits::kMaxSceneFileBytes);
        } catch (const ReadFileError& e) {
            // A missing file is a normal case, told apart from one that exists but cannot be read.
            // The nullptr is not cached, so a file created later is found by the next call.
            if (e.reason() == ReadFileError::Reason::Missing) return nullptr;
            throw LoadError({LoadProblem{path.string(), "", 0, 0,
                                         fmt::format("cannot be loaded: it {}", e.what())}});
        }
        file->fileName = path.string();
        file->root = Parse(text, file->fileName);
    }
    cache_["settings"] = file;
    return file;
}

namespace {

/// The line and column (1-based) of a byte offset.
std::pair<int, int> LineAndColumn(const std::string& text, size_t offset) {
    // Counts bytes, not characters. An offset past the end gives the place just after the last
    // byte.
    int line = 1;
    int column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

/// A pass over JSON text (comments allowed) before it is parsed, for what the parser cannot
/// report with a place: nesting past the limit, which would exhaust the stack of every reader
/// that walks the tree, and numbers beyond the range of a double. It follows the JSON path of
/// the value it is in, so the problem names it. Text that is not JSON is left to the parser.
class Preflight {
  public:
    Preflight(const std::string& text, const std::string& fileName)
        : text_(text), fileName_(fileName) {}

    // One scan with a stack of open arrays and objects. Strings and comments are skipped whole, so
    // brackets, commas and digits inside them do not count. In {"a":[1,2e999]} the key sets "a",
    // the comma moves the array's index to 1, and 2e999 is reported at a[1], column 9.
    std::optional<LoadProblem> Run() {
        size_t i = 0;
        const size_t n = text_.size();
        while (i < n) {
            const char c = text_[i];
            if (c == '"') {
                size_t end = SkipString(i);
                // A string is a key only where the innermost object waits for one; string values
                // must not overwrite the key that names their place. The text between the quotes
                // is kept as written, escapes included.
                if (!frames_.empty() && !frames_.back().array && frames_.back().expectingKey)
                    frames_.back().key = text_.substr(i + 1, end - i - 2);
                i = end;
            } else if (c == '/' && i + 1 < n && (text_[i + 1] == '/' || text_[i + 1] == '*')) {
                i = SkipComment(i);
            } else if (c == '[' || c == '{') {
                // Tested before the push, so the stack never grows past the limit and the problem
                // points at the bracket that would exceed it.
                if (static_cast<int>(frames_.size()) >= limits::kMaxJsonDepth) {
                    return At(i, fmt::format("arrays and objects nest deeper than {} levels",
                                             limits::kMaxJsonDepth));
                }
                frames_.push_back(Frame{c == '[', 0, {}, c == '{'});
                ++i;
            } else if (c == ']' || c == '}') {
                if (!frames_.empty()) frames_.pop_back();
                ++i;
            } else if (c == ',') {
                if (!frames_.empty()) {
                    ++frames_.back().index;
                    // After a comma an object waits for its next key, while an array never does.
                    frames_.back().expectingKey = !frames_.back().array;
                }
                ++i;
            } else if (c == ':') {
                if (!frames_.empty()) frames_.back().expectingKey = false;
                ++i;
            } else if (c == '-' || (c >= '0' && c <= '9')) {
                // Takes the longest run of characters that can occur in a number. A malformed run
                // such as 1-2 is not judged here but left to the parser.
                size_t end = i + 1;
                while (end < n && std::string_view("0123456789+-.eE").find(text_[end]) !=
                                      std::string_view::npos)
                    ++end;
                std::string token = text_.substr(i, end - i);
                errno = 0;
                double value = std::strtod(token.c_str(), nullptr);
                // strtod gives infinity on overflow. A number too small for a double comes back as
                // zero or nearly so, and passes.
                if (std::isinf(value))
                    return At(i, fmt::format("the number {} is out of range", token));
                i = end;
            } else {
                // White space, the letters of true, false and null, and stray characters carry no
                // structure for this scan.
                ++i;
            }
        }
        return std::nullopt;
    }

  private:
    // One open array or object: `index` counts the commas seen so far, `key` is the latest key,
    // and each is used only for its own kind.
    struct Frame {
        bool array;
        size_t index;
        std::string key;
        bool expectingKey;
    };

    size_t SkipString(size_t i) const {
        for (++i; i < text_.size(); ++i) {
            if (text_[i] == '\\') {
                ++i;
            } else if (text_[i] == '"') {
                return i + 1;
            }
        }
        return text_.size();
    }

    size_t SkipComment(size_t i) const {
        if (text_[i + 1] == '/') {
            size_t end = text_.find('\n', i);
            return end == std::string::npos ? text_.size() : end + 1;
        }
        size_t end = text_.find("*/", i + 2);
        return end == std::string::npos ? text_.size() : end + 2;
    }

    // Joins the open frames from the outermost inwards. An object whose first key has not been
    // read yet adds nothing to the path.
    LoadProblem At(size_t offset, std::string message) const {
        std::string path;
        for (const Frame& f : frames_) {
            if (f.array) {
                path += fmt::format("[{}]", f.index);
            } else if (!f.key.empty()) {
                path += (path.empty() ? "" : ".") + f.key;
            }
        }
        auto [line, column] = LineAndColumn(text_, offset);
        return LoadProblem{fileName_, path, line, column, std::move(message)};
    }

    const std::string& text_;
    const std::string& fileName_;
    std::vector<Frame> frames_;
};

}  // namespace

Json SceneLibrary::Parse(const std::string& text, const std::string& fileName) {
    // Preflight keeps references to its arguments, which holds here because it lives only within
    // this expression.
    if (auto problem = Preflight(text, fileName).Run()) throw LoadError({std::move(*problem)});
    try {
        // The last two arguments ask for exceptions on errors and for comments to be skipped.
        return Json::parse(text, nullptr, true, true);
    } catch (const Json::parse_error& e) {
        // The parser counts bytes from 1 and LineAndColumn from 0; a count of 0 is kept, since
        // subtracting from it would wrap.
        auto [line, column] = LineAndColumn(text, e.byte == 0 ? 0 : e.byte - 1);
        std::string message = e.what();
        if (auto at = message.find("syntax error"); at != std::string::npos) {
            // Cuts the parser's own prefix, which repeats a position that the LoadProblem already
            // carries.
            message = message.substr(at);
        }
        throw LoadError({LoadProblem{fileName, "", line, column, message}});
    } catch (const Json::exception& e) {
        // Anything else the parser refuses, named by the file at least.
        std::string message = e.what();
        if (auto at = message.find("] "); at != std::string::npos) message = message.substr(at + 2);
        throw LoadError({LoadProblem{fileName, "", 0, 0, message}});
    }
}

// Reads, parses and caches one file. The name is the root's "name" if that is a string, otherwise
// the file's stem. A root that is not an object is still returned, so callers must check its type.
std::shared_ptr<const SceneFile> SceneLibrary::Load(const std::string& key,
                                                    const std::filesystem::path& path,
                                                    bool isTemplate) const {
    if (auto found = cache_.find(key); found != cache_.end()) return found->second;
    std::string text;
    try {
        text = ReadRegularFile(path, limits::kMaxSceneFileBytes);
    } catch (const ReadFileError& e) {
        std::string message = e.reason() == ReadFileError::Reason::Missing
                                  ? (isTemplate ? "no such template file" : "no such scene file")
                                  : fmt::format("cannot be loaded: it {}", e.what());
        throw LoadError({LoadProblem{path.string(), "", 0, 0, message}});
    }
    auto file = std::make_shared<SceneFile>();
    file->fileName = path.string();
    file->root = Parse(text, file->fileName);
    file->name = path.stem().string();
    if (file->root.is_object() && file->root.contains("name") && file->root["name"].is_string()) {
        file->name = file->root["name"].get<std::string>();
    }
    cache_[key] = file;
    return file;
}

std::shared_ptr<const SceneFile> SceneLibrary::Scene(std::string_view nameOrPath) const {
    std::string name(nameOrPath);
    if (auto memory = memoryScenes_.find(name); memory != memoryScenes_.end()) {
        std::string key = "scene:" + name;
        if (auto found = cache_.find(key); found != cache_.end()) return found->second;
        auto file = std::make_shared<SceneFile>();
        file->fileName = "<memory>/" + name + ".json";
        file->root = Parse(memory->second, file->fileName);
        file->name = name;
        if (file->root.is_object() && file->root.contains("name") &&
            file->root["name"].is_string()) {
            file->name = file->root["name"].get<std::string>();
        }
        cache_[key] = file;
        return file;
    }
    // A plain name such as Level1 becomes Level1.json under directory_, whereas Level1.json or
    // maps/Level1 is used as a path exactly as given, with no directory or extension added.
    bool isPath = name.find('/') != std::string::npos || name.ends_with(".json");
    std::filesystem::path path =
        isPath ? std::filesystem::path(name) : directory_ / (name + ".json");
    // Keyed by the full path, so a plain name and a path that spell the same file share one entry.
    return Load("scene:" + path.string(), path, false);
}

std::shared_ptr<const SceneFile> SceneLibrary::Template(std::string_view name) const {
    std::string key = "template:" + std::string(name);
    if (auto memory = memoryTemplates_.find(name); memory != memoryTemplates_.end()) {
        if (auto found = cache_.find(key); found != cache_.end()) return found->second;
        auto file = std::make_shared<SceneFile>();
        file->fileName = "<memory>/templates/" + std::string(name) + ".json";
        file->root = Parse(memory->second, file->fileName);
        file->name = std::string(name);
        cache_[key] = file;
        return file;
    }
    // The name becomes a single file name, so separators and a leading dot are refused: ../Door
    // fails on both. Templates in memory were matched above and are not held to this rule.
    if (name.empty() || name.find_first_of("/\\") != std::string_view::npos ||
        name.starts_with(".")) {
        throw LoadError(
            {LoadProblem{"", "", 0, 0, fmt::format("'{}' is not a template name", name)}});
    }
    // Load looks in the cache under the same key, so no lookup is needed here.
    auto file = Load(key, directory_ / "templates" / (std::string(name) + ".json"), true);
    // A template is named by its file.
    const_cast<SceneFile&>(*file).name = std::string(name);
    return file;
}

// Does not parse anything: true means that the text or file exists, and Scene() may still throw
// for it.
bool SceneLibrary::HasScene(std::string_view name) const {
    return memoryScenes_.contains(name) ||
           std::filesystem::exists(directory_ / (std::string(name) + ".json"));
}

namespace {
std::vector<std::string> JsonStems(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a directory that cannot be opened gives an empty range instead of an
    // exception, so a library held only in memory can still be listed.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json" &&
            entry.path().stem() != SceneLibrary::kSettingsName) {
            names.push_back(entry.path().stem().string());
        }
    }
    return names;
}
}  // namespace

std::vector<std::string> SceneLibrary::SceneNames() const {
    auto names = JsonStems(directory_);
    for (const auto& [name, text] : memoryScenes_)
        names.push_back(name);
    // A scene in memory that hides a file appears twice in the list; unique() removes only
    // neighbours, so the sort must come first.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::vector<std::string> SceneLibrary::TemplateNames() const {
    auto names = JsonStems(directory_ / "templates");
    for (const auto& [name, text] : memoryTemplates_)
        names.push_back(name);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace engine
