#pragma once
/// Draws every canvas of the running runtime with Dear ImGui's draw lists, from the runtime's
/// interface layout (engine/ui/Interface.h): labels with their rich-text colour, bold and size
/// tags, images with colour, sprite and fill amount, sliders, switches, text fields (caret and
/// password masking) and buttons, each faded by its canvas groups.
///
/// Missing: italic runs draw upright, no word wrapping (lines break only at line feeds), and
/// images fill from the left only (no radial fills).

#include <filesystem>

struct ImFont;

namespace client {

class Textures;

class InterfaceDrawer {
  public:
    /// Loads the interface fonts; needs an ImGui context. Throws std::runtime_error when no font
    /// can be read.
    explicit InterfaceDrawer(Textures& textures);

    /// Adds the interface to this ImGui frame's background draw list, for a window `height`
    /// pixels high (the layout counts from the bottom, ImGui from the top).
    void Draw(float height, double unscaledTime);

  private:
    Textures& textures_;
    ImFont* regular_ = nullptr;
    ImFont* bold_ = nullptr;
};

}  // namespace client
