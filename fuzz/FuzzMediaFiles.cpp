// Media files the window reads from arbitrary bytes: the first byte says how the rest is read
// (even an OBJ model, odd a WAV sound). Any problem must be a std::runtime_error.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "client/Meshes.h"
#include "client/WavFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    try {
        if (data[0] % 2 == 0) {
            client::MeshData mesh = client::ParseObj(bytes, "fuzz.obj");
            // Every index the reader gives names one of its vertices.
            for (uint32_t index : mesh.indices) {
                if (index >= mesh.vertices.size()) __builtin_trap();
            }
        } else {
            client::ConvertWav(bytes, "fuzz.wav");
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
