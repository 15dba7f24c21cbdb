/*
 * Colours a row of option images so that the one matching the choice in force stands out.
 * LateUpdate asks Selected for an index and compares it with each image's position; Selected works
 * it out afresh from the current quality level or the run's character choice.
 */
#include "frontend/MenuSelection.h"

#include "characters/CharacterChoice.h"
#include "engine/quality/Quality.h"
#include "engine/ui/Image.h"
#include "frontend/SettingManagerTemporary.h"

int MenuSelection::Selected() const {
    switch (choice) {
        case Choice::Graphics: {
            using Setting = SettingManagerTemporary::Setting;
            const int level = engine::QualitySettings::GetQualityLevel();
            // Looks up the setting from the level, since the two are numbered differently: level 0
            // belongs to MID, so the result is 1.
            for (Setting s : {Setting::LOW, Setting::MID, Setting::HIGH}) {
                if (SettingManagerTemporary::QualityLevelOf(s) == level) return static_cast<int>(s);
            }
            return -1;
        }
        case Choice::Character: {
            using Tarvex::GameManager::CharacterIdentifier;
            const auto& run = Tarvex::GameManager::RunCharacterChoice::Current();
            const CharacterIdentifier chosen = run.For(CharacterIdentifier::none);
            // The value none has no button, so identifiers shift down by one: 1 becomes index 0.
            return chosen == CharacterIdentifier::none ? -1 : static_cast<int>(chosen) - 1;
        }
    }
    return -1;
}

void MenuSelection::LateUpdate() {
    const int selected = Selected();
    for (size_t i = 0; i < options.size(); ++i) {
        // An index of -1 equals no position, so the whole row gets normalColor.
        options[i]->color = static_cast<int>(i) == selected ? selectedColor : normalColor;
    }
}

void MenuSelection::Describe(engine::TypeBuilder<MenuSelection>& t) {
    t.Name("MenuSelection");
    t.Field("choice", &MenuSelection::choice);
    t.Field("options", &MenuSelection::options);
    t.Field("selectedColor", &MenuSelection::selectedColor);
    t.Field("normalColor", &MenuSelection::normalColor);
}
