#pragma once
/// A group setting over a part of the interface: its opacity, whether its controls respond, and
/// whether it catches touches. Groups nest: the settings of every group on an object and its
/// ancestors combine.

#include "engine/core/Reflection.h"

namespace engine {

class CanvasGroup : public Component {
  public:
    /// Opacity, multiplied into the opacity of every group beneath.
    float alpha = 1.0f;
    /// Whether the controls beneath respond to the player.
    bool interactable = true;
    /// Whether the controls beneath catch touches; when not, touches pass through them.
    bool blocksRaycasts = true;

    /// The opacity that an element on `object` is drawn with: the product of the alphas of the
    /// enabled groups on it and on its ancestors (1 without any).
    static float EffectiveAlpha(const SceneObject& object);
    /// Whether every enabled group on `object` and its ancestors is interactable.
    static bool AllowsInteraction(const SceneObject& object);
    /// Whether every enabled group on `object` and its ancestors blocks raycasts, so that a
    /// touch reaches the element.
    static bool ReceivesTouches(const SceneObject& object);

    static void Describe(TypeBuilder<CanvasGroup>& t);
};

}  // namespace engine
