// Interface controls: slider and fill clamping, change listeners, switches, text fields, how
// canvas groups pass opacity and block presses down the hierarchy, which player changes a control
// takes, and which element a press lands on.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/ScriptedInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Interface.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "tests/engine/Recorder.h"

using namespace engine;
using testing::ElementsAre;
using testing::IsEmpty;

// Checks controls through what their listeners hear and what their getters return afterwards. Most
// tests build a small hierarchy in code on the fixture's runtime, while the last loads a scene so
// that positions and draw order matter. Listeners append to a local vector or raise a counter,
// which pins both the number and the order of notifications. Controls are changed by plain
// setters, by the setters meant for the player, and by presses, and the flags of the control and
// of the groups above it bear on the latter two. The table-driven tests reuse one set of objects,
// so each case has to set the flags it relies on.
class ControlTest : public testing_support::RuntimeTest {
  protected:
    // Puts the component on a new object created without a parent, so no canvas group above it can
    // affect the result. The reference points at a component held by the runtime's object, not at
    // a copy.
    template <class T>
    T& Add(const std::string& name = "Control") {
        return runtime->CreateObject(name).AddComponent<T>();
    }
};

TEST_F(ControlTest, SliderClampsAndTellsListenersOnlyOfRealChanges) {
    auto& slider = Add<Slider>();
    std::vector<float> told;
    // The listener keeps a reference to told, so told has to outlive the last change made to the
    // slider.
    slider.onValueChanged.AddListener([&](float v) { told.push_back(v); });

    slider.SetValue(0.5f);
    slider.SetValue(0.5f);  // no change
    slider.SetValue(7.0f);  // clamped to 1
    slider.SetValue(3.0f);  // clamps to 1 again: no change
    slider.SetValue(-2.0f);
    // Five sets give three calls. Listeners get the clamped value, not the requested one: 7 is
    // told as 1 and -2 as 0, within the default range of 0 to 1.
    EXPECT_THAT(told, ElementsAre(0.5f, 1.0f, 0.0f));
    EXPECT_EQ(slider.value(), 0.0f);

    told.clear();
    // A silent set still stores the value, so the next range change starts from 0.8 and not from
    // 0.
    slider.SetValueWithoutNotify(0.8f);
    EXPECT_EQ(slider.value(), 0.8f);
    slider.SetMaxValue(0.6f);  // the range moves under the value: one change
    slider.SetMaxValue(0.7f);  // the value stays at 0.6
    EXPECT_THAT(told, ElementsAre(0.6f));
    EXPECT_EQ(slider.value(), 0.6f);
    // Raising the minimum pushes the value up from 0.6 to 0.65 and tells listeners, just as
    // lowering the maximum pulled it down. The value then sits at the bottom of the range 0.65 to
    // 0.7, hence a normalized value of 0.
    slider.SetMinValue(0.65f);
    EXPECT_THAT(told, ElementsAre(0.6f, 0.65f));
    EXPECT_FLOAT_EQ(slider.normalizedValue(), 0.0f);
}

TEST_F(ControlTest, ImageFillStaysWithinZeroAndOne) {
    auto& image = Add<Image>();
    struct Case {
        float set, read;
    };
    // Covers a value below the range, one inside it, the upper bound itself and one above it. The
    // requested amount is printed on failure, since the cases carry no label.
    for (Case c : {Case{-0.5f, 0.0f}, Case{0.25f, 0.25f}, Case{1.0f, 1.0f}, Case{1.5f, 1.0f}}) {
        image.SetFillAmount(c.set);
        EXPECT_EQ(image.fillAmount(), c.read) << c.set;
    }
    // About 0.99992, just short of full. The amount must not be rounded up to 1, or an almost
    // complete fill would read as complete.
    image.SetFillAmount(119.99f / 120.0f);
    EXPECT_LT(image.fillAmount(), 1.0f);
}

TEST_F(ControlTest, ToggleNotifiesOnChangeAndSilentSetDoesNot) {
    auto& toggle = Add<Toggle>();
    std::vector<bool> told;
    toggle.onValueChanged.AddListener([&](bool on) { told.push_back(on); });
    // A new toggle starts on. The expected list depends on this, so the test stops here if the
    // default differs.
    ASSERT_TRUE(toggle.isOn());
    toggle.SetIsOn(true);  // already on
    toggle.SetIsOn(false);
    toggle.SetIsOnWithoutNotify(true);
    toggle.SetIsOn(true);  // already on after the silent set
    toggle.SetIsOn(false);
    // Only the two switches to off are told. Had the silent set not stored its value, the
    // SetIsOn(true) after it would have been a real change and added a true between them.
    EXPECT_THAT(told, ElementsAre(false, false));
}

