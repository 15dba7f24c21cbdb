#pragma once
/// The screen interface as a window sees it: where each element lies in window pixels, in the
/// order they are drawn, and what a press of the pointer at a window point reaches. The window
/// draws from `Layout` and sends presses, drags and typing here; headless runs use the same calls,
/// so a click in the window and a scripted press at a point take one path.
///
/// Layout rules (see Canvas for the scaling):
/// - An element is an active object with an enabled Text, Image, RawImage, Button, Slider, Toggle
///   or InputField, or a ScreenRect.
/// - An element with a ScreenRect lies there; one without lies over its nearest element ancestor
///   (a label on a button fills the button), or over the whole screen under a canvas.
/// - An element under an enabled RectMask2D is clipped to that ancestor's rectangle (`clip`): drawn
///   only inside it, and pressed only there.
/// - A Text neither under a canvas nor with a ScreenRect is a label in the world: it is drawn
///   centred on the main camera's screen point of its object, and only while in front of it.
/// - A press reaches the topmost element under the point that catches touches (Images and the
///   controls do, labels do not; a canvas group that does not block raycasts lets touches through
///   to what lies beneath) and goes to the nearest control on it or its ancestors.
/// - The mouse and each finger are pointers of their own: one finger drags an on-screen stick
///   while another presses a button. A stick or slider follows the one pointer that holds it; a
///   second pointer that goes down on it while it is held does not take it over.
/// - The focused text field has the keyboard: its key presses are the field's (TakeKey).

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/input/InputState.h"

namespace engine {

class InputField;

/// A rectangle in window pixels from the bottom-left corner.
struct PixelRect {
    Vector2 min{0.0f, 0.0f};
    Vector2 size{0.0f, 0.0f};
    bool Contains(const Vector2& point) const {
        return point.x >= min.x && point.y >= min.y && point.x <= min.x + size.x &&
               point.y <= min.y + size.y;
    }
    Vector2 center() const { return min + size * 0.5f; }
};

/// One element as it is drawn.
struct InterfaceElement {
    SceneObject* object = nullptr;
    PixelRect rect;
    /// Multiplies sizes given in the canvas's pixels (fonts).
    float scale = 1.0f;
    /// Degrees its image turns anticlockwise about the rect's centre (its ScreenRect's rotation).
    float rotation = 0.0f;
    /// The canvas groups' combined opacity.
    float alpha = 1.0f;
    /// A label placed from the world: `rect` is its anchor point (zero size).
    bool inWorld = false;
    /// Whether a press can land on it.
    bool catchesTouches = false;
    /// One of the on-screen touch controls (a TouchControls on its object or above): drawn only
    /// while Input::touchControlsShown().
    bool touchControl = false;
    /// The rectangle that its RectMask2D ancestors leave it (none: not clipped).
    std::optional<PixelRect> clip;
};

/// The interface state of one run: the focused text field and the pointers' drags.
struct InterfaceState {
    Ref<SceneObject> focused;
    /// Each pointer that is down (the mouse, a finger), and the control it went down on (none
    /// when it went down on no control).
    std::map<int, Ref<SceneObject>> pressed;
};

class Interface {
  public:
    /// Every element of the running runtime, back to front, for a window of the screen's size.
    static std::vector<InterfaceElement> Layout();
    /// The topmost element under `point` that catches touches, or nullptr.
    static SceneObject* ElementAt(const Vector2& point);

    /// A press and release at `point`: a button runs its listeners, a switch flips, a text field
    /// takes the keyboard's typing, a slider jumps to the point. Returns the object that took it.
    static SceneObject* Click(const Vector2& point);
    /// A pointer (the mouse, or a finger by its id) goes down, moves while down, and comes up
    /// (sliders and on-screen sticks follow a drag; a press that comes up over the control it
    /// went down on is a click). A canceled pointer lets go of what it held without a click.
    static void PointerDown(const Vector2& point, int pointer = kMousePointerId);
    static void PointerMove(const Vector2& point, int pointer = kMousePointerId);
    static void PointerUp(const Vector2& point, int pointer = kMousePointerId);
    static void PointerCancel(const Vector2& point, int pointer);

    /// The element that a press at the centre of `control` would land on instead of it (one
    /// drawn over it that catches touches), or nullptr when nothing covers it or it is not laid
    /// out. Scripted presses by path use it.
    static SceneObject* CoveringElement(const SceneObject& control);

    /// The text field that typing goes to, or nullptr (also when it stopped accepting input).
    static InputField* FocusedField();
    /// Typing into the focused field: text is appended, a backspace drops the last character,
    /// return ends the edit (and the focus).
    static void Type(const std::string& utf8);
    static void Backspace();
    static void Submit();
    /// A keyboard key went down. While a field is focused the keyboard is the field's: every
    /// key press is taken (true), escape ends the edit and leaves the field, tab ends it and
    /// moves on to the next field that accepts input (in the order they are drawn). Without a
    /// focused field nothing is taken.
    static bool TakeKey(KeyCode key);
};

}  // namespace engine
