#pragma once
// What the fuzz targets that run the game share: the game's types registered once per process,
// a data directory of the process's own, and the bytes read as an input script.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/Types.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/SceneLibrary.h"

namespace fuzz {

/// Registers every type of the game, the first time it is called.
inline void RegisterTypesOnce() {
    static const bool registered = [] {
        tarvex::RegisterAllTypes();
        return true;
    }();
    (void)registered;
}

/// A data directory of this process's own, in memory where there is such a place.
inline const std::filesystem::path& DataDir() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        return base / ("tarvex-fuzz-data-" + std::to_string(::getpid()));
    }();
    return dir;
}

/// The bytes read as an input script file is read, or nullopt where the reader refuses them.
inline std::optional<engine::ScriptedInput> ReadScript(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        return engine::ScriptedInput::FromJson(engine::SceneLibrary::Parse(text, "fuzz.json"),
                                               "fuzz.json");
    } catch (const engine::LoadError&) {
        return std::nullopt;
    }
}

}  // namespace fuzz