TEST_F(ControlTest, InputFieldEditTellsChangeThenEndOfEdit) {
    auto& field = Add<InputField>();
    std::vector<std::string> told;
    field.onValueChanged.AddListener([&](const std::string& t) { told.push_back("changed " + t); });
    field.onEndEdit.AddListener([&](const std::string& t) { told.push_back("end " + t); });
    field.SetText("a@b.c");
    field.SetText("a@b.c");
    field.SetTextWithoutNotify("");
    EXPECT_THAT(told, ElementsAre("changed a@b.c", "end a@b.c", "end a@b.c"));
    EXPECT_EQ(field.text(), "");

    field.contentType = InputField::ContentType::Password;
    // The text has four characters but five bytes in UTF-8, because ä takes two. Four asterisks
    // show that the mask counts characters.
    field.SetTextWithoutNotify("pä55");
    EXPECT_EQ(field.DisplayText(), "****");
}

TEST_F(ControlTest, ButtonPressIsBlockedByEveryGroupAboveIt) {
    // Panel (group) / Row (group) / Button
    SceneObject& panel = runtime->CreateObject("Panel");
    SceneObject& row = runtime->CreateObject("Row", &panel.transform());
    SceneObject& holder = runtime->CreateObject("Button", &row.transform());
    auto& panelGroup = panel.AddComponent<CanvasGroup>();
    auto& rowGroup = row.AddComponent<CanvasGroup>();
    auto& button = holder.AddComponent<Button>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });

    // The flags run from the outer group inwards to the button, then the activity of the row. The
    // last field is a bool: whether the click gets through, compared below as 1 or 0.
    struct Case {
        const char* label;
        bool panelInteractable, panelBlocks, rowInteractable, rowGroupEnabled, buttonInteractable,
            buttonEnabled, rowActive, clicks;
    };
    const Case cases[] = {
        {"all open", true, true, true, true, true, true, true, true},
        {"outer group not interactable", false, true, true, true, true, true, true, false},
        {"outer group lets touches through", true, false, true, true, true, true, true, false},
        {"inner group not interactable", true, true, false, true, true, true, true, false},
        {"a disabled group does not count", true, true, false, false, true, true, true, true},
        {"button not interactable", true, true, true, true, false, true, true, false},
        {"button disabled", true, true, true, true, true, false, true, false},
        {"button's parent inactive", true, true, true, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        panelGroup.interactable = c.panelInteractable;
        panelGroup.blocksRaycasts = c.panelBlocks;
        rowGroup.interactable = c.rowInteractable;
        rowGroup.SetEnabled(c.rowGroupEnabled);
        button.interactable = c.buttonInteractable;
        button.SetEnabled(c.buttonEnabled);
        // Deactivating the row also makes the button beneath it inactive, although the button's
        // own enabled flag stays true.
        row.SetActive(c.rowActive);
        clicks = 0;
        // Click is called on the button itself, without a screen position, so a refusal here comes
        // from the state of the button and its parents and not from another element covering it.
        button.Click();
        EXPECT_EQ(clicks, c.clicks ? 1 : 0);
    }
}

