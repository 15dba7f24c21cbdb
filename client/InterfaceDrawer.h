#pragma once
/// Draws every canvas of the running runtime with Dear ImGui's draw lists, from the runtime's
/// interface layout (engine/ui/Interface.h): labels laid out by engine/ui/TextLayout.h (wrapped,
/// truncated, aligned, best fit) with their rich-text colour, size, bold and italic in DejaVu's
/// four faces; images with colour, sprite and their drawn area (the fills of Image::DrawnArea);
/// sliders, switches, text fields (caret, password masking, the end kept in sight) and buttons,
/// each faded by its canvas groups. On-screen touch controls are left out while touch is not the
/// input in use (engine/ui/TouchControls.h).
///
/// Missing: sliced and tiled sprites, outlines and shadows on labels, glyphs outside Latin-1 and
/// general punctuation.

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
    /// Regular, bold, italic, bold italic.
    ImFont* faces_[4] = {nullptr, nullptr, nullptr, nullptr};
};

}  // namespace client
