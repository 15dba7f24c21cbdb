#pragma once
/// The device's identity for the silent sign-in: what Android's "android_id" and device model give
/// a phone, made here from a per-installation random id and the machine's own description.

#include <filesystem>
#include <string>

namespace playfab {

struct DeviceIdentity {
    std::string DeviceId;  // 16 lower-case hex digits, made once per installation
    std::string Model;     // the machine's hardware name, e.g. "x86_64"
    std::string OS;        // the operating system and its release, e.g. "Linux 6.1.0"
};

/// The identity kept in `dataDir` (file "device-id"), made and stored on first use. Only a regular
/// file of a few bytes is read, never a FIFO or device; one that does not hold an id is logged,
/// kept aside and replaced by a new id. When the id cannot be stored (the data directory is a
/// file, or read-only) that is logged as an error and the new id serves this run only.
DeviceIdentity LoadDeviceIdentity(const std::filesystem::path& dataDir);

/// The machine's model and operating system (from uname), with `deviceId` as the id.
DeviceIdentity DescribeDevice(std::string deviceId);

/// 16 random bytes as a GUID in its usual hyphenated lower-case form (version 4).
std::string NewGuid();

/// `count` random bytes as lower-case hex.
std::string RandomHex(size_t count);

}  // namespace playfab
