/*
 * Computes the interface's layout from the scene on demand and turns pointer and key events into
 * actions on controls. ElementAt searches a fresh Layout from the top down, and ControlOf climbs
 * from the element it hits to the control that acts. The runtime's shared state records what each
 * pointer went down on and which field has focus, so a move or release counts only after a
 * PointerDown with the same id. Typing and key handling pass through FocusedField, which checks
 * the field again on each call.
 */
#include "engine/ui/Interface.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Lookup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScreenRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/TouchControls.h"

namespace engine {

namespace {

using ui::Find;
using ui::HasEnabled;

bool IsControl(const SceneObject& object) {
    return HasEnabled<Button>(object) || HasEnabled<Slider>(object) || HasEnabled<Toggle>(object) ||
           HasEnabled<InputField>(object) || Find<ScriptedJoystick>(object) != nullptr;
}

bool IsElement(const SceneObject& object) {
    return HasEnabled<Text>(object) || HasEnabled<Image>(object) || HasEnabled<RawImage>(object) ||
           IsControl(object) || Find<ScreenRect>(object) != nullptr;
}

/// The part that two rectangles share (of no size when they do not meet).
PixelRect Intersection(const PixelRect& a, const PixelRect& b) {
    const Vector2 min = glm::max(a.min, b.min);
    const Vector2 max = glm::min(a.min + a.size, b.min + b.size);
    // Spans of 0..10 and 20..30 give min 20 and max 10; the clamp turns the size of -10 into 0.
    return PixelRect{min, glm::max(max - min, Vector2(0.0f))};
}

/// The nearest enabled canvas on the object or its ancestors.
Canvas* CanvasOf(const SceneObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        for (Canvas* canvas : ui::FindAll<Canvas>(t->gameObject())) {
            if (canvas->enabled()) return canvas;
        }
    }
    return nullptr;
}

// Carries the canvas's order beside the element until Layout has sorted, since InterfaceElement
// has no such field.
struct Placed {
    InterfaceElement element;
    int sortingOrder = 0;
};

InterfaceState& State() {
    return Runtime::Require().ClassState<InterfaceState>();
}

/// The control a press on `object` goes to: the nearest one on it or its ancestors.
SceneObject* ControlOf(SceneObject* object) {
    for (Transform* t = object ? &object->transform() : nullptr; t; t = t->parent()) {
        if (IsControl(t->gameObject())) return &t->gameObject();
    }
    return nullptr;
}

// Runs a whole Layout to find one rectangle, so the answer fits the scene as it is now. It is
// empty for an object that is not laid out, such as an inactive one.
std::optional<PixelRect> RectOf(const SceneObject& object) {
    for (const InterfaceElement& e : Interface::Layout()) {
        if (e.object == &object) return e.rect;
    }
    return std::nullopt;
}

/// A control that follows a drag.
bool IsDraggable(const SceneObject& control) {
    return HasEnabled<Slider>(control) || Find<ScriptedJoystick>(control) != nullptr;
}

/// Gives `field` the keyboard: keys held until now let go, so that the game does not go on
/// walking (say) while the player types.
void Focus(SceneObject& field) {
    // Clicking the field that already has focus must not release the keyboard a second time.
    if (State().focused.Get() == &field) return;
    State().focused = &field;
    Runtime::Require().input().ReleaseKeyboard();
}

/// Moves a slider or an on-screen stick on `control` to the pointer at `point`.
void Follow(SceneObject& control, const Vector2& point, bool held) {
    auto rect = RectOf(control);
    if (!rect) return;
    if (auto* slider = Find<Slider>(control); slider && slider->enabled()) {
        // With a rect spanning x 100..300 and values 0..10, a pointer at 150 gives t = 0.25 and
        // asks for 2.5. Past either end t is clamped, and a rect without width gives the minimum.
        float t = rect->size.x > 0.0f ? (point.x - rect->min.x) / rect->size.x : 0.0f;
        t = Clamp01(t);
        slider->SetValueByPlayer(slider->minValue() +
                                 t * (slider->maxValue() - slider->minValue()));
    }
    if (auto* stick = Find<ScriptedJoystick>(control)) {
        // The offset is measured in half sizes: on a 100 x 100 stick, 25 pixels right of the
        // centre is (0.5, 0). A corner, (1, 1), is longer than 1 and becomes about (0.71, 0.71).
        Vector2 half = rect->size * 0.5f;
        Vector2 offset = point - rect->center();
        Vector2 value(half.x > 0.0f ? offset.x / half.x : 0.0f,
                      half.y > 0.0f ? offset.y / half.y : 0.0f);
        if (glm::length(value) > 1.0f) value = glm::normalize(value);
        stick->SetScriptedInput(held ? value : Vector2(0.0f, 0.0f), held);
    }
}

}  // namespace