TEST_F(ControlTest, GroupAlphaMultipliesDownNestedGroups) {
    SceneObject& hud = runtime->CreateObject("Hud");
    SceneObject& panel = runtime->CreateObject("Panel", &hud.transform());
    SceneObject& label = runtime->CreateObject("Label", &panel.transform());
    EXPECT_EQ(CanvasGroup::EffectiveAlpha(label), 1.0f);  // no group at all

    auto& outer = hud.AddComponent<CanvasGroup>();
    auto& inner = panel.AddComponent<CanvasGroup>();
    outer.alpha = 0.5f;
    inner.alpha = 0.4f;
    // 0.5 * 0.4 = 0.2 for the label, which has no group of its own. The next check shows that an
    // object's own group counts too, while groups below it do not.
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(label), 0.2f);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(hud), 0.5f);
    // A disabled group drops out of the product as if its alpha were 1, leaving the outer 0.5.
    inner.SetEnabled(false);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(label), 0.5f);

    // Invisible but still catching touches: the controls beneath still take presses.
    outer.alpha = 0.0f;
    auto& button = label.AddComponent<Button>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    button.Click();
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlTest, SwitchesFieldsAndSlidersTakeThePlayersChangesOnlyWhereAButtonWould) {
    // Panel (group) / Controls: each control's own flag, the group's flags, activity.
    SceneObject& panel = runtime->CreateObject("Panel");
    auto& group = panel.AddComponent<CanvasGroup>();
    auto& toggle = runtime->CreateObject("Switch", &panel.transform()).AddComponent<Toggle>();
    auto& field = runtime->CreateObject("Field", &panel.transform()).AddComponent<InputField>();
    auto& slider = runtime->CreateObject("Slider", &panel.transform()).AddComponent<Slider>();
    struct Case {
        const char* label;
        bool ownFlag, groupInteractable, groupBlocks, enabled, accepted;
    };
    const Case cases[] = {
        {"all open", true, true, true, true, true},
        {"not interactable itself", false, true, true, true, false},
        {"group not interactable", true, false, true, true, false},
        {"group lets touches through", true, true, false, true, false},
        {"disabled", true, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        group.interactable = c.groupInteractable;
        group.blocksRaycasts = c.groupBlocks;
        // The three controls share the Selectable base, so a single loop gives them the same
        // interactable and enabled state.
        for (Selectable* s : std::initializer_list<Selectable*>{&toggle, &field, &slider}) {
            s->interactable = c.ownFlag;
            s->SetEnabled(c.enabled);
        }
        // Silent resets start each case from a known state. The previous case ends with the toggle
        // switched on, which would otherwise look like an accepted change in a case that expects a
        // refusal.
        toggle.SetIsOnWithoutNotify(false);
        field.SetTextWithoutNotify("");
        slider.SetValueWithoutNotify(0.0f);
        // The player's setters return whether the change was taken. The getters are checked as
        // well, so a refusal must also leave the old value in place.
        EXPECT_EQ(toggle.SetIsOnByPlayer(true), c.accepted);
        EXPECT_EQ(field.SetTextByPlayer("typed"), c.accepted);
        EXPECT_EQ(slider.SetValueByPlayer(0.5f), c.accepted);
        EXPECT_EQ(toggle.isOn(), c.accepted);
        EXPECT_EQ(field.text(), c.accepted ? "typed" : "");
        EXPECT_EQ(slider.value(), c.accepted ? 0.5f : 0.0f);
        // Code is never refused.
        toggle.SetIsOn(true);
        EXPECT_TRUE(toggle.isOn());
    }
}

TEST_F(ControlTest, APressGoesToTheTopElementThatCatchesTouches) {
    // A button, and an overlay drawn after it over its centre.
    Load("Menu", R"({"name": "Menu", "objects": [
        {"name": "Play", "components": [
            {"type": "ScreenRect", "screenPosition": [100, 100], "size": [80, 40]},
            {"type": "Image"}, {"type": "Button"}],
         "children": [{"name": "Label", "components": [{"type": "Text", "text": "Play"}]}]},
        {"name": "Overlay", "components": [
            {"type": "ScreenRect", "screenPosition": [110, 100], "size": [40, 40]},
            {"type": "Image"}, {"type": "CanvasGroup"}]}]})");
    // Play spans x 60 to 140 and the overlay x 90 to 130, both y 80 to 120. Play's centre at (100,
    // 100) is thus covered, while (70, 100) reaches the button alone.
    auto& button = *Object("Play").GetComponent<Button>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    auto script = ScriptedInput::FromJson(Json::parse(R"([{"at": 0, "click": "Play"}])"), "s");
    // Applies a fresh copy of the script each time, so a press does not depend on what an earlier
    // Apply did to it.
    auto press = [&] {
        auto copy = script;
        copy.Apply(*runtime, nullptr);
    };

    // Covered at its centre: the overlay takes the press, by path and at the point alike.
    press();
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(LogHas(LogLevel::Warning, "'Play' is covered by 'Overlay'"));
    // Click returns the object whose control took the press, and null if the top element has none.
    // The press is not handed on to the button underneath.
    EXPECT_EQ(Interface::Click({100, 100}), nullptr);  // the overlay is no control
    EXPECT_EQ(clicks, 0);
    // Where the overlay does not reach, the button is on top (its label catches nothing).
    EXPECT_EQ(Interface::Click({70, 100}), &Object("Play"));
    EXPECT_EQ(clicks, 1);

    // An overlay that lets touches through, or an inactive one, covers nothing.
    Object("Overlay").GetComponent<CanvasGroup>()->blocksRaycasts = false;
    press();
    EXPECT_EQ(clicks, 2);
    // Blocking is switched back on first, so that inactivity alone has to explain why the next
    // press gets through.
    Object("Overlay").GetComponent<CanvasGroup>()->blocksRaycasts = true;
    Object("Overlay").SetActive(false);
    press();
    EXPECT_EQ(clicks, 3);
    // A refused press says why.
    button.interactable = false;
    // The overlay is still inactive here, so the button's own flag is what refuses the press, and
    // the warning differs from the one for a covered button.
    press();
    EXPECT_EQ(clicks, 3);
    EXPECT_TRUE(LogHas(LogLevel::Warning, "'Play' takes no input now"));
}
