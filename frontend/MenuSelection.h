#pragma once
/// Marks the menu's current choice: of a row of option buttons, the one chosen now wears
/// `selectedColor` and the others `normalColor`. It reads the choice itself every frame, so the
/// mark is right after a click and again whenever the menu is loaded later in the run.

#include <vector>

#include "engine/Engine.h"

namespace engine {
class Image;
}

class MenuSelection : public engine::Component {
  public:
    /// Which choice the row shows.
    enum class Choice {
        /// The graphics setting in force: options LOW, MID, HIGH.
        Graphics,
        /// The character for the next match (the menu's choice, else the command line's; none
        /// marked when neither has chosen): options Maria, Zain, Varuzur, Damien.
        Character,
    };

    Choice choice = Choice::Graphics;
    /// The options' images, in the order above.
    std::vector<engine::Ref<engine::Image>> options;
    engine::Color selectedColor{1.0f, 0.7f, 0.0f, 1.0f};
    engine::Color normalColor{0.38f, 0.38f, 0.38f, 1.0f};

    /// The index in `options` of the choice in force, or -1.
    int Selected() const;

    void LateUpdate() override;

    static void Describe(engine::TypeBuilder<MenuSelection>& t);
};