std::vector<InterfaceElement> Interface::Layout() {
    Runtime& runtime = Runtime::Require();
    const Vector2 window(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    std::vector<Placed> placed;
    // Rects of the elements laid out so far, for children without a rect of their own.
    std::unordered_map<const SceneObject*, PixelRect> rects;
    // Parents must come before their children here: the lookups in `rects` below find only
    // ancestors that were already laid out.
    for (SceneObject* object : runtime.AllObjects()) {
        if (!object->activeInHierarchy() || !IsElement(*object)) continue;
        Canvas* canvas = CanvasOf(*object);
        Placed p;
        p.sortingOrder = canvas ? canvas->sortingOrder : 0;
        InterfaceElement& e = p.element;
        e.object = object;
        e.alpha = CanvasGroup::EffectiveAlpha(*object);
        if (canvas && canvas->referenceResolution.x > 0.0f &&
            canvas->referenceResolution.y > 0.0f) {
            // The tighter axis sets the scale: an 800 x 600 reference in a 1600 x 900 window gives
            // ratios 2 and 1.5, so sizes grow by 1.5. Positions use both ratios, which puts a
            // centre of (400, 300) at (800, 450).
            Vector2 ratio = window / canvas->referenceResolution;
            e.scale = std::min(ratio.x, ratio.y);
        }
        if (auto* rect = Find<ScreenRect>(*object)) {
            Vector2 centre = rect->screenPosition;
            if (canvas && canvas->referenceResolution.x > 0.0f &&
                canvas->referenceResolution.y > 0.0f)
                centre *= window / canvas->referenceResolution;
            e.rect.size = rect->size * e.scale;
            e.rect.min = centre - e.rect.size * 0.5f;
            e.rotation = rect->rotation;
        } else {
            const PixelRect* parentRect = nullptr;
            // Ancestors that are not elements have no entry and are passed over, so a plain
            // container between a button and its label does no harm.
            for (Transform* t = object->transform().parent(); t && !parentRect; t = t->parent()) {
                auto found = rects.find(&t->gameObject());
                if (found != rects.end()) parentRect = &found->second;
            }
            if (parentRect) {
                e.rect = *parentRect;
            } else if (canvas) {
                e.rect = PixelRect{{0.0f, 0.0f}, window};
            } else {
                // A label in the world, over its object's point on the screen.
                Camera* camera = Camera::main();
                // Skipping an element here also leaves it out of `rects`, so its children cannot
                // take a rectangle from it.
                if (!camera || !HasEnabled<Text>(*object)) continue;
                Vector3 at = camera->WorldToScreenPoint(object->transform().position());
                if (at.z <= 0.0f) continue;
                e.inWorld = true;
                e.rect = PixelRect{{at.x, at.y}, {0.0f, 0.0f}};
            }
        }
        e.catchesTouches = !e.inWorld && CanvasGroup::ReceivesTouches(*object) &&
                           (HasEnabled<Image>(*object) || IsControl(*object));
        for (Transform* t = &object->transform(); t && !e.touchControl; t = t->parent())
            e.touchControl = Find<TouchControls>(t->gameObject()) != nullptr;
        // Starts at the parent because a mask clips what lies beneath it, not its own element.
        // Nested masks narrow the clip: 0..100 within 50..150 leaves 50..100.
        for (Transform* t = object->transform().parent(); t; t = t->parent()) {
            auto mask = rects.find(&t->gameObject());
            if (mask == rects.end() || !HasEnabled<RectMask2D>(t->gameObject())) continue;
            e.clip = e.clip ? Intersection(*e.clip, mask->second) : mask->second;
        }
        rects[object] = e.rect;
        placed.push_back(p);
    }
    // The sort must be stable: elements of equal order keep their hierarchy order, which decides
    // what draws on top. Elements without a canvas sort as order 0.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.sortingOrder < b.sortingOrder;
    });
    std::vector<InterfaceElement> out;
    out.reserve(placed.size());
    for (const Placed& p : placed)
        out.push_back(p.element);
    return out;
}

