#pragma once
/// An on-screen key: `Tap` (a button's click listener calls it) counts as `key` going down in
/// this frame's input step when the tap arrives there (clicks and touches do), else in the next
/// frame's. So a prompt that a key answers can also be tapped, under the same rule as the key.

#include <string>

#include "engine/core/Reflection.h"

namespace engine {

class KeyButton : public Component {
  public:
    /// The key's name ("f", "v", "space"); an unknown name logs an error when tapped.
    std::string key;

    void Tap();

    static void Describe(TypeBuilder<KeyButton>& t);
};

}  // namespace engine
