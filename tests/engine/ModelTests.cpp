// Model files and animation: what a bad model reference reports, the mirror into the runtime's
// frame, bones posed by clips on the game clock, cross-fades, the blend by a float, and poses
// left out for what the camera does not see. The fixture files and how they move are described
// in tests/engine/scenes/models/make_fixtures.py.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "engine/core/ReadFile.h"
#include "engine/media/Animator.h"
#include "engine/media/MeshFilter.h"
#include "engine/media/SkinnedMeshRenderer.h"
#include "engine/scene/SceneLoader.h"
#include "tests/engine/Recorder.h"

using namespace engine;
using testing::HasSubstr;

namespace {

std::filesystem::path FixtureScenes() {
    const char* dir = std::getenv("TARVEX_SOURCE_DIR");
    return std::filesystem::path(dir ? dir : ".") / "tests/engine/scenes";
}

constexpr float kNear = 1e-4f;

/// The rig of the fixture with an animator of `states`, `transitions` and `parameters`, a
/// skinned body and a gun held under the head; the rig stands at (10, 0, 0).
std::string RigScene(const std::string& animator, const std::string& camera = "") {
    return fmt::format(R"({{"objects": [
        {{"name": "Rig", "position": [10, 0, 0], "components": [
            {{"type": "Animator", "model": "models/rig.glb", {}}}],
         "children": [
            {{"name": "Body", "components": [{{"type": "SkinnedMeshRenderer",
               "mesh": "models/rig.glb#Body", "rootBone": {{"ref": "Rig/Armature"}}}}]}},
            {{"name": "Armature", "children": [{{"name": "Hips", "children": [{{"name": "Spine",
               "children": [{{"name": "Head", "children": [
                   {{"name": "Gun", "position": [0, 0, 0.2]}}]}}]}}]}}]}}]}}{}]}})",
                       animator, camera);
}

}  // namespace

class ModelTest : public testing_support::RuntimeTest {
  protected:
    void SetUp() override {
        library = SceneLibrary(FixtureScenes());
        RuntimeTest::SetUp();
        SetFrameTime(0.05);
    }
    Vector3 World(const std::string& path) { return Object(path).transform().position(); }
    /// Runs frames until the clock has reached `seconds`.
    void RunTo(double seconds) {
        while (runtime->time() + 1e-9 < seconds)
            runtime->Frame();
    }
};

TEST_F(ModelTest, BadModelReferencesAreLoadErrorsNamingTheFile) {
    struct Case {
        const char* label;
        const char* component;
        const char* message;
    };
    const Case cases[] = {
        {"a mesh the file lacks", R"("type": "MeshFilter", "mesh": "models/rig.glb#Nope")",
         "rig.glb holds no mesh 'Nope' (it holds: Box, Plain, Body)"},
        {"a broken file", R"("type": "MeshFilter", "mesh": "models/broken.glb#Box")",
         "broken.glb: is not a readable glTF binary"},
        {"a missing file", R"("type": "MeshFilter", "mesh": "models/none.glb#Box")",
         "asset 'models/none.glb' does not exist"},
        {"a path out of scenes/", R"("type": "MeshFilter", "mesh": "../scenes/models/rig.glb#Box")",
         "leaves the scenes directory"},
        {"no mesh named", R"("type": "MeshFilter", "mesh": "models/rig.glb")", "names no mesh"},
        {"a skinned renderer on a mesh without a skin",
         R"("type": "SkinnedMeshRenderer", "mesh": "models/rig.glb#Plain")",
         "rig.glb: mesh 'Plain' has no skin"},
        {"a skinned renderer on a primitive", R"("type": "SkinnedMeshRenderer", "mesh": "capsule")",
         "'capsule' is no skinned mesh"},
        {"an animator's missing model", R"("type": "Animator", "model": "models/none.glb")",
         "asset 'models/none.glb' does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        library.AddScene("Bad",
                         fmt::format(R"({{"objects": [{{"name": "A", "components": [{{{}}}]}}]}})",
                                     c.component));
        auto problems = SceneLoader::Check(library, "Bad", false);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_THAT(problems[0].ToString(), HasSubstr("objects[0].components[0]"));
        EXPECT_THAT(problems[0].message, HasSubstr(c.message));
    }
    library.AddScene("Good", R"({"objects": [{"name": "A", "components": [
        {"type": "MeshFilter", "mesh": "models/rig.glb#Box"},
        {"type": "SkinnedMeshRenderer", "mesh": "models/rig.glb#Body"}]}]})");
    EXPECT_TRUE(SceneLoader::Check(library, "Good", false).empty());
}

