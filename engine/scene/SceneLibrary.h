#pragma once
/// Where scenes and templates come from: JSON files under a scenes directory (comments allowed),
/// or texts added in memory (tests, tools). Parsed files are kept for the runtime's life.

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Reflection.h"

namespace engine {

/// One problem in a scene or template file: the file, the JSON path of the value (or the line and
/// column of a syntax error) and what is wrong.
struct LoadProblem {
    std::string file;
    std::string jsonPath;  // empty for syntax errors and missing files
    int line = 0;          // 1-based; 0 when not known
    int column = 0;
    std::string message;

    std::string ToString() const;
};

/// A scene or template file that cannot be loaded: every problem found in it.
class LoadError : public std::runtime_error {
  public:
    explicit LoadError(std::vector<LoadProblem> problems);
    const std::vector<LoadProblem>& problems() const { return problems_; }

  private:
    std::vector<LoadProblem> problems_;
};

/// A parsed scene or template file.
struct SceneFile {
    std::string name;      // the scene's `name`, or the template's name
    std::string fileName;  // for messages: the path, or "<memory>/name"
    Json root;
};

class SceneLibrary {
  public:
    /// Files are looked up under `directory` (`NAME.json`, templates in `templates/NAME.json`).
    explicit SceneLibrary(std::filesystem::path directory = "scenes");

    /// Adds a scene or template from text; it hides a file of the same name.
    void AddScene(std::string name, std::string jsonText);
    void AddTemplate(std::string name, std::string jsonText);

    /// A scene by name (from the directory or memory) or by a path to a .json file.
    /// Throws LoadError when the file is missing or not valid JSON.
    std::shared_ptr<const SceneFile> Scene(std::string_view nameOrPath) const;
    std::shared_ptr<const SceneFile> Template(std::string_view name) const;
    bool HasScene(std::string_view name) const;

    /// The project settings file's stem: `ProjectSettings.json` beside the scenes is no scene.
    static constexpr std::string_view kSettingsName = "ProjectSettings";
    /// Project settings from text, hiding the directory's file (tests, tools).
    void SetProjectSettings(std::string jsonText);
    /// The parsed project settings file, or nullptr when there is none. Throws LoadError when it
    /// is not valid JSON.
    std::shared_ptr<const SceneFile> ProjectSettingsFile() const;

    /// The names of every scene and template that can be loaded.
    std::vector<std::string> SceneNames() const;
    std::vector<std::string> TemplateNames() const;

    const std::filesystem::path& directory() const { return directory_; }

    /// Parses JSON text with comments; syntax errors carry line and column.
    static Json Parse(const std::string& text, const std::string& fileName);

  private:
    std::shared_ptr<const SceneFile> Load(const std::string& key, const std::filesystem::path& path,
                                          bool isTemplate) const;

    std::filesystem::path directory_;
    std::map<std::string, std::string, std::less<>> memoryScenes_;
    std::map<std::string, std::string, std::less<>> memoryTemplates_;
    std::optional<std::string> memorySettings_;
    mutable std::map<std::string, std::shared_ptr<const SceneFile>, std::less<>> cache_;
};

}  // namespace engine
