// Files the window opens for scene data (models, textures, sounds): the asset-file rules, the OBJ
// reader's index checks and fan triangulation, the welding of a mesh's vertices for drawing, and
// the WAV converter's checks of what a file declares. No window is opened.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <optional>

#include <fmt/format.h>

#include "client/Meshes.h"
#include "client/WavFile.h"
#include "engine/media/AssetPath.h"

using testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

// Each test gets a directory of its own with `scenes` one level down, so that there is a place
// outside the scenes directory that still belongs to the test. Write puts files anywhere under it,
// and TearDown removes the whole tree.
class AssetFiles : public testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's files.
        root = fs::temp_directory_path() /
               ("tarvex-assets-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers of a run that was cut short would make the symlink and mkfifo calls fail, as
        // they do not replace what exists.
        fs::remove_all(root);
        fs::create_directories(root / "scenes" / "models");
        scenes = root / "scenes";
    }
    // remove_all deletes a symlink itself and not its target, so /dev/zero is left alone.
    void TearDown() override { fs::remove_all(root); }
    void Write(const fs::path& file, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the test goes on.
        std::ofstream(file, std::ios::binary) << text;
    }
    fs::path root, scenes;
};

TEST_F(AssetFiles, OnlyRegularFilesInsideTheScenesDirectoryAreRead) {
    Write(scenes / "models" / "ok.obj", "v 0 0 0\n");
    Write(root / "outside.obj", "secret");
    // The link's own path lies inside the scenes directory, so the path's text alone cannot show
    // that it leads out.
    fs::create_symlink(root / "outside.obj", scenes / "models" / "link.obj");
    fs::create_symlink("/dev/zero", scenes / "models" / "zero.obj");
    // Opening a FIFO to read waits for a writer, and none comes here: a reader that opened first
    // and checked afterwards would hang.
    ASSERT_EQ(::mkfifo((scenes / "models" / "fifo.obj").c_str(), 0600), 0);
    fs::create_directories(scenes / "models" / "dir.obj");
    // Twice the limit of 1000 bytes that the loop below passes.
    Write(scenes / "models" / "big.obj", std::string(2000, 'v'));

    EXPECT_EQ(engine::ReadAssetFile(scenes, "models/ok.obj", {".obj"}), "v 0 0 0\n");
    struct Case {
        const char* path;
        const char* why;
    } cases[] = {
        {"../outside.obj", "leaves the scenes directory"},
        {"/etc/passwd.obj", "must be relative to scenes/"},
        {"models/ok.png", "is not a .obj file"},
        {"models/link.obj", "leads out of the scenes directory"},
        {"models/zero.obj", "leads out of the scenes directory"},
        {"models/fifo.obj", "is not a regular file"},
        {"models/dir.obj", "is a directory"},
        {"models/big.obj", "is larger than 1000 bytes"},
        {"models/none.obj", "does not exist"},
    };
    // models/ok.png does not exist either, yet it is refused for its extension: that check comes
    // before the file is looked for.
    for (const auto& c : cases) {
        try {
            engine::ReadAssetFile(scenes, c.path, {".obj"}, 1000);
            ADD_FAILURE() << c.path << " was read";
        } catch (const engine::AssetFileError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.why)) << c.path;
            // missing() tells a file that is absent from one that is refused, so it must be true
            // for none.obj alone.
            EXPECT_EQ(error.missing(), std::string(c.path) == "models/none.obj") << c.path;
        }
    }
    EXPECT_EQ(engine::SiblingAssetPath("models/a.obj", "b.mtl"), "models/b.mtl");
    // The first `..` cancels `models` and the second remains. The path is only put together here;
    // ReadAssetFile is what refuses one that leaves the scenes directory.
    EXPECT_EQ(engine::SiblingAssetPath("models/a.obj", "../../x.mtl"), "../x.mtl");
}

