#pragma once
/// Bounds on what one file or one command may ask of a run. Every bound sits far above what a real
/// scene, template, input script or settings file needs; it exists so that a broken or hostile
/// file ends in a clear error instead of a crash, a stall or an exhausted memory.

#include <cstddef>
#include <cstdint>

namespace engine::limits {

/// Nesting of arrays and objects in a scene, template or input-script file. A scene object nests
/// two levels per generation (its "children" array, then the child), so this allows a hierarchy
/// of about 60 generations in one file, where real scenes stay under 20.
inline constexpr int kMaxJsonDepth = 128;

/// Generations of objects one load builds, counting those that templates bring in. Real scenes
/// stay under 20; a tree deeper than this is a template that keeps instancing itself.
inline constexpr int kMaxObjectDepth = 100;

/// Objects one scene load or one template clone may create, templates expanded. The match scene
/// makes a few hundred; a crowd of ten thousand players spawned one template at a time is well
/// inside it. Past it, a handful of templates instancing each other grow without end.
inline constexpr std::size_t kMaxObjectsPerLoad = 100'000;

/// Bytes of a scene, template or input-script file. The largest real scene is a few hundred KiB.
inline constexpr std::size_t kMaxSceneFileBytes = 64u << 20;

/// Bytes of one asset file that scene data names (a model, a texture, a sound). The largest real
/// asset is a few MiB.
inline constexpr std::size_t kMaxAssetFileBytes = 64u << 20;

/// Bytes of the stored-settings file, which holds a few dozen short values.
inline constexpr std::size_t kMaxSettingsFileBytes = 1u << 20;

/// The shortest fixed frame time, in seconds (10,000 frames per game second). Below it a run of
/// any length would take practically forever; a frame time near zero makes no game time pass.
inline constexpr double kMinFrameSeconds = 1e-4;

/// Frames one run may play, and so the latest frame a scripted step or a recorded answer may name
/// (a replay plays to its latest). More than 19 days of play at 60 frames a second; a headless
/// run at full speed takes hours for it, and a frame past it could never be reached.
inline constexpr int64_t kMaxRunFrames = 100'000'000;

/// Circles a safe zone may be asked to build. A match uses six; each step waits 20 s, so 256
/// steps would be a match of an hour and a half.
inline constexpr int kMaxZoneSteps = 256;

}  // namespace engine::limits