SceneObject* Interface::ElementAt(const Vector2& point) {
    std::vector<InterfaceElement> elements = Layout();
    // Layout is back to front, so the reverse walk meets the topmost element first. A point
    // outside an element's clip falls through to whatever lies beneath.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (it->catchesTouches && it->rect.Contains(point) &&
            (!it->clip || it->clip->Contains(point)))
            return it->object;
    }
    return nullptr;
}

SceneObject* Interface::Click(const Vector2& point) {
    PointerDown(point);
    SceneObject* control = nullptr;
    // Read between the two calls, because PointerUp erases the entry.
    if (auto it = State().pressed.find(kMousePointerId); it != State().pressed.end())
        control = it->second.Get();
    PointerUp(point);
    return control;
}

void Interface::PointerDown(const Vector2& point, int pointer) {
    InterfaceState& state = State();
    // Down again without coming up (a lost release): let go of what it held first.
    if (state.pressed.contains(pointer)) PointerCancel(point, pointer);
    SceneObject* control = ControlOf(ElementAt(point));
    // A stick or slider follows the pointer that holds it, not a second one.
    if (control && IsDraggable(*control)) {
        for (const auto& [other, held] : state.pressed) {
            if (held.Get() == control) control = nullptr;
        }
    }
    // Stored even when null: the pointer then counts as down but holds nothing, so its moves and
    // its release do nothing.
    state.pressed[pointer] = control;
    // A press anywhere else ends typing into the focused field.
    if (SceneObject* focused = state.focused.Get(); focused && focused != control) Submit();
    if (control) Follow(*control, point, true);
}

void Interface::PointerMove(const Vector2& point, int pointer) {
    InterfaceState& state = State();
    auto it = state.pressed.find(pointer);
    // A pointer that is not down, such as a hovering mouse, has no entry and moves nothing.
    if (it == state.pressed.end()) return;
    if (SceneObject* control = it->second.Get()) Follow(*control, point, true);
}

void Interface::PointerUp(const Vector2& point, int pointer) {
    InterfaceState& state = State();
    auto it = state.pressed.find(pointer);
    if (it == state.pressed.end()) return;
    SceneObject* control = it->second.Get();
    // Erased before any listener runs, so one that calls back into the interface finds this
    // pointer already up.
    state.pressed.erase(it);
    if (!control) return;
    // Comes before the click test, so the stick is let go wherever the pointer comes up.
    if (Find<ScriptedJoystick>(*control)) Follow(*control, point, false);
    // A click: the pointer comes up over the control it went down on.
    if (ControlOf(ElementAt(point)) != control) return;
    // On an object with several enabled controls only the first kind acts: button, then toggle,
    // then field.
    if (auto* button = Find<Button>(*control); button && button->enabled()) {
        button->Click();
    } else if (auto* toggle = Find<Toggle>(*control); toggle && toggle->enabled()) {
        toggle->SetIsOnByPlayer(!toggle->isOn());
    } else if (auto* field = Find<InputField>(*control); field && field->enabled()) {
        if (field->AcceptsInput()) Focus(*control);
    }
}

