#pragma once
/// The local back end served inside the game's own process: where the PlayFab package's
/// in-process transport meets the back end's router. The PlayFab package knows only its
/// transports; the command (and the tests that sign in) hand it this.

#include <filesystem>
#include <memory>
#include <string>

#include "packages/playfab/Connection.h"

namespace tarvex {

/// A transport into a local back end for `titleId` whose database lives in `dataDir` (made when
/// missing). A database that cannot be opened is logged, and every request is then answered with
/// ServiceUnavailable giving the reason; the file is left as it is.
std::shared_ptr<playfab::Transport> EmbeddedBackend(const std::string& titleId,
                                                    const std::filesystem::path& dataDir);

/// The connection settings of a run, with the embedded back end wired in.
playfab::ConnectionSettings Connection(std::string backend, std::string titleId,
                                       std::string caFile = {});

}  // namespace tarvex
