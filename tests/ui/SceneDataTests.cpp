// Every control, media and camera type as scene data: one scene holding each, read back through
// the registered fields, written out and read in again unchanged; and bad values refused with
// what and where.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/media/Animator.h"
#include "engine/media/AudioSource.h"
#include "engine/media/LineRenderer.h"
#include "engine/media/MeshFilter.h"
#include "engine/media/MeshRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/ScreenRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/engine/Recorder.h"

using namespace engine;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// One scene that the round-trip test loads, reads back and rewrites. Some values are there to
// exercise a rule: fillAmount 1.5 lies past full, alignment is a bare number, the slider lists its
// value before its limits, and the group on Canvas starts with both flags false so that the Go
// button stays silent at first. Give a new object a path of its own and at most one component of
// each type, since DumpFields keys its records by path and type.
const char* kEveryControl = R"({"name": "Every", "objects": [
    {"name": "Canvas", "components": [
        {"type": "CanvasGroup", "alpha": 0.5, "interactable": false, "blocksRaycasts": false}],
     "children": [
        {"name": "Label", "components": [{"type": "Text", "text": "<b>Hi</b> there",
            "color": "#ff0000", "fontSize": 20, "fontStyle": "BoldAndItalic", "alignment": 2,
            "horizontalOverflow": "Overflow", "verticalOverflow": "Overflow", "lineSpacing": 1.5,
            "resizeTextForBestFit": true, "resizeTextMinSize": 8, "resizeTextMaxSize": 30}]},
        {"name": "Fill", "components": [{"type": "Image", "enabled": false, "color": [1, 0, 0, 1],
            "sprite": "Bar", "fillAmount": 1.5, "imageType": "Filled", "fillMethod": "Radial90",
            "fillOrigin": 3, "fillClockwise": false}]},
        {"name": "Bar", "components": [{"type": "Slider", "value": 5, "maxValue": 10,
            "minValue": 1}]},
        {"name": "Remember", "components": [{"type": "Toggle", "isOn": false}]},
        {"name": "Email", "components": [{"type": "InputField", "text": "a@b.c",
            "contentType": "Password"}]},
        {"name": "Go", "components": [{"type": "Button", "interactable": true,
            "onClick": [{"ref": "Listener", "component": "Test.Probe", "method": "Ping"}]}]},
        {"name": "Prompt", "components": [{"type": "ScreenRect", "screenPosition": [10, 20],
            "size": [50, 10]}]},
        {"name": "Map", "components": [{"type": "RectMask2D"}, {"type": "RawImage",
            "texture": "minimap/ground", "color": [1, 1, 1, 0.5], "uvRotation": 30,
            "uvRect": {"x": 0.25, "y": 0.5, "width": 0.125, "height": 0.25}}]}]},
    {"name": "Voice", "components": [{"type": "AudioSource", "volume": 0.5, "loop": true,
        "playOnAwake": false, "clip": {"clip": "Welcome", "length": 2.5}}]},
    {"name": "Rig", "components": [{"type": "Animator",
        "parameters": [{"name": "isHide", "type": "Bool", "value": true}],
        "states": [{"name": "Idle", "loop": true}, {"name": "Hidden", "length": 0.5}],
        "transitions": [{"from": "Idle", "to": "Hidden", "parameter": "isHide"}],
        "state": "Idle"}]},
    {"name": "Body", "components": [{"type": "MeshFilter", "mesh": "capsule"},
        {"type": "MeshRenderer", "material": {"material": "Glow", "keywords": ["_EMISSION"],
            "color": [0.2, 0.4, 0.6, 0.5], "texture": "textures/skin.png",
            "emissionColor": "#FF8000FF"}}]},
    {"name": "Crate", "components": [{"type": "MeshFilter", "mesh": "models/crate.obj"}]},
    {"name": "Sun", "rotation": [90, 0, 0], "components": [{"type": "Light",
        "color": [1, 0.9, 0.8, 1], "intensity": 1.5, "shadows": "Soft"}]},
    {"name": "Line", "components": [{"type": "LineRenderer", "width": 0.5,
        "positions": [[0, 0, 0], [1, 2, 3], [4, 5, 6]]}]},
    {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera", "fieldOfView": 45,
        "aspect": 2, "nearClipPlane": 0.1, "farClipPlane": 500}]},
    {"name": "Listener", "components": [{"type": "Test.Probe"}]}],
    "environment": {"ambientColor": [0.1, 0.2, 0.3], "fog": true, "fogEnd": 250}})";