void Interface::PointerCancel(const Vector2& point, int pointer) {
    InterfaceState& state = State();
    auto it = state.pressed.find(pointer);
    if (it == state.pressed.end()) return;
    SceneObject* control = it->second.Get();
    state.pressed.erase(it);
    // Only a stick needs resetting; a slider keeps the value it was last dragged to.
    if (control && Find<ScriptedJoystick>(*control)) Follow(*control, point, false);
}

InputField* Interface::FocusedField() {
    SceneObject* focused = State().focused.Get();
    // Focus is hidden here, not cleared: a field that accepts input again before Submit gets the
    // typing back.
    if (!focused || !focused->activeInHierarchy()) return nullptr;
    InputField* field = Find<InputField>(*focused);
    return field && field->AcceptsInput() ? field : nullptr;
}

SceneObject* Interface::CoveringElement(const SceneObject& control) {
    auto rect = RectOf(control);
    if (!rect) return nullptr;
    SceneObject* top = ElementAt(rect->center());
    // An element whose nearest control is `control` itself, such as an image on one of its
    // children, does not cover it.
    if (!top || ControlOf(top) == &control) return nullptr;
    return top;
}

void Interface::Type(const std::string& utf8) {
    InputField* field = FocusedField();
    if (!field || utf8.empty()) return;
    // SetText would also run the end-of-edit listeners, which must wait for Submit, so the change
    // is announced separately.
    field->SetTextWithoutNotify(field->text() + utf8);
    field->onValueChanged.Invoke(field->text());
}

void Interface::Backspace() {
    InputField* field = FocusedField();
    if (!field || field->text().empty()) return;
    std::string text = field->text();
    // Drop one character, not one byte of UTF-8.
    size_t cut = text.size() - 1;
    // Continuation bytes look like 10xxxxxx. For "aé", three bytes long, the cut steps from 2 back
    // to 1, the lead byte, and "a" remains.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.erase(cut);
    field->SetTextWithoutNotify(text);
    field->onValueChanged.Invoke(field->text());
}

void Interface::Submit() {
    // Fetched before the focus is cleared, since FocusedField reads it. Listeners then run with no
    // field focused, and a field that stopped accepting input loses focus without an end-of-edit
    // call.
    InputField* field = FocusedField();
    State().focused = nullptr;
    if (field) field->onEndEdit.Invoke(field->text());
}

bool Interface::TakeKey(KeyCode key) {
    InputField* field = FocusedField();
    if (!field) return false;
    if (key == KeyCode::Escape) {
        // Leaving keeps what was typed: the edit ends as with return.
        Submit();
    } else if (key == KeyCode::Tab) {
        SceneObject* from = &field->gameObject();
        std::vector<SceneObject*> fields;
        // Gathered before Submit, whose listeners may change the layout. The current field is
        // listed even if it catches no touches, so that its place in the order is known.
        for (const InterfaceElement& e : Layout()) {
            auto* other = Find<InputField>(*e.object);
            if (e.object == from ||
                (e.catchesTouches && other && other->enabled() && other->AcceptsInput()))
                fields.push_back(e.object);
        }
        Submit();
        auto at = std::find(fields.begin(), fields.end(), from);
        if (at != fields.end() && fields.size() > 1) {
            // The last field wraps round to the first: from C in A, B, C the focus goes to A.
            SceneObject* next = std::next(at) == fields.end() ? fields.front() : *std::next(at);
            // The end-of-edit listeners may have switched the next field off.
            auto* nextField = Find<InputField>(*next);
            if (next->activeInHierarchy() && nextField && nextField->AcceptsInput()) Focus(*next);
        }
    }
    // Other keys are taken too, with no effect here; text arrives through Type.
    return true;
}

}  // namespace engine
