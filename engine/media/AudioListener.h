#pragma once
/// The ears of the scene: 3D sources are heard from this object's place, to its left and right.
/// The first enabled listener on an active object hears; without one every source is heard as 2D.

#include "engine/core/Reflection.h"

namespace engine {

class AudioListener : public Component {
  public:
    /// The listener that hears now, or nullptr.
    static AudioListener* main();

    static void Describe(TypeBuilder<AudioListener>& t);
};

}  // namespace engine
