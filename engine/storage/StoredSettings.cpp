/*
 * Holds the run's data directory and its one settings store in the runtime's class state. The
 * store is made when first asked for, so SetDataDir should come before the first use of
 * StoredSettings.
 */
#include "engine/storage/StoredSettings.h"

#include <memory>

#include "engine/core/Runtime.h"

namespace engine {

namespace {

struct StoredSettingsState {
    std::filesystem::path dataDir;
    std::unique_ptr<SettingsStore> settings;
};

}  // namespace

void SetDataDir(Runtime& runtime, std::filesystem::path dir) {
    auto& state = runtime.ClassState<StoredSettingsState>();
    state.dataDir = std::move(dir);
    // Dropping the store makes the next StoredSettings call open the new directory's file;
    // references returned earlier are no longer valid.
    state.settings.reset();
}

std::filesystem::path DataDir(Runtime& runtime) {
    auto& state = runtime.ClassState<StoredSettingsState>();
    return state.dataDir.empty() ? DefaultDataDir() : state.dataDir;
}

SettingsStore& StoredSettings(Runtime& runtime) {
    auto& state = runtime.ClassState<StoredSettingsState>();
    if (!state.settings) {
        state.settings =
            std::make_unique<SettingsStore>(DataDir(runtime) / SettingsStore::kFileName);
    }
    return *state.settings;
}

void UseSettingsInMemory(Runtime& runtime) {
    // The directory stays as it was, so a later SetDataDir brings back a store kept in a file.
    runtime.ClassState<StoredSettingsState>().settings = std::make_unique<SettingsStore>();
}

}  // namespace engine
