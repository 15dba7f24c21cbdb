// The stored-settings reader from the bytes of a settings file. A file it cannot use is set aside
// whole; a bad entry is dropped alone; whatever it keeps must be written back and read again as
// the same values.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Log.h"
#include "engine/storage/SettingsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir = [] {
        // Memory-backed where there is such a place: every input is written and flushed twice.
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        auto path = base / ("tarvex-fuzz-settings-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    const auto file = dir / engine::SettingsStore::kFileName;
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::Log::Process().Clear();
    {
        engine::SettingsStore store(file);
        const int login = store.GetInt("PlayFabAuthType", -7);
        const float volume = store.GetFloat("Volume", -7.0f);
        const std::string guid = store.GetString("PlayFabIdPassGuid", "none");
        if (!store.SetAside().empty()) std::filesystem::remove(store.SetAside());
        // Saving what was kept, then reading it again, gives the same values.
        store.SetString("Fuzzed", "yes");
        engine::SettingsStore reread(file);
        if (!reread.SetAside().empty() || reread.GetInt("PlayFabAuthType", -7) != login ||
            reread.GetFloat("Volume", -7.0f) != volume ||
            reread.GetString("PlayFabIdPassGuid", "none") != guid ||
            reread.GetString("Fuzzed") != "yes") {
            std::abort();
        }
    }
    std::filesystem::remove(file);
    return 0;
}
