#pragma once
/// Sound files as the runtime reads them: only what the game's timing needs, the length. The one
/// place that speaks libsndfile; the window decodes the samples itself. The bytes come through
/// `ReadAssetFile` (engine/media/AssetPath.h), as every asset's do.

#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

/// Contents that libsndfile cannot read as audio; the message names the file and says why.
class AudioFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Seconds of sound in the file `name` whose contents are `bytes` (its frames over its sample
/// rate). Throws AudioFileError when they are not audio that the library reads.
double AudioLength(std::string_view bytes, std::string_view name);

}  // namespace engine
