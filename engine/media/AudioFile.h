#pragma once
/// Sound files as the runtime reads them: only what the game's timing needs, the length. The one
/// place that speaks libsndfile; the window decodes the samples itself.

#include <filesystem>
#include <stdexcept>

namespace engine {

/// A sound file that is missing or that cannot be read as audio; the message says which and why.
class AudioFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Seconds of sound in `file` (its frames over its sample rate). Throws AudioFileError for a
/// missing file, a directory or device, or contents that the library cannot read as audio.
double AudioFileLength(const std::filesystem::path& file);

}  // namespace engine