TEST_F(AssetFiles, AModelNeverOpensTheFilesItsMaterialLinesName) {
    // A material library at an endless device or a FIFO: the model reads without touching it.
    ASSERT_EQ(::mkfifo((scenes / "models" / "fifo.mtl").c_str(), 0600), 0);
    // Opening either library would hang the test: one never ends and the other never gets a
    // writer. The unknown material name must not stop the face from being read.
    Write(scenes / "models" / "m.obj",
          "mtllib /dev/zero\nmtllib fifo.mtl\nusemtl x\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    EXPECT_EQ(client::LoadObj(scenes, "models/m.obj").vertices.size(), 3u);
    ASSERT_EQ(::mkfifo((scenes / "models" / "fifo.obj").c_str(), 0600), 0);
    EXPECT_THROW(client::LoadObj(scenes, "models/fifo.obj"), std::runtime_error);
}

TEST(ObjModel, IndicesAreCheckedAgainstWhatTheFileDefines) {
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\n";
    // Indices count from 1, or back from the end when negative: -3 is the first of three vertices
    // and -4 lies before it. The large ones would pass if they wrapped at 32 bits: 4294967298 is
    // 2^32 + 2, and 1431655766 times 3 is that same number. The one of twenty digits does not fit
    // 64 bits either.
    struct Case {
        const char* face;
        const char* error;  // "" when the face is read
    } cases[] = {
        {"f 1 2 3", ""},
        {"f -3 -2 -1", ""},
        {"f 1/1/1 2/1/1 3//1", ""},
        {"f 1 2 1431655766", "names vertex 1431655766, but the file has 3"},
        {"f 1 2 4294967298", "names vertex 4294967298"},
        {"f 1 2 99999999999999999999", "not a vertex index"},
        {"f 1 2 0", "names vertex 0"},
        {"f 1 2 -4", "names vertex -4"},
        {"f 1/2 2 3", "names texture coordinate 2, but the file has 1"},
        {"f 1//-2 2 3", "names normal -2"},
        {"f 1 2", "at least three corners"},
        {"f 1 2 x", "not a vertex index"},
    };
    for (const auto& c : cases) {
        if (*c.error == 0) {
            EXPECT_EQ(client::ParseObj(triangle + c.face + "\n", "t.obj").vertices.size(), 3u)
                << c.face;
            continue;
        }
        try {
            client::ParseObj(triangle + c.face + "\n", "t.obj");
            ADD_FAILURE() << c.face << " was read";
        } catch (const std::runtime_error& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.error)) << c.face;
            EXPECT_THAT(error.what(), HasSubstr("model 't.obj', line 6")) << c.face;
        }
    }
    EXPECT_THAT([] { client::ParseObj("v 0 nan 0\n", "n.obj"); },
                testing::ThrowsMessage<std::runtime_error>(HasSubstr("not a finite number")));
    // A file with no faces is an error, not an empty model.
    EXPECT_THROW(client::ParseObj("# nothing\n", "e.obj"), std::runtime_error);
}

TEST(ObjModel, AFaceOfManyCornersBecomesAFanOfTriangles) {
    // A regular polygon of 40,000 corners (read in linear time), and a quad.
    constexpr int kCorners = 40000;
    std::string text, face = "f";
    for (int i = 0; i < kCorners; ++i) {
        // The angle grows from +x towards +y, so the corners run counterclockwise seen from +z,
        // which is why the normals point that way.
        double a = 6.283185307179586 * i / kCorners;
        // Nine significant digits are enough to give back the same float.
        text += fmt::format("v {:.9g} {:.9g} 0\n", 1000 * std::cos(a), 1000 * std::sin(a));
        face += " " + std::to_string(i + 1);
    }
    client::MeshData polygon = client::ParseObj(text + face + "\n", "p.obj");
    // A fan of n corners has n - 2 triangles: 39,998 here, with three vertices each.
    ASSERT_EQ(polygon.vertices.size(), 3u * (kCorners - 2));
    for (size_t i = 0; i < polygon.vertices.size(); i += 3) {
        // Every triangle starts at the polygon's first corner, the hub of the fan.
        ASSERT_EQ(polygon.vertices[i].position, polygon.vertices[0].position);
        ASSERT_NEAR(polygon.vertices[i].normal.z, 1.0f, 1e-4f) << i;  // all facing +z
    }

    client::MeshData quad =
        client::ParseObj("v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n", "q.obj");
    // The quad splits into corners 1 2 3 and 1 3 4, so vertices 3 to 5 are the second triangle.
    ASSERT_EQ(quad.vertices.size(), 6u);
    EXPECT_EQ(quad.vertices[3].position, engine::Vector3(0, 0, 0));
    EXPECT_EQ(quad.vertices[4].position, engine::Vector3(1, 1, 0));
    EXPECT_EQ(quad.vertices[5].position, engine::Vector3(0, 1, 0));
}