TEST_F(ModelTest, FilesAreMirroredIntoTheRuntimesFrameWithTheirMaterials) {
    const std::string bytes = ReadRegularFile(FixtureScenes() / "models/rig.glb", 1 << 20);
    auto model = Model::Read(bytes, "rig.glb");
    const ModelMesh* box = model->FindMesh("Box");
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->parts.size(), 2u);
    // glTF x 1..2 lands at -2..-1; the triangle still faces +z (made facing glTF's +z), wound
    // counter-clockwise seen from there as the runtime's own meshes are.
    EXPECT_FLOAT_EQ(box->boundsMin.x, -2.0f);
    EXPECT_FLOAT_EQ(box->boundsMax.x, -1.0f);
    const ModelVertex& a = box->vertices[box->indices[0]];
    const ModelVertex& b = box->vertices[box->indices[1]];
    const ModelVertex& c = box->vertices[box->indices[2]];
    const Vector3 facing =
        glm::normalize(glm::cross(b.position - a.position, c.position - a.position));
    EXPECT_NEAR(facing.z, 1.0f, kNear);
    EXPECT_NEAR(a.normal.z, 1.0f, kNear);  // computed: the file has none

    const ModelMaterial& red = model->materials()[static_cast<size_t>(box->parts[0].material)];
    const ModelMaterial& glass = model->materials()[static_cast<size_t>(box->parts[1].material)];
    EXPECT_EQ(red.baseColor, Color(1, 0, 0, 1));
    EXPECT_EQ(red.emission, Vector3(0.25f, 0, 0));
    EXPECT_EQ(red.alphaMode, ModelMaterial::AlphaMode::Opaque);
    EXPECT_EQ(glass.alphaMode, ModelMaterial::AlphaMode::Blend);
    EXPECT_FLOAT_EQ(glass.baseColor.a, 0.5f);

    // A rotation of +90 degrees about glTF's z is one of -90 about the runtime's z.
    const ModelClip* walk = model->FindClip("Walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_FLOAT_EQ(walk->length, 1.0f);
    const glm::vec4 half = walk->channels[0].Sample(0.5f);
    const Quaternion q(half.w, half.x, half.y, half.z);
    EXPECT_NEAR((q * Vector3(0, 1, 0)).x, 1.0f, kNear);
}

TEST_F(ModelTest, MaterialsBringTheirCutOffsAndNormalMapsAndTheFramesToReadThem) {
    const std::string bytes = ReadRegularFile(FixtureScenes() / "models/surfaces.glb", 1 << 20);
    auto model = Model::Read(bytes, "surfaces.glb");
    using Mode = ModelMaterial::AlphaMode;
    struct Case {
        const char* mesh;
        Mode mode;
        float cutoff;
        bool texture, normalMap;
        float normalScale;
    };
    const Case cases[] = {
        {"Leaf", Mode::Mask, 0.4f, true, false, 1.0f},
        {"Bumpy", Mode::Opaque, 0.5f, false, true, 0.5f},
        {"Tangents", Mode::Opaque, 0.5f, false, true, 0.5f},
        {"Flat", Mode::Opaque, 0.5f, false, false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mesh);
        const ModelMesh* mesh = model->FindMesh(c.mesh);
        ASSERT_NE(mesh, nullptr);
        ASSERT_EQ(mesh->parts.size(), 1u);
        const ModelMaterial& m = model->materials()[static_cast<size_t>(mesh->parts[0].material)];
        EXPECT_EQ(m.alphaMode, c.mode);
        EXPECT_FLOAT_EQ(m.alphaCutoff, c.cutoff);
        EXPECT_EQ(m.texture >= 0, c.texture);
        EXPECT_EQ(m.normalTexture >= 0, c.normalMap);
        EXPECT_FLOAT_EQ(m.normalScale, c.normalScale);
        if (m.normalTexture >= 0) {
            const ModelImage& map = model->images()[static_cast<size_t>(m.normalTexture)];
            ASSERT_EQ(map.rgba.size(), 4u * 4u * 4u);
            EXPECT_EQ(map.rgba[0], 204);  // leaning towards +u
        }
    }
    EXPECT_TRUE(model->materials()[0].doubleSided) << "the leaf";
    // The frame of the map, the file's (Tangents) or computed from the UVs (Bumpy), mirrored
    // like everything else: u runs along glTF's +x, so the runtime's -x, and the map's up, the
    // image's up (glTF's +y), stays +y = cross(normal, tangent) * w, which turns w to -1.
    for (const char* name : {"Bumpy", "Tangents"}) {
        SCOPED_TRACE(name);
        for (const ModelVertex& v : model->FindMesh(name)->vertices) {
            EXPECT_NEAR(v.tangent.x, -1.0f, kNear);
            EXPECT_NEAR(std::abs(v.tangent.y) + std::abs(v.tangent.z), 0.0f, kNear);
            EXPECT_FLOAT_EQ(v.tangent.w, -1.0f);
            const Vector3 up = glm::cross(v.normal, Vector3(v.tangent)) * v.tangent.w;
            EXPECT_NEAR(up.y, 1.0f, kNear);
        }
    }
}

