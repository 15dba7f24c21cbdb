// The window in one read: a scene built in code (a camera, the sun, the ground, a turning crate
// and a button on a canvas), then handed to the desktop window, which draws it and feeds it input
// until the window closes. The runtime does not know it is watched: the same scene runs headless.
//
//   build/examples/hello_window                          # a window; close it to end
//   xvfb-run -a build/examples/hello_window 120 hello.png   # 120 frames, the last as a PNG

#include <cstdio>
#include <cstdlib>
#include <string>

#include "client/Window.h"
#include "engine/Engine.h"
#include "engine/Registration.h"
#include "engine/media/MeshFilter.h"
#include "engine/media/MeshRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScreenRect.h"
#include "engine/ui/Text.h"

using namespace engine;

/// Turns its object about the vertical axis.
class Turn : public Component {
  public:
    float degreesPerSecond = 45.0f;
    void Update() override { transform().Rotate(Vec3::up, degreesPerSecond * Time::deltaTime()); }
    static void Describe(TypeBuilder<Turn>& t) {
        t.Name("Example.Turn");
        t.Field("degreesPerSecond", &Turn::degreesPerSecond);
    }
};

/// A mesh on a new object: its shape (a MeshFilter) and its look (a MeshRenderer's material).
SceneObject& Shape(Runtime& runtime, const char* name, const char* mesh, Color color) {
    SceneObject& object = runtime.CreateObject(name);
    object.AddComponent<MeshFilter>().SetMesh(mesh);
    Material& material = Material::Named(runtime, name);
    material.color = color;
    object.AddComponent<MeshRenderer>().SetSharedMaterial(&material);
    return object;
}

int main(int argc, char** argv) {
    RegisterEngineTypes();
    TypeRegistry::Global().Register<Turn>();
    Runtime runtime;

    // The world: what the camera sees, lit by the sun.
    SceneObject& camera = runtime.CreateObject("Main Camera");
    camera.SetTag("MainCamera");
    camera.transform().SetPosition({0, 3, -8});
    camera.transform().SetEulerAngles({15, 0, 0});
    camera.AddComponent<Camera>();
    SceneObject& sun = runtime.CreateObject("Sun");
    sun.transform().SetEulerAngles({50, -30, 0});
    sun.AddComponent<Light>().shadows = Light::Shadows::Soft;
    Shape(runtime, "Ground", "plane", {0.35f, 0.6f, 0.3f, 1}).transform().SetLocalScale({3, 1, 3});
    SceneObject& crate = Shape(runtime, "Crate", "cube", {0.8f, 0.55f, 0.3f, 1});
    crate.transform().SetPosition({0, 0.5f, 0});
    crate.AddComponent<Turn>();

    // The interface: a canvas laid out for 1280 x 720, with a button whose label counts presses.
    SceneObject& canvas = runtime.CreateObject("Canvas");
    canvas.AddComponent<Canvas>().referenceResolution = {1280, 720};
    SceneObject& button = runtime.CreateObject("Faster", &canvas.transform());
    auto& rect = button.AddComponent<ScreenRect>();
    rect.screenPosition = {1100, 80};
    rect.size = {240, 70};
    button.AddComponent<Image>().color = {0.2f, 0.3f, 0.6f, 1};
    SceneObject& label = runtime.CreateObject("Label", &button.transform());
    auto& text = label.AddComponent<Text>();
    text.SetText("<b>Faster</b>");
    text.color = {1, 1, 1, 1};
    text.fontSize = 26;
    auto& turn = *crate.GetComponent<Turn>();
    button.AddComponent<Button>().onClick.AddListener([&] {
        turn.degreesPerSecond *= 2;
        text.SetText("<b>Faster</b> <color=yellow>" +
                     std::to_string(static_cast<int>(turn.degreesPerSecond)) + "°/s</color>");
    });

    // The window: until it closes, or for a number of frames ending in a screenshot.
    client::WindowOptions window;
    if (argc > 1) window.frames = std::atoll(argv[1]);
    if (argc > 2) window.screenshot = argv[2];
    std::string why;
    if (!client::DisplayAvailable(why)) {
        std::printf("hello_window: no display (%s)\n", why.c_str());
        return 1;
    }
    return client::PlayInWindow(runtime, window, nullptr);
}