/// A mesh's vertices as the model reader gives them.
std::vector<engine::ModelVertex> ModelVertices(const client::MeshData& mesh) {
    // The order is kept, so the mesh's indices fit the result too.
    std::vector<engine::ModelVertex> out(mesh.vertices.size());
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].position = mesh.vertices[i].position;
        out[i].normal = mesh.vertices[i].normal;
        out[i].uv = mesh.vertices[i].uv;
    }
    return out;
}

TEST(MeshWeld, VerticesOfEqualKeysAreSharedAndEveryCornerKeepsItsOwn) {
    // The cube's 24 vertices (four a face) by what the key holds: its 8 corners by position, all
    // 24 by position and normal, the faces' corners apart where their UVs differ.
    const client::MeshData cube = client::Primitive("cube");
    // `normal` and `uv` say what joins the position in the key, and `shared` is how many vertices
    // are left. Three faces meet at each corner, each with its own normal, so adding the normal
    // keeps all 24 apart, while some UVs agree and 24 become 20.
    const struct {
        const char* key;
        bool normal, uv;
        size_t shared;
    } cases[] = {{"position", false, false, 8},
                 {"position and normal", true, false, 24},
                 {"position and UV", false, true, 20}};
    for (const auto& c : cases) {
        std::vector<uint32_t> keys;
        // Appends the field's bits as 32-bit words: three for a position, six once the normal
        // follows it.
        auto add = [&keys](const auto& field) {
            const auto* words = reinterpret_cast<const uint32_t*>(&field);
            keys.insert(keys.end(), words, words + sizeof(field) / sizeof(uint32_t));
        };
        for (const client::Vertex& v : cube.vertices) {
            add(v.position);
            if (c.normal) add(v.normal);
            if (c.uv) add(v.uv);
        }
        // The last argument is the number of key words per vertex, so each vertex must have added
        // the same number.
        const client::Welded welded =
            client::WeldVertices(cube.indices, keys, keys.size() / cube.vertices.size());
        EXPECT_EQ(welded.sources.size(), c.shared) << c.key;
        ASSERT_EQ(welded.indices.size(), cube.indices.size()) << c.key;
        for (size_t i = 0; i < cube.indices.size(); ++i) {
            const client::Vertex& was = cube.vertices[cube.indices[i]];
            // A welded index leads to a welded vertex, and `sources` leads from there to the
            // original vertex it stands for. That vertex must agree with the corner's old one.
            const client::Vertex& is = cube.vertices[welded.sources[welded.indices[i]]];
            ASSERT_EQ(is.position, was.position) << c.key << ", corner " << i;
            // A field outside the key may change: welded by position alone, a corner keeps just
            // one of its three faces' normals.
            if (c.normal) {
                ASSERT_EQ(is.normal, was.normal) << c.key << ", corner " << i;
            }
            if (c.uv) {
                ASSERT_EQ(is.uv, was.uv) << c.key << ", corner " << i;
            }
        }
    }
}

TEST(MeshWeld, OnlySurfacesWhoseCornersCarryTheirFacesNormalsAreFlat) {
    const client::MeshData cube = client::Primitive("cube");
    std::vector<engine::ModelVertex> vertices = ModelVertices(cube);
    EXPECT_TRUE(client::FlatShaded(vertices, cube.indices.data(), cube.indices.size()));
    // Smooth: a sphere's corners carry the normals of the round surface.
    const client::MeshData sphere = client::Primitive("sphere");
    EXPECT_FALSE(
        client::FlatShaded(ModelVertices(sphere), sphere.indices.data(), sphere.indices.size()));
    // A corner's normal turned by 3 degrees, or turned against the face's winding.
    std::vector<engine::ModelVertex> tilted = vertices;
    // Adds a twentieth of a unit vector at right angles to the normal, a turn of atan(0.05), or
    // about 2.9 degrees. The cross product is not zero, as no normal of the cube is parallel to
    // (0.3, 0.5, 0.7).
    tilted[cube.indices[4]].normal =
        glm::normalize(tilted[cube.indices[4]].normal +
                       glm::normalize(glm::cross(tilted[cube.indices[4]].normal,
                                                 engine::Vector3(0.3f, 0.5f, 0.7f))) *
                           0.05f);
    EXPECT_FALSE(client::FlatShaded(tilted, cube.indices.data(), cube.indices.size()));
    // These normals still lie along the faces' axes and agree with each other, so only their
    // direction against the winding gives them away.
    std::vector<engine::ModelVertex> inward = vertices;
    for (engine::ModelVertex& v : inward)
        v.normal = -v.normal;
    EXPECT_FALSE(client::FlatShaded(inward, cube.indices.data(), cube.indices.size()));
    // A triangle of no area has no face to disagree with.
    std::vector<uint32_t> withDegenerate = cube.indices;
    // Two of its corners are the same vertex, so its cross product is zero and gives no direction
    // to compare.
    withDegenerate.insert(withDegenerate.end(),
                          {cube.indices[0], cube.indices[0], cube.indices[1]});
    EXPECT_TRUE(client::FlatShaded(vertices, withDegenerate.data(), withDegenerate.size()));
}

