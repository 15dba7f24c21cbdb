#pragma once
/// A scene's light and sky beyond its lights: the ambient colour every surface receives, the
/// colour of the sky behind everything, and distance fog. Scene files set it beside "objects":
///
///     "environment": {"ambientColor": [0.4, 0.42, 0.5], "skyColor": "#87B5E8FF",
///                     "fog": true, "fogColor": [0.7, 0.75, 0.8], "fogStart": 60, "fogEnd": 600}
///
/// Each field left out keeps its default; a scene without the object gets every default. The
/// loaded scene's environment stays until the next scene load, and game code may change it.

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"

namespace engine {

struct Environment {
    /// Light that reaches every surface from all sides, added to the lights' own.
    Color ambientColor{0.35f, 0.37f, 0.42f, 1.0f};
    /// The colour behind all geometry.
    Color skyColor{0.49f, 0.67f, 0.86f, 1.0f};
    /// Linear distance fog: none before `fogStart`, full `fogColor` from `fogEnd` (world units
    /// from the camera).
    bool fog = false;
    Color fogColor{0.6f, 0.65f, 0.7f, 1.0f};
    float fogStart = 50.0f;
    float fogEnd = 500.0f;

    /// The running runtime's loaded scene's environment.
    static Environment& Current();

    static void Describe(RecordBuilder<Environment>& t);
};

}  // namespace engine
