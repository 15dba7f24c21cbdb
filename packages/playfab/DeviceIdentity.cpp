/*
 * Gives the installation a lasting random id and describes the machine it runs on.
 * LoadDeviceIdentity reads the id file, or makes a new id with RandomHex and stores it, and
 * DescribeDevice adds the model and system. The random helpers rest on libsodium and initialise it
 * themselves, so callers need no setup.
 */
#include "packages/playfab/DeviceIdentity.h"

#include <sodium.h>
#include <sys/utsname.h>

#include <stdexcept>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/ReadFile.h"
#include "engine/storage/SettingsStore.h"

namespace playfab {

namespace {

std::string Hex(const unsigned char* bytes, size_t count) {
    // sodium_bin2hex also writes a terminating zero: 8 bytes need 17 characters, and dropping the
    // last leaves 16.
    std::string out(2 * count + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, count);
    out.pop_back();
    return out;
}

/// The device-id file holds 16 hex digits and a line end.
constexpr size_t kMaxDeviceIdFileBytes = 4096;

bool IsDeviceId(const std::string& text) {
    return text.size() == 16 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

void RequireSodium() {
    // sodium_init returns 1 when it has already run, so repeated calls are fine and only a
    // negative result is a failure.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

}  // namespace

std::string RandomHex(size_t count) {
    RequireSodium();
    std::string bytes(count, '\0');
    randombytes_buf(bytes.data(), count);
    return Hex(reinterpret_cast<const unsigned char*>(bytes.data()), count);
}

std::string NewGuid() {
    RequireSodium();
    unsigned char b[16];
    randombytes_buf(b, sizeof b);
    // The high four bits are replaced and the rest stay random: 0xab becomes 0x4b. In the next
    // line two bits are fixed, so 0xff becomes 0xbf.
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
    std::string hex = Hex(b, sizeof b);
    return fmt::format("{}-{}-{}-{}-{}", hex.substr(0, 8), hex.substr(8, 4), hex.substr(12, 4),
                       hex.substr(16, 4), hex.substr(20));
}

DeviceIdentity DescribeDevice(std::string deviceId) {
    DeviceIdentity identity;
    identity.DeviceId = std::move(deviceId);
    utsname names{};
    if (uname(&names) == 0) {
        identity.Model = names.machine;
        identity.OS = fmt::format("{} {}", names.sysname, names.release);
    } else {
        identity.Model = "unknown";
        identity.OS = "unknown";
    }
    return identity;
}

DeviceIdentity LoadDeviceIdentity(const std::filesystem::path& dataDir) {
    auto file = dataDir / "device-id";
    // Read as stored settings are: a regular file of a few bytes, never a FIFO or a device.
    std::string text;
    std::string problem;
    try {
        text = engine::ReadRegularFile(file, kMaxDeviceIdFileBytes);
    } catch (const engine::ReadFileError& error) {
        // A missing file is the normal first start, so it leaves `problem` empty and causes no
        // warning.
        if (error.reason() != engine::ReadFileError::Reason::Missing) problem = error.what();
    }
    const bool present = !text.empty() || !problem.empty();
    if (present) {
        // Drops the line end written below; without one, find returns npos and the whole text is
        // kept.
        std::string id = text.substr(0, text.find('\n'));
        if (problem.empty() && IsDeviceId(id)) return DescribeDevice(id);
        auto aside = file;
        aside += ".corrupt";
        std::error_code ec;
        // The error_code overload does not throw, so a failed rename only changes the warning and
        // a new id is still made.
        std::filesystem::rename(file, aside, ec);
        engine::Log::Warning(fmt::format(
            "Device id file {} {}; {}, a new id is made", file.string(),
            problem.empty() ? "does not hold a device id" : problem,
            ec ? "it will be replaced" : fmt::format("it was kept as {}", aside.string())));
    }
    // Eight bytes give the 16 digits that IsDeviceId demands at the next start.
    std::string id = RandomHex(8);
    try {
        engine::EnsureDataDir(dataDir);
        engine::WriteFileAtomically(file, id + "\n");
    } catch (const std::exception& error) {
        // Without storage the run still signs in, with an id of its own.
        engine::Log::Error(
            fmt::format("The device id cannot be stored ({}); this run uses a new "
                        "id that the next run will not know",
                        error.what()));
    }
    return DescribeDevice(id);
}

}  // namespace playfab