TEST_F(ModelTest, BonesArePosedByTheClipOnTheGameClock) {
    Load("Walk", RigScene(R"("states": [{"name": "Walk", "clip": "Walk", "loop": true}])"));
    // Spine turns by 180 t degrees (t <= 0.5) towards +x, Hips walks t metres along +z, and the
    // head, 0.5 above the spine, swings with it; the gun goes where the head goes.
    for (double t : {0.0, 0.25, 0.5}) {
        SCOPED_TRACE(t);
        RunTo(t);
        const float turn = glm::radians(180.0f * static_cast<float>(t));
        const Vector3 head = World("Rig/Armature/Hips/Spine/Head");
        EXPECT_NEAR(head.x, 10.0f + 0.5f * std::sin(turn), 1e-3f);
        EXPECT_NEAR(head.y, 1.5f + 0.5f * std::cos(turn), 1e-3f);
        EXPECT_NEAR(head.z, static_cast<float>(t), 1e-3f);
        const Vector3 gun = World("Rig/Armature/Hips/Spine/Head/Gun");
        EXPECT_NEAR(gun.z - head.z, 0.2f, 1e-3f);
    }
    // The clip's length comes from the file; it loops.
    auto& animator = *Object("Rig").GetComponent<Animator>();
    EXPECT_FLOAT_EQ(animator.states()[0].length, 1.0f);
    RunTo(1.5);
    EXPECT_NEAR(animator.normalizedTime(), 1.5f, 1e-4f);
    EXPECT_NEAR(World("Rig/Armature/Hips/Spine/Head").x, 10.5f, 1e-3f);

    // The skin's joint matrices put the mesh where the bones are: the top ring (bound to the
    // head at rest height 2) is now at the head.
    auto& body = *Object("Rig/Body").GetComponent<SkinnedMeshRenderer>();
    std::vector<glm::mat4> joints;
    body.JointMatrices(joints);
    ASSERT_EQ(joints.size(), 3u);
    const Vector3 top = Vector3(joints[2] * glm::vec4(0, 2, 0, 1));
    const Vector3 head = World("Rig/Armature/Hips/Spine/Head");
    EXPECT_NEAR(glm::distance(top, head), 0.0f, 1e-3f);
}

