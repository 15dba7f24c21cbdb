// The runtime in one read: a scene built in code, a component with a per-frame handler, a routine,
// an event bound from code, a delayed call by name, a destroyed object, and the frames that run
// them. Run it with `build/examples/hello_runtime`.

#include <cstdio>

#include "engine/Engine.h"
#include "engine/Registration.h"

using namespace engine;

/// Counts down, says so through an event, and removes its object at zero.
class Countdown : public Component {
  public:
    // Fields a scene file could set, with their defaults.
    int seconds = 3;
    Event<int> onTick;

    void Start() override {
        std::printf("[%.2f] %s starts counting from %d\n", Time::time(), name().c_str(), seconds);
        StartRoutine(Tick());
        Invoke("Halfway", seconds / 2.0f);  // a delayed call by the operation's registered name
    }

    void Update() override { ++frames_; }

    void OnDestroy() override {
        std::printf("[%.2f] %s is gone after %d frames\n", Time::time(), name().c_str(), frames_);
    }

    void Halfway() { std::printf("[%.2f] halfway\n", Time::time()); }

    static void Describe(TypeBuilder<Countdown>& t) {
        t.Name("Example.Countdown");
        t.Field("seconds", &Countdown::seconds);
        t.Field("onTick", &Countdown::onTick);
        t.Operation("Halfway", &Countdown::Halfway);
    }

  private:
    // A routine: runs at once up to its first wait, then once a second of game time.
    Routine Tick() {
        while (seconds > 0) {
            co_await WaitForSeconds(1.0);
            --seconds;
            onTick.Invoke(seconds);
        }
        Destroy(&gameObject());  // at the end of this frame
    }

    int frames_ = 0;
};

int main() {
    RegisterEngineTypes();
    TypeRegistry::Global().Register<Countdown>();

    Runtime runtime;  // headless: every frame lasts 1/60 s
    SceneObject& rocket = runtime.CreateObject("Rocket");
    auto& countdown = rocket.AddComponent<Countdown>();
    countdown.onTick.AddListener([](int left) { std::printf("[%.2f] %d\n", Time::time(), left); });

    Ref<SceneObject> watch(&rocket);
    while (watch)
        runtime.Frame();  // until the rocket has been destroyed
    std::printf("%lld frames, game clock %.2f s\n",
                static_cast<long long>(runtime.frameCount() + 1), runtime.time());
    return 0;
}
