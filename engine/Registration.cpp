/*
 * Makes the runtime's own component types and their enumerations known to the global TypeRegistry,
 * the registry that reference reading searches when scene data names a component type. One
 * function does it in a fixed sequence: enumerations come ahead of the component they belong to,
 * nested ones under a dotted name with the enclosing types in front, and each enumerator is paired
 * with an explicit number.
 */
#include "engine/Registration.h"

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/media/Animator.h"
#include "engine/media/AudioListener.h"
#include "engine/media/AudioSource.h"
#include "engine/media/LineRenderer.h"
#include "engine/media/MeshFilter.h"
#include "engine/media/MeshRenderer.h"
#include "engine/media/SkinnedMeshRenderer.h"
#include "engine/media/TimedEvents.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PlaneCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/Wheel.h"
#include "engine/render/Camera.h"
#include "engine/render/LODGroup.h"
#include "engine/render/Light.h"
#include "engine/render/PostProcessing.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/KeyButton.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScreenRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/TouchControls.h"

namespace engine {

// A component type that is never registered cannot be named in a reference: ReadComponentRef looks
// the name up with Find and fails with "unknown type" when nothing comes back. A new engine
// component therefore needs its own Register call, placed after its enumerations to match the
// rest.
void RegisterEngineTypes() {
    TypeRegistry& registry = TypeRegistry::Global();
    registry.Register<Transform>();
    // The numbers run row by row, three to a row: value = row * 3 + column, with Upper, Middle,
    // Lower as rows 0 to 2 and Left, Center, Right as columns 0 to 2. MiddleRight is 1 * 3 + 2 =
    // 5.
    registry.RegisterEnum<Text::Anchor>("Text.Anchor", {{"UpperLeft", 0},
                                                        {"UpperCenter", 1},
                                                        {"UpperRight", 2},
                                                        {"MiddleLeft", 3},
                                                        {"MiddleCenter", 4},
                                                        {"MiddleRight", 5},
                                                        {"LowerLeft", 6},
                                                        {"LowerCenter", 7},
                                                        {"LowerRight", 8}});
    // The values combine as bits: Bold 1 and Italic 2 together give BoldAndItalic 3.
    registry.RegisterEnum<Text::FontStyle>(
        "Text.FontStyle", {{"Normal", 0}, {"Bold", 1}, {"Italic", 2}, {"BoldAndItalic", 3}});
    registry.RegisterEnum<Text::HorizontalWrapMode>("Text.HorizontalWrapMode",
                                                    {{"Wrap", 0}, {"Overflow", 1}});
    registry.RegisterEnum<Text::VerticalWrapMode>("Text.VerticalWrapMode",
                                                  {{"Truncate", 0}, {"Overflow", 1}});
    registry.Register<Text>();
    // The numbers are not list positions: Filled is the second entry but stands for 3. Using its
    // index instead would give 1, a value no entry here has.
    registry.RegisterEnum<Image::Type>("Image.Type", {{"Simple", 0}, {"Filled", 3}});
    registry.RegisterEnum<Image::FillMethod>(
        "Image.FillMethod",
        {{"Horizontal", 0}, {"Vertical", 1}, {"Radial90", 2}, {"Radial180", 3}, {"Radial360", 4}});
    registry.Register<Image>();
    registry.Register<RawImage>();
    registry.Register<RectMask2D>();
    registry.Register<CanvasGroup>();
    registry.Register<Slider>();
    registry.Register<Toggle>();
    registry.RegisterEnum<InputField::ContentType>(
        "InputField.ContentType", {{"Standard", 0}, {"EmailAddress", 1}, {"Password", 2}});
    registry.Register<InputField>();
    registry.Register<Button>();
    registry.Register<KeyButton>();
    registry.Register<ScreenRect>();
    registry.Register<Canvas>();
    registry.Register<TouchControls>();
    registry.Register<AudioSource>();
    registry.Register<AudioListener>();
    registry.RegisterEnum<Animator::ParameterType>("Animator.ParameterType",
                                                   {{"Bool", 0}, {"Trigger", 1}, {"Float", 2}});
    registry.RegisterEnum<Animator::CullingMode>(
        "Animator.CullingMode", {{"AlwaysAnimate", 0}, {"CullUpdateTransforms", 1}});
    registry.RegisterEnum<Animator::Transition::Mode>("Animator.Transition.Mode",
                                                      {{"Equals", 0}, {"Greater", 1}, {"Less", 2}});
    registry.Register<Animator>();
    registry.Register<MeshFilter>();
    registry.Register<TimedEvents>();
    // No entry has the value 2: ShadowsOnly is 3, so take the value from the pair, not from its
    // place in the list.
    registry.RegisterEnum<MeshRenderer::ShadowCastingMode>(
        "MeshRenderer.ShadowCastingMode", {{"Off", 0}, {"On", 1}, {"ShadowsOnly", 3}});
    registry.Register<MeshRenderer>();
    registry.Register<SkinnedMeshRenderer>();
    registry.Register<LineRenderer>();
    registry.Register<LODGroup>();
    registry.Register<Camera>();
    // Image has a nested Type as well; the owner's name in front keeps the two apart.
    registry.RegisterEnum<Light::Type>("Light.Type", {{"Directional", 0}, {"Point", 1}});
    registry.RegisterEnum<Light::Shadows>("Light.Shadows", {{"None", 0}, {"Hard", 1}, {"Soft", 2}});
    registry.Register<Light>();
    registry.Register<PostProcessing>();
    // Only concrete colliders are registered here, not their base Collider, so ReadComponentRef
    // has to take the base's C++ type name for its messages.
    registry.Register<BoxCollider>();
    registry.Register<SphereCollider>();
    registry.Register<CapsuleCollider>();
    registry.Register<PlaneCollider>();
    registry.Register<MeshCollider>();
    // Declared at namespace scope, so its name carries no owner prefix.
    registry.RegisterEnum<CollisionDetectionMode>("CollisionDetectionMode",
                                                  {{"Discrete", 0}, {"Continuous", 1}});
    registry.Register<RigidBody>();
    registry.Register<Wheel>();
    registry.Register<CharacterController>();
}

}  // namespace engine