TEST_F(ModelTest, ACrossFadeBlendsFromTheStateLeftWhileReadingTheStateEntered) {
    Load("Fade", RigScene(R"(
        "parameters": [{"name": "go", "type": "Bool"}],
        "states": [{"name": "Idle", "clip": "Idle", "loop": true},
                   {"name": "Walk", "clip": "Walk", "loop": true}],
        "transitions": [{"from": "Idle", "to": "Walk", "parameter": "go", "value": true,
                         "duration": 0.5}])"));
    auto& animator = *Object("Rig").GetComponent<Animator>();
    EXPECT_FLOAT_EQ(animator.states()[0].length, 2.0f);  // Idle's, from the file
    RunTo(1.0);
    animator.SetBool("go", true);
    EXPECT_EQ(animator.currentState(), "Walk");
    EXPECT_EQ(animator.fadingFrom(), "Idle");
    EXPECT_FLOAT_EQ(animator.normalizedTime(), 0.0f);

    struct Step {
        double at;
        float weight;
        float hipsZ;  // Walk's hips at its own time, weighted; Idle leaves them at rest
    };
    for (const Step& s : {Step{1.25, 0.5f, 0.125f}, Step{1.5, 1.0f, 0.5f}}) {
        SCOPED_TRACE(s.at);
        RunTo(s.at);
        EXPECT_NEAR(animator.transitionWeight(), s.weight, 1e-4f);
        EXPECT_NEAR(animator.normalizedTime(), static_cast<float>(s.at - 1.0), 1e-4f);
        EXPECT_NEAR(Object("Rig/Armature/Hips").transform().localPosition().z, s.hipsZ, 1e-3f);
    }
    EXPECT_EQ(animator.fadingFrom(), "");
}

TEST_F(ModelTest, ABlendBySpeedWeighsItsNeighbouringMotions) {
    Load("Blend", RigScene(R"(
        "parameters": [{"name": "speed", "type": "Float", "floatValue": 3}],
        "states": [{"name": "Move", "blendParameter": "speed", "loop": true,
                    "motions": [{"clip": "Idle", "threshold": 0}, {"clip": "Walk", "threshold": 1.5},
                                {"clip": "Run", "threshold": 4.5}]}])"));
    auto& animator = *Object("Rig").GetComponent<Animator>();
    struct Case {
        float speed;
        std::vector<float> weights;
    };
    const Case cases[] = {{-1, {1, 0, 0}},   {0, {1, 0, 0}},       {0.75f, {0.5f, 0.5f, 0}},
                          {1.5f, {0, 1, 0}}, {3, {0, 0.5f, 0.5f}}, {9, {0, 0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        animator.SetFloat("speed", c.speed);
        const std::vector<float> weights = animator.BlendWeights("Move");
        ASSERT_EQ(weights.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(weights[i], c.weights[i], 1e-5f);
    }
    // At 3 m/s Walk (1 s) and Run (0.5 s) share the weight and one phase over a length of 0.75 s:
    // after 0.3 s the phase is 0.4, Walk's hips at 0.4 and Run's at 0.8 of the way.
    animator.SetFloat("speed", 3.0f);
    RunTo(0.3);
    EXPECT_NEAR(animator.normalizedTime(), 0.4f, 1e-4f);
    EXPECT_NEAR(Object("Rig/Armature/Hips").transform().localPosition().z, 0.6f, 1e-3f);
}

TEST_F(ModelTest, WhatNoWindowShowsIsNotPosedButKeepsItsTimeTillADump) {
    const std::string camera =
        R"(, {"name": "Camera", "tag": "MainCamera", "position": [10, 1, -10],
        "components": [{"type": "Camera"}]})";
    const std::string culled = R"("cullingMode": "CullUpdateTransforms",
        "states": [{"name": "Walk", "clip": "Walk", "loop": true}])";
    const char* head = "Rig/Armature/Hips/Spine/Head";

    // Without a window nothing is posed, until a dump asks for every pose.
    Load("Headless", RigScene(culled, camera));
    RunTo(0.25);
    EXPECT_NEAR(World(head).z, 0.0f, 1e-3f);
    runtime->WriteEveryPose();
    EXPECT_NEAR(World(head).z, 0.25f, 1e-3f);

    // In a window: posed while the camera sees it; turned away, the bones stay where they were
    // and the state's time runs on; seen again, the pose is the clip's at its time.
    runtime->SetDraw([] {});
    Load("Culled", RigScene(culled, camera));
    const double start = runtime->time();
    auto& animator = *Object("Rig").GetComponent<Animator>();
    RunTo(start + 0.25);
    EXPECT_NEAR(World(head).z, 0.25f, 1e-3f);
    Object("Camera").transform().SetEulerAngles(Vector3(0, 180, 0));
    RunTo(start + 0.5);
    EXPECT_NEAR(World(head).z, 0.25f, 1e-3f);
    EXPECT_NEAR(animator.normalizedTime(), 0.5f, 1e-4f);
    Object("Camera").transform().SetEulerAngles(Vector3(0, 0, 0));
    RunTo(start + 0.75);
    EXPECT_NEAR(World(head).z, 0.75f, 1e-3f);
}
