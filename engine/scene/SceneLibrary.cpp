#include "engine/scene/SceneLibrary.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

namespace engine {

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

LoadError::LoadError(std::vector<LoadProblem> problems)
    : std::runtime_error(JoinProblems(problems)), problems_(std::move(problems)) {}

SceneLibrary::SceneLibrary(std::filesystem::path directory) : directory_(std::move(directory)) {}

void SceneLibrary::AddScene(std::string name, std::string jsonText) {
    cache_.erase("scene:" + name);
    memoryScenes_[std::move(name)] = std::move(jsonText);
}

void SceneLibrary::AddTemplate(std::string name, std::string jsonText) {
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
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) return nullptr;
        std::ifstream in(path, std::ios::binary);
        if (!in) throw LoadError({LoadProblem{path.string(), "", 0, 0, "cannot read the file"}});
        std::stringstream buffer;
        buffer << in.rdbuf();
        file->fileName = path.string();
        file->root = Parse(buffer.str(), file->fileName);
    }
    cache_["settings"] = file;
    return file;
}

Json SceneLibrary::Parse(const std::string& text, const std::string& fileName) {
    try {
        return Json::parse(text, nullptr, true, true);
    } catch (const Json::parse_error& e) {
        // Turn the byte offset into a line and column.
        size_t offset = std::min(e.byte == 0 ? 0 : e.byte - 1, text.size());
        int line = 1;
        int column = 1;
        for (size_t i = 0; i < offset; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string message = e.what();
        if (auto at = message.find("syntax error"); at != std::string::npos) {
            message = message.substr(at);
        }
        throw LoadError({LoadProblem{fileName, "", line, column, message}});
    }
}

std::shared_ptr<const SceneFile> SceneLibrary::Load(const std::string& key,
                                                    const std::filesystem::path& path,
                                                    bool isTemplate) const {
    if (auto found = cache_.find(key); found != cache_.end()) return found->second;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw LoadError({LoadProblem{path.string(), "", 0, 0,
                                     isTemplate ? "no such template file" : "no such scene file"}});
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    auto file = std::make_shared<SceneFile>();
    file->fileName = path.string();
    file->root = Parse(buffer.str(), file->fileName);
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
    bool isPath = name.find('/') != std::string::npos || name.ends_with(".json");
    std::filesystem::path path =
        isPath ? std::filesystem::path(name) : directory_ / (name + ".json");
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
    if (name.empty() || name.find_first_of("/\\") != std::string_view::npos ||
        name.starts_with(".")) {
        throw LoadError(
            {LoadProblem{"", "", 0, 0, fmt::format("'{}' is not a template name", name)}});
    }
    auto file = Load(key, directory_ / "templates" / (std::string(name) + ".json"), true);
    // A template is named by its file.
    const_cast<SceneFile&>(*file).name = std::string(name);
    return file;
}

bool SceneLibrary::HasScene(std::string_view name) const {
    return memoryScenes_.contains(name) ||
           std::filesystem::exists(directory_ / (std::string(name) + ".json"));
}

namespace {
std::vector<std::string> JsonStems(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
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