/// Each component's registered fields by object path and type.
Json DumpFields(Runtime& runtime) {
    // Keys look like "Canvas/Bar Slider". Two components with the same path and type would share a
    // key, and the later one would overwrite the earlier without a word.
    Json out = Json::object();
    for (SceneObject* object : runtime.AllObjects()) {
        for (const auto& component : object->components()) {
            const TypeInfo* type = component->Type();
            // A component without type information has no fields to walk. Transform is left out
            // because the scene states it on the object itself, as with Sun's rotation, and not in
            // the components list that ReplaceFields rewrites; positions and rotations are
            // therefore not compared by this dump.
            if (!type || type->name == "Transform") continue;
            Json fields = Json::object();
            for (const FieldInfo& field : type->fields) {
                if (field.readOnly) continue;  // shown by dumps, never read back
                fields[field.name] = field.write(static_cast<const Component*>(component.get()));
            }
            out[object->Path() + " " + type->name] = fields;
        }
    }
    return out;
}

/// The scene's definition with every component's fields replaced by the dumped ones.
void ReplaceFields(Json& objects, const Json& dump, const std::string& parentPath) {
    // Edits the parsed scene in place. The path is built from names the way the dump keys spell
    // it: the roots start from an empty parent, so Canvas gives "Canvas" and its child gives
    // "Canvas/Label".
    for (Json& object : objects) {
        std::string path = parentPath + object["name"].get<std::string>();
        for (Json& component : object["components"]) {
            // The record starts again from the type alone, so the hand-written values are dropped
            // and the second load reads what the fields wrote out: the fill's 1.5, for instance,
            // gives way to the dumped amount.
            Json fresh = {{"type", component["type"]}};
            // Carried over from the definition, as Canvas/Fill needs to stay disabled. Should the
            // dump hold a field of this name as well, the loop below puts the dumped value over
            // it.
            if (component.contains("enabled")) fresh["enabled"] = component["enabled"];
            // The lookup uses at(), which throws on a missing key, so a listed component that
            // DumpFields passed over stops the test instead of keeping its old values. It also
            // means that the type written in the scene has to match the registered name exactly.
            for (auto& [name, value] :
                 dump.at(path + " " + component["type"].get<std::string>()).items())
                fresh[name] = value;
            component = fresh;
        }
        // The slash is added here, once per level, so the recursive call can simply append each
        // child's name.
        if (object.contains("children")) ReplaceFields(object["children"], dump, path + "/");
    }
}

}  // namespace

// Adds nothing to the base fixture. Test.Probe, which kEveryControl names, is not registered in
// these tests, so it has to be known by the time Load runs.
class SceneDataTest : public testing_support::RuntimeTest {};

