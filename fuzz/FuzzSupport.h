#pragma once
// What the fuzz targets that run the game share: the game's types registered once per process,
// and a data directory of the process's own.

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/Types.h"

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

}  // namespace fuzz
