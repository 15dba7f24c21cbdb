#include "packages/playfab/DeviceIdentity.h"

#include <sodium.h>
#include <sys/utsname.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/storage/SettingsStore.h"

namespace playfab {

namespace {

std::string Hex(const unsigned char* bytes, size_t count) {
    std::string out(2 * count + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, count);
    out.pop_back();
    return out;
}

bool IsDeviceId(const std::string& text) {
    return text.size() == 16 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

void RequireSodium() {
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
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        std::ifstream in(file);
        std::string id;
        std::getline(in, id);
        if (in && IsDeviceId(id)) return DescribeDevice(id);
        auto aside = file;
        aside += ".corrupt";
        std::filesystem::rename(file, aside, ec);
        engine::Log::Warning(fmt::format(
            "Device id file {} does not hold a device id; {}, a new id is made", file.string(),
            ec ? "it will be replaced" : fmt::format("it was kept as {}", aside.string())));
    }
    std::string id = RandomHex(8);
    engine::EnsureDataDir(dataDir);
    engine::WriteFileAtomically(file, id + "\n");
    return DescribeDevice(id);
}

}  // namespace playfab
