// Clips that name their sound file: the length comes from the file when the scene loads, and a
// file that is missing or is not audio is refused with the file's name and the value's place.

#include <gmock/gmock.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Registration.h"
#include "engine/core/Runtime.h"
#include "engine/media/AudioSource.h"

namespace {

namespace fs = std::filesystem;
using engine::Json;
using testing::HasSubstr;

/// A PCM WAV file of `frames` silent 16-bit frames.
void WriteWav(const fs::path& file, uint32_t rate, uint16_t channels, uint32_t frames) {
    std::ofstream out(file, std::ios::binary);
    // Copies the value's bytes in host order; WAV fields are little-endian, so the header comes
    // out right on a little-endian host.
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    // Two bytes per sample, one sample per channel in each frame: 66150 stereo frames give 66150 *
    // 2 * 2 = 264600 bytes.
    const uint32_t data = frames * channels * 2;
    out << "RIFF";
    // The RIFF size counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk, 8
    // for the data chunk's header, then the samples.
    u32(36 + data);
    out << "WAVEfmt ";
    // Size of the format chunk's body, which is the six fields from the format tag (1, PCM) to the
    // bits per sample. The order and width of these writes are the file layout.
    u32(16);
    u16(1);
    u16(channels);
    u32(rate);
    u32(rate * channels * 2);
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    out << "data";
    u32(data);
    out << std::string(data, '\0');
}

// Gives each test its own scenes directory with good and bad sound files, and loads one-object
// scenes from it. LoadClip must run before Source, which reads the runtime that LoadClip makes.
class AudioClipFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::RegisterEngineTypes();
        // The process id and the test's name keep tests that run in parallel out of each other's
        // directories.
        dir_ = fs::temp_directory_path() /
               ("tarvex-clips-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_ / "audio");
        // The length is frames over rate: 8000 / 16000 = 0.5 s here, and 66150 / 44100 = 1.5 s for
        // the stereo file, whose channel count must not enter into it.
        WriteWav(dir_ / "audio" / "half.wav", 16000, 1, 8000);
        WriteWav(dir_ / "audio" / "stereo.wav", 44100, 2, 66150);
        std::ofstream(dir_ / "audio" / "notes.wav") << "not a sound at all";
        // A directory with a .wav name: it exists and has the right extension, so only an attempt
        // to read it as a file can tell.
        fs::create_directories(dir_ / "audio" / "folder.wav");
    }
    void TearDown() override { fs::remove_all(dir_); }

    /// Loads a scene whose one AudioSource has `clip`; returns the load's problems ("" if none).
    std::string LoadClip(const Json& clip) {
        engine::SceneLibrary library(dir_);
        library.AddScene("S",
                         Json{{"name", "S"},
                              {"objects",
                               {{{"name", "Voice"},
                                 {"components", {{{"type", "AudioSource"}, {"clip", clip}}}}}}}}
                             .dump());
        // A new runtime for each load, so its log holds no errors from an earlier case.
        runtime_ = std::make_unique<engine::Runtime>(library);
        runtime_->LoadScene("S");
        runtime_->Frame();
        std::string problems;
        // Only errors count; entries of other levels do not make a load fail here.
        for (const auto& e : runtime_->log().Entries())
            if (e.level == engine::LogLevel::Error) problems += e.message + "\n";
        return problems;
    }
    // Null when the scene was refused, so tests assert a clean load before they dereference it.
    engine::AudioSource* Source() {
        engine::SceneObject* voice = runtime_->FindObject("Voice");
        return voice ? voice->GetComponent<engine::AudioSource>() : nullptr;
    }

    fs::path dir_;
    std::unique_ptr<engine::Runtime> runtime_;
};

TEST_F(AudioClipFileTest, TheLengthIsTheFilesAndDumpsShowIt) {
    struct Case {
        const char* file;
        float seconds;
    } cases[] = {{"audio/half.wav", 0.5f}, {"audio/stereo.wav", 1.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(LoadClip({{"clip", "Line"}, {"file", c.file}}), "");
        const engine::AudioClip& clip = Source()->clip;
        EXPECT_FLOAT_EQ(clip.length, c.seconds);
        EXPECT_EQ(clip.SoundFile(), c.file);
        // Written out and read in again (a dump's value), it is the same clip.
        const Json written = engine::Codec<engine::AudioClip>::Write(clip);
        EXPECT_EQ(written["file"], c.file);
        // The dump holds both file and length. That pair loads because the two agree, unlike the 3
        // s written for the 0.5 s file in the next test.
        EXPECT_FLOAT_EQ(written["length"].get<float>(), c.seconds);
        ASSERT_EQ(LoadClip(written), "");
        EXPECT_EQ(Source()->clip, clip);
    }
    // Without a file, the written length stands, and the window looks for the clip's name.
    ASSERT_EQ(LoadClip({{"clip", "Shot"}, {"length", 0.25}}), "");
    EXPECT_FLOAT_EQ(Source()->clip.length, 0.25f);
    // The name is built from the clip's own, "Shot". SetUp writes no such file, yet the load above
    // reports no error.
    EXPECT_EQ(Source()->clip.SoundFile(), "audio/Shot.wav");
}

TEST_F(AudioClipFileTest, AFileThatIsNoSoundIsALoadErrorNamingIt) {
    struct Case {
        const char* label;
        Json clip;
        // A part of the expected error, matched as a substring; the directory case pins only the
        // file's name.
        const char* message;
    } cases[] = {
        {"missing",
         {{"clip", "A"}, {"file", "audio/gone.wav"}},
         "clip.file: the clip 'A': asset 'audio/gone.wav' does not exist"},
        {"not audio",
         {{"clip", "A"}, {"file", "audio/notes.wav"}},
         "the sound file 'audio/notes.wav' cannot be read as audio"},
        {"a directory", {{"clip", "A"}, {"file", "audio/folder.wav"}}, "audio/folder.wav"},
        {"outside the scenes",
         {{"clip", "A"}, {"file", "../half.wav"}},
         "asset path '../half.wav' leaves the scenes directory"},
        {"not a WAV name",
         {{"clip", "A"}, {"file", "audio/half.ogg"}},
         "'audio/half.ogg' is not a .wav file"},
        {"a length the file belies",
         {{"clip", "A"}, {"file", "audio/half.wav"}, {"length", 3}},
         "the clip 'A' is 0.500 s long in 'audio/half.wav', not the 3 s written"},
        {"neither length nor file",
         {{"clip", "A"}},
         "the clip 'A' needs its \"length\" in seconds, or a \"file\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string problems = LoadClip(c.clip);
        EXPECT_THAT(problems, HasSubstr(c.message));
        // The place is the same in every case, since the scene has one object with one component.
        EXPECT_THAT(problems, HasSubstr("objects[0].components[0].clip"));
        EXPECT_EQ(runtime_->FindObject("Voice"), nullptr);  // nothing of the scene was built
    }
}

}  // namespace