// Goes in three stages that depend on their order: check the loaded values, click the button after
// opening its canvas group, then dump the live scene and load a copy made from that dump. Anything
// changed before the dump becomes part of what the copy must reproduce.
TEST_F(SceneDataTest, EveryControlReadsBackAndSurvivesAWriteAndRead) {
    Load("Every", kEveryControl);

    auto* label = Object("Canvas/Label").GetComponent<Text>();
    // The text is "<b>Hi</b> there", so the markup splits it into runs: the first holds just the
    // bold word, without its tags.
    EXPECT_EQ(label->Runs().front().text, "Hi");
    // Written as "#ff0000", six digits with no alpha, which reads as fully opaque.
    EXPECT_EQ(label->color, Color(1, 0, 0, 1));
    EXPECT_EQ(label->fontStyle, Text::FontStyle::BoldAndItalic);
    EXPECT_EQ(label->alignment, Text::Anchor::UpperRight);  // an enumeration by number
    EXPECT_EQ(label->verticalOverflow, Text::VerticalWrapMode::Overflow);
    EXPECT_EQ(label->lineSpacing(), 1.5f);
    EXPECT_EQ(label->resizeTextMaxSize, 30);
    auto* fill = Object("Canvas/Fill").GetComponent<Image>();
    EXPECT_FALSE(fill->enabled());
    // The scene says 1.5; too large an amount is brought down to 1 rather than refused, unlike
    // text or NaN in the same field, which the next test expects to be reported.
    EXPECT_EQ(fill->fillAmount(), 1.0f);
    EXPECT_EQ(fill->sprite, "Bar");
    EXPECT_EQ(fill->type, Image::Type::Filled);
    EXPECT_EQ(fill->fillMethod, Image::FillMethod::Radial90);
    // The highest origin accepted; 4 is among the refused values in the next test.
    EXPECT_EQ(fill->fillOrigin(), 3);
    EXPECT_FALSE(fill->fillClockwise);
    auto* bar = Object("Canvas/Bar").GetComponent<Slider>();
    EXPECT_EQ(bar->value(), 5.0f);  // the order of the fields does not matter
    EXPECT_EQ(bar->minValue(), 1.0f);
    EXPECT_FALSE(Object("Canvas/Remember").GetComponent<Toggle>()->isOn());
    auto* email = Object("Canvas/Email").GetComponent<InputField>();
    EXPECT_EQ(email->DisplayText(), "*****");
    EXPECT_EQ(Object("Canvas/Prompt").GetComponent<ScreenRect>()->screenPosition, Vector2(10, 20));
    auto* map = Object("Canvas/Map").GetComponent<RawImage>();
    EXPECT_EQ(map->uvRect, (Rect{0.25f, 0.5f, 0.125f, 0.25f}));
    EXPECT_EQ(map->uvRotation, 30.0f);
    EXPECT_EQ(map->texture, "minimap/ground");
    auto* voice = Object("Voice").GetComponent<AudioSource>();
    EXPECT_EQ(voice->clip, (AudioClip{"Welcome", 2.5f}));
    EXPECT_FALSE(voice->isPlaying());
    auto* rig = Object("Rig").GetComponent<Animator>();
    // The definition names Idle as the state, but its transition to Hidden hangs on isHide, and
    // has already been taken by the time loading is over.
    EXPECT_EQ(rig->currentState(), "Hidden");  // isHide starts true
    EXPECT_TRUE(Object("Body").GetComponent<MeshRenderer>()->sharedMaterial()->IsKeywordEnabled(
        "_EMISSION"));
    const Material& glow = *Object("Body").GetComponent<MeshRenderer>()->sharedMaterial();
    EXPECT_EQ(glow.color, Color(0.2f, 0.4f, 0.6f, 0.5f));
    EXPECT_EQ(glow.texture, "textures/skin.png");
    // From "#FF8000FF": the green byte 80 is 128 in decimal, about 0.502 of 255, and the last pair
    // is the alpha. Dividing by 255.0f here matters, as an integer division would give 0.
    EXPECT_EQ(glow.emissionColor, Color(1, 128 / 255.0f, 0, 1));
    EXPECT_EQ(Object("Body").GetComponent<MeshFilter>()->mesh(), "capsule");
    EXPECT_EQ(Object("Crate").GetComponent<MeshFilter>()->mesh(), "models/crate.obj");
    Light* sun = Light::main();
    ASSERT_EQ(sun, Object("Sun").GetComponent<Light>());
    EXPECT_EQ(sun->shadows, Light::Shadows::Soft);
    EXPECT_EQ(sun->intensity, 1.5f);
    // Compared with a tolerance because turning 90 degrees into a direction goes through rounded
    // floating-point trigonometry.
    EXPECT_NEAR(sun->direction().y, -1.0f, 1e-5f);  // pitched 90 degrees: straight down
    // Fields the environment leaves out keep their defaults.
    EXPECT_EQ(runtime->environment().ambientColor, Color(0.1f, 0.2f, 0.3f, 1));
    EXPECT_TRUE(runtime->environment().fog);
    EXPECT_EQ(runtime->environment().fogEnd, 250.0f);
    // Compared with a default-constructed Environment, so changing the default start distance does
    // not break this test.
    EXPECT_EQ(runtime->environment().fogStart, Environment{}.fogStart);
    EXPECT_EQ(Object("Line").GetComponent<LineRenderer>()->GetPosition(2), Vector3(4, 5, 6));
    Camera* cam = Camera::main();
    ASSERT_EQ(cam, Object("Cam").GetComponent<Camera>());
    EXPECT_EQ(cam->aspect(), 2.0f);
    EXPECT_EQ(cam->fieldOfView, 45.0f);

    // The button's scene listener runs once the canvas group lets the press through.
    auto* go = Object("Canvas/Go").GetComponent<Button>();
    Take();  // the listener's own handlers
    // Go is interactable itself, but the group on its parent Canvas has interactable and
    // blocksRaycasts both false, and that is enough to swallow the click.
    go->Click();
    EXPECT_TRUE(Take().empty());
    auto* group = Object("Canvas").GetComponent<CanvasGroup>();
    // These two changes stay in place for the dump below, so the copied scene is written with both
    // flags true, not with the false values of kEveryControl.
    group->interactable = true;
    group->blocksRaycasts = true;
    go->Click();
    EXPECT_THAT(Take(), ElementsAre("Listener.Ping"));

    // Written out and read in again, every field reads the same.
    Json before = DumpFields(*runtime);
    // The dump holds component fields only, so names, tags, nesting and rotations have to come
    // from the original definition.
    Json scene = Json::parse(kEveryControl);
    ReplaceFields(scene["objects"], before, "");
    scene["name"] = "Copy";
    // Fog was on in the first scene, so taking the record out lets the last check tell defaults
    // from leftovers. The field comparison is not affected, as DumpFields reads components only.
    scene.erase("environment");
    Load("Copy", scene.dump());
    // Compared as indented text, so that a mismatch is reported as a difference between lines,
    // close to the field that changed.
    EXPECT_EQ(DumpFields(*runtime).dump(2), before.dump(2));
    // A scene without an environment gets the defaults, not the previous scene's.
    EXPECT_FALSE(runtime->environment().fog);
}

