#pragma once
/// The run's data directory and stored settings: one of each per runtime.

#include <filesystem>

#include "engine/storage/SettingsStore.h"

namespace engine {

class Runtime;

/// Sets the run's data directory (the `--data-dir` option); call before the first
/// StoredSettings(). Unset, it is DefaultDataDir().
void SetDataDir(Runtime& runtime, std::filesystem::path dir);
std::filesystem::path DataDir(Runtime& runtime);

/// The run's stored settings, kept in the data directory and opened on first use.
SettingsStore& StoredSettings(Runtime& runtime);

/// Keeps the run's stored settings in memory only, from empty (tools and tests that must not read
/// or write the user's file); a later SetDataDir goes back to a file.
void UseSettingsInMemory(Runtime& runtime);

}  // namespace engine