/// A PCM WAV file as its header declares it, with `dataBytes` bytes of samples.
std::string Wav(uint32_t rate, uint16_t channels, uint16_t bits, uint32_t dataBytes,
                std::optional<uint32_t> declaredData = std::nullopt) {
    std::string out;
    auto u32 = [&](uint32_t v) {
        // WAV numbers are stored with the lowest byte first.
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    auto u16 = [&](uint16_t v) {
        out += static_cast<char>(v & 0xff);
        out += static_cast<char>(v >> 8);
    };
    out += "RIFF";
    // The 36 bytes are "WAVE" (4), the format chunk with its header (24) and the data chunk's
    // header (8).
    u32(36 + dataBytes);
    out += "WAVEfmt ";
    u32(16);
    // Format 1 is plain PCM.
    u16(1);
    u16(channels);
    u32(rate);
    // Bytes a second, then bytes a frame: 16-bit mono at 8000 Hz gives 16000 and 2.
    u32(rate * channels * bits / 8);
    u16(static_cast<uint16_t>(channels * bits / 8));
    u16(bits);
    out += "data";
    // `declaredData` changes only what this chunk claims; the samples that follow stay `dataBytes`
    // long.
    u32(declaredData.value_or(dataBytes));
    out += std::string(dataBytes, '\x10');
    return out;
}

TEST(WavFile, WhatAFileDeclaresIsCheckedBeforeConverting) {
    // A tenth of a second of 16-bit mono at 8 kHz: 4,800 stereo frames at 48 kHz.
    std::vector<float> good = client::ConvertWav(Wav(8000, 1, 16, 1600), "good.wav");
    // 1600 bytes are 800 samples, a tenth of a second. The result counts floats, two a frame, and
    // may be off by one percent, as resampling need not end on the exact frame.
    EXPECT_NEAR(static_cast<double>(good.size()), 2 * 4800.0, 2 * 48.0);
    // Sound already in 48 kHz stereo keeps its exact length: 480 frames of 4 bytes become 960
    // floats.
    EXPECT_EQ(client::ConvertWav(Wav(48000, 2, 16, 4 * 480), "same.wav").size(), 2u * 480);

    // 999 samples a second is refused for its rate, while 1000 gets as far as the length check,
    // where 700,000 one-byte samples make 700 s. One byte is less than a 16-bit sample, so it
    // counts as none. A declared size is held against the bytes that remain, even when it is only
    // 2 too many.
    struct Case {
        std::string bytes;
        const char* why;
    } cases[] = {
        {Wav(1, 1, 16, 1600), "declares 1 samples a second"},
        {Wav(999, 2, 16, 1600), "declares 999 samples a second"},
        {Wav(4000000, 1, 16, 1600), "declares 4000000 samples"},
        {Wav(44100, 1, 16, 0), "holds no samples"},
        {Wav(44100, 1, 16, 1), "holds no samples"},
        {Wav(1000, 1, 8, 700000), "longer than the 600 s"},
        {Wav(44100, 1, 16, 100, 0xffffffffu), "declares a 'data' chunk of 4294967295 bytes"},
        {Wav(44100, 1, 16, 100, 102), "declares a 'data' chunk of 102 bytes where 100 remain"},
        {"RIFF", "is not a WAV file"},
        {"", "is not a WAV file"},
    };
    for (const auto& c : cases) {
        try {
            client::ConvertWav(c.bytes, "bad.wav");
            ADD_FAILURE() << c.why << ": converted";
        } catch (const std::runtime_error& error) {
            // The message must name the file as well as the reason, so that whoever reads it knows
            // which sound to mend.
            EXPECT_THAT(error.what(), HasSubstr("sound file 'bad.wav'")) << c.why;
            EXPECT_THAT(error.what(), HasSubstr(c.why));
        }
    }
}

}  // namespace