TEST_F(SceneDataTest, BadValuesAreRefusedWithWhatAndWhere) {
    // The label names the case when it fails, component is the JSON of a single component, and
    // message is a part of the expected problem, not the whole of it.
    struct Case {
        const char* label;
        const char* component;
        const char* message;
    };
    // Each component is the first on its object, so places begin with components[0]. Some entries
    // give only the end of the message or only the place, leaving the rest of the wording free to
    // change.
    const Case cases[] = {
        {"clip without length", R"({"type": "AudioSource", "clip": {"clip": "Hi"}})",
         "components[0].clip: the clip 'Hi' needs its \"length\" in seconds"},
        {"negative clip length", R"({"type": "AudioSource", "clip": {"clip": "Hi", "length": -1}})",
         "components[0].clip.length: a clip's length is a number of seconds, 0 or more"},
        {"clip as a bare name", R"({"type": "AudioSource", "clip": "Hi"})",
         "components[0].clip: expected an audio clip"},
        {"material without a name", R"({"type": "MeshRenderer", "material": {"material": ""}})",
         "components[0].material.material: a material needs a name"},
        {"unknown material key", R"({"type": "MeshRenderer", "material": {"material": "A",
            "colour": 1}})",
         "components[0].material: a material reference has no field 'colour'"},
        {"unknown mesh", R"({"type": "MeshFilter", "mesh": "teapot"})",
         "components[0].mesh: 'teapot' is not a .obj or .glb file"},
        {"coarser cube", R"({"type": "MeshFilter", "mesh": "cube@1"})",
         "components[0].mesh: 'cube@1' is no primitive: sphere, capsule, cylinder and tube come "
         "coarser as @1 and @2"},
        {"detail beyond the coarsest", R"({"type": "MeshFilter", "mesh": "capsule@3"})",
         "'capsule@3' is no primitive"},
        {"model outside scenes", R"({"type": "MeshFilter", "mesh": "../secret.obj"})",
         "components[0].mesh: asset path '../secret.obj' leaves the scenes directory"},
        {"absolute model path", R"({"type": "MeshFilter", "mesh": "/tmp/a.obj"})",
         "must be relative to scenes/"},
        {"texture outside scenes", R"({"type": "MeshRenderer", "material": {"material": "A",
            "texture": "a/../../t.png"}})",
         "components[0].material.texture: asset path 'a/../../t.png' leaves the scenes"},
        {"unknown shadow kind", R"({"type": "Light", "shadows": "Blurry"})",
         "components[0].shadows: unknown Light.Shadows value 'Blurry'"},
        {"fill as text", R"({"type": "Image", "fillAmount": "full"})", "components[0].fillAmount"},
        {"fill origin past the corners", R"({"type": "Image", "fillOrigin": 4})",
         "components[0].fillOrigin: a fill origin is 0, 1, 2 or 3, not 4"},
        {"image type without drawing", R"({"type": "Image", "imageType": "Sliced"})",
         "unknown Image.Type value 'Sliced' (one of: Simple (0), Filled (3))"},
        {"enumeration number without a value", R"({"type": "Text", "alignment": 9})",
         "components[0].alignment: 9 is not a Text.Anchor value (one of: UpperLeft (0)"},
        {"negative line spacing", R"({"type": "Text", "lineSpacing": -1})",
         "components[0].lineSpacing: expected a finite number from 0 to 100, found -1.0"},
        {"unknown content type", R"({"type": "InputField", "contentType": "Pin"})",
         "unknown InputField.ContentType value 'Pin'"},
        {"unknown parameter kind", R"({"type": "Animator", "parameters": [{"name": "a",
            "type": "Int"}]})",
         "components[0].parameters[0].type: unknown Animator.ParameterType value 'Int'"},
        // Every float field of the runtime's components is finite and in the range it can use.
        {"saturation not a number", R"({"type": "PostProcessing", "saturation": "NaN"})",
         "components[0].saturation: expected a finite number from 0 to 4, found \"NaN\""},
        {"exposure of 200 stops", R"({"type": "PostProcessing", "exposure": 200})",
         "components[0].exposure: expected a finite number from -10 to 10, found 200"},
        {"volume past full", R"({"type": "AudioSource", "volume": 1.5})",
         "components[0].volume: expected a finite number from 0 to 1, found 1.5"},
        {"infinite far plane", R"({"type": "Camera", "farClipPlane": "Infinity"})",
         "components[0].farClipPlane: expected a finite number"},
        {"flat view", R"({"type": "Camera", "fieldOfView": 0})", "from 1 to 179, found 0"},
        {"negative alpha", R"({"type": "CanvasGroup", "alpha": -0.5})", "components[0].alpha"},
        {"fill not a number", R"({"type": "Image", "fillAmount": "NaN"})",
         "components[0].fillAmount: expected a finite number"},
        {"weightless body", R"({"type": "RigidBody", "mass": 0})", "components[0].mass"},
        {"endless cue", R"({"type": "TimedEvents", "cues": [{"time": "Infinity"}]})",
         "components[0].cues[0].time: expected a finite number"},
        {"a wheel's output", R"({"type": "Wheel", "rpm": 100})",
         "components[0].rpm: 'rpm' is a working field"},
    };
    // Every case reuses the scene name Bad, so the loop counts on AddScene putting the new
    // definition in place of the last one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        library.AddScene("Bad", std::string(R"({"objects": [{"name": "A", "components": [)") +
                                    c.component + "]}]}");
        auto problems = SceneLoader::Check(library, "Bad", false);
        // An ASSERT, since front() on an empty list is undefined. It leaves the whole test, so the
        // cases after a failing one are not tried.
        ASSERT_FALSE(problems.empty());
        EXPECT_THAT(problems.front().ToString(), HasSubstr(c.message));
    }
}

TEST_F(SceneDataTest, ABrokenEnvironmentIsAProblemOfTheScene) {
    // With no objects, a problem can come only from the environment. It has two faults, text where
    // fogStart needs a number and the unknown field haze, yet one problem is expected.
    library.AddScene("Bad", R"({"objects": [], "environment": {"fogStart": "near", "haze": 1}})");
    auto problems = SceneLoader::Check(library, "Bad", false);
    ASSERT_EQ(problems.size(), 1u);  // reading stops at the first bad field of the record
    EXPECT_THAT(problems[0].ToString(), HasSubstr("environment.fogStart"));
}
