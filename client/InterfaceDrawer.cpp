/*
 * Paints the game's interface into ImGui's background draw list, so a current ImGui context must
 * exist before the constructor runs and a frame must be open when drawing. Construction loads the
 * four font faces that drawing later uses both to measure and to paint text, which keeps the
 * layout's positions true to the glyphs. Each draw walks the laid-out elements in order, so a
 * later element covers an earlier one, and picks what to paint from the enabled components on the
 * element's object. Layout rectangles have y going up from the window's bottom, while ImGui's goes
 * down from the top, so positions are flipped on the way.
 */
#include "client/InterfaceDrawer.h"

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <imgui.h>

#include "client/Textures.h"
#include "engine/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Interface.h"
#include "engine/ui/Lookup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/Toggle.h"

namespace client {

namespace {

/// DejaVu Sans from Debian's fonts-dejavu-core and fonts-dejavu-extra, rasterised at this size
/// and scaled when drawn.
constexpr float kAtlasSize = 40.0f;
// File names are appended directly, so the trailing slash has to stay.
const char* const kFontDirectory = "/usr/share/fonts/truetype/dejavu/";
/// By face: regular, bold, italic, bold italic (fonts-dejavu-extra has the oblique ones).
const char* const kFontFiles[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                                  "DejaVuSans-BoldOblique.ttf"};

// The element's alpha multiplies the colour's own: a panel at 0.9 in an element at 0.5 is drawn at
// 0.45. ImGui clamps each channel to 0..1 in the conversion.
ImU32 ToImColor(const engine::Color& c, float alpha) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a * alpha));
}

// Red is the top byte and alpha the lowest: 0xFF800040 gives red 1, green about 0.5, blue 0 and
// alpha about 0.25.
engine::Color FromRgba(uint32_t rgba) {
    return engine::Color(static_cast<float>((rgba >> 24) & 0xFF) / 255.0f,
                         static_cast<float>((rgba >> 16) & 0xFF) / 255.0f,
                         static_cast<float>((rgba >> 8) & 0xFF) / 255.0f,
                         static_cast<float>(rgba & 0xFF) / 255.0f);
}

/// The layout's measurements from the interface fonts.
class FontMeasure : public engine::TextMeasure {
  public:
    // Holds a reference to the caller's array, not a copy, so the array must outlive this object.
    explicit FontMeasure(ImFont* const (&faces)[4]) : faces_(faces) {}
    // The index follows the order of kFontFiles: bold adds 1 and italic adds 2, so bold italic is
    // 3.
    ImFont* Face(bool bold, bool italic) const { return faces_[(bold ? 1 : 0) + (italic ? 2 : 0)]; }
    float Width(std::string_view text, bool bold, bool italic, float size) const override {
        // Measured with no width limit and no wrapping. The end pointer is passed because a
        // string_view need not end in a null character.
        return Face(bold, italic)
            ->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size())
            .x;
    }
    // The regular face stands for all four, scaled from its loaded size: at 20 pixels, a face
    // loaded at 40 gives half its stored ascent.
    float Ascent(float size) const override {
        const ImFont* font = faces_[0];
        return size * font->Ascent / font->FontSize;
    }

  private:
    ImFont* const (&faces_)[4];
};

/// Draws a fan of triangles (first point, point i, point i + 1) given in the rectangle's own
/// coordinates (0..1 across and up), with the texture's matching part (the same coordinates, or
/// those `uvOf` gives) or in plain colour.
void DrawFan(ImDrawList* list, const std::vector<engine::Vector2>& fan, ImVec2 topLeft,
             ImVec2 bottomRight, ImTextureID texture, ImU32 color,
             const std::function<engine::Vector2(const engine::Vector2&)>& uvOf = nullptr,
             float rotation = 0.0f) {
    // Nothing to see (a faded-out overlay) costs no pixels.
    if (fan.size() < 3 || (color & IM_COL32_A_MASK) == 0) return;
    // Pushed before anything is reserved, because a texture change can start a new draw command
    // and the indices must be counted in the one that uses this texture.
    if (texture) list->PushTextureID(texture);
    // Without a texture the list's current one, ImGui's font atlas, stays bound; its white pixel
    // leaves the vertex colour unchanged.
    const ImVec2 white = ImGui::GetFontTexUvWhitePixel();
    const int triangles = static_cast<int>(fan.size()) - 2;
    // The loops below must write exactly what is reserved here. A rectangle's 4 points make 2
    // triangles: 4 vertices and 6 indices.
    list->PrimReserve(triangles * 3, static_cast<int>(fan.size()));
    // Read after reserving: a full 16-bit index range starts anew there.
    const auto first = static_cast<ImDrawIdx>(list->_VtxCurrentIdx);
    // Turned anticlockwise on the screen, which is clockwise in ImGui's y-down pixels.
    const float turn = -glm::radians(rotation);
    const float cosine = std::cos(turn), sine = std::sin(turn);
    const ImVec2 centre((topLeft.x + bottomRight.x) * 0.5f, (topLeft.y + bottomRight.y) * 0.5f);
    for (const engine::Vector2& p : fan) {
        // A y of 0 lands on the bottom edge and 1 on the top edge.
        ImVec2 at(topLeft.x + (bottomRight.x - topLeft.x) * p.x,
                  bottomRight.y - (bottomRight.y - topLeft.y) * p.y);
        // Turned about the rectangle's centre in pixels, not in 0..1 coordinates, so a shape that
        // is not square keeps its proportions. At 90 degrees, a point 10 pixels right of the
        // centre moves to 10 pixels above it.
        if (rotation != 0.0f) {
            const float dx = at.x - centre.x, dy = at.y - centre.y;
            at = ImVec2(centre.x + dx * cosine - dy * sine, centre.y + dx * sine + dy * cosine);
        }
        // Taken from the point before its rotation, so the picture turns together with its shape.
        const engine::Vector2 uv = uvOf ? uvOf(p) : p;
        list->PrimWriteVtx(at, texture ? ImVec2(uv.x, uv.y) : white, color);
    }
    // Four points give the triangles 0, 1, 2 and 0, 2, 3, counted from the first vertex. This
    // fills the shape correctly only if every point can be seen from the first.
    for (int i = 0; i < triangles; ++i) {
        list->PrimWriteIdx(first);
        list->PrimWriteIdx(static_cast<ImDrawIdx>(first + i + 1));
        list->PrimWriteIdx(static_cast<ImDrawIdx>(first + i + 2));
    }
    if (texture) list->PopTextureID();
}

}  // namespace

InterfaceDrawer::InterfaceDrawer(Textures& textures) : textures_(textures) {
    ImGuiIO& io = ImGui::GetIO();
    ImFontConfig config;
    config.OversampleH = 2;
    // Latin, Latin-1 and the general punctuation block (dashes, quotes).
    static const ImWchar ranges[] = {0x0020, 0x00FF, 0x2000, 0x206F, 0};
    for (int face = 0; face < 4; ++face) {
        const std::string path = std::string(kFontDirectory) + kFontFiles[face];
        // A file that is not there is passed over, since ImGui's loader asserts on one; the
        // fallbacks below fill its slot.
        if (std::filesystem::exists(path)) {
            faces_[face] = io.Fonts->AddFontFromFileTTF(path.c_str(), kAtlasSize, &config, ranges);
        }
    }
    // Only the regular face is required, because the others can fall back to it.
    if (!faces_[0]) {
        throw std::runtime_error(std::string("the interface font cannot be read: ") +
                                 kFontDirectory + kFontFiles[0] + " (install fonts-dejavu-core)");
    }
    // A missing face draws in its nearest: bold italic as bold, italic and bold as regular.
    if (!faces_[1]) faces_[1] = faces_[0];
    if (!faces_[2]) faces_[2] = faces_[0];
    // Must come after the bold slot is filled: with the regular face alone, bold becomes regular
    // first and bold italic then takes that.
    if (!faces_[3]) faces_[3] = faces_[1];
}

// `height` is the window's height in pixels, needed to flip y, and `unscaledTime` is in seconds
// and drives the caret's blinking.
void InterfaceDrawer::Draw(float height, double unscaledTime) {
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    // Window pixels from the bottom-left to ImGui's from the top-left.
    auto top = [height](const engine::PixelRect& r) {
        // In a window 600 high, a rectangle with min.y 100 and height 50 has its top at 450 and
        // its bottom at 500.
        return ImVec2(r.min.x, height - r.min.y - r.size.y);
    };
    auto bottom = [height](const engine::PixelRect& r) {
        return ImVec2(r.min.x + r.size.x, height - r.min.y);
    };

    const FontMeasure measure(faces_);
    // A label's laid-out runs in `e`'s rectangle, moved right by `shift` pixels.
    auto drawText = [&](const engine::Text& label, const std::vector<engine::TextRun>& runs,
                        const engine::TextLayout& layout, const engine::InterfaceElement& e,
                        float shift) {
        const ImVec2 origin = top(e.rect);
        for (const engine::PlacedText& piece : layout.pieces) {
            // `runs` must be the list the layout was made from, as each piece refers to its run by
            // index. A run without a colour of its own takes the label's.
            const engine::TextRun& run = runs[piece.run];
            const ImU32 color = ToImColor(run.color ? FromRgba(*run.color) : label.color, e.alpha);
            // Whole pixels keep the glyphs from blurring between two pixel positions.
            const ImVec2 at(std::round(origin.x + shift + piece.position.x),
                            std::round(origin.y + piece.position.y));
            list->AddText(measure.Face(piece.bold, piece.italic), piece.size, at, color,
                          piece.text.data(), piece.text.data() + piece.text.size());
        }
    };

    // Shown for the first half of each second: on at 12.3, off at 12.7.
    const bool caretOn = std::fmod(unscaledTime, 1.0) < 0.5;
    engine::InputField* focused = engine::Interface::FocusedField();
    const bool touchControlsShown = engine::Input::touchControlsShown();
    for (const engine::InterfaceElement& e : engine::Interface::Layout()) {
        if (e.touchControl && !touchControlsShown) continue;
        engine::SceneObject& object = *e.object;
        ImVec2 a = top(e.rect), b = bottom(e.rect);
        // An element under a RectMask2D is drawn inside the mask's rectangle only.
        struct Clip {
            // Pops the clip when the element's turn ends by any path, including the `continue`
            // after a text field; a pop missed there would clip the elements that follow.
            ImDrawList* list;
            bool on;
            ~Clip() {
                if (on) list->PopClipRect();
            }
        } clip{list, e.clip.has_value()};
        if (e.clip) list->PushClipRect(top(*e.clip), bottom(*e.clip), true);
        const float rounding = 4.0f * e.scale;

        auto* image = engine::ui::Find<engine::Image>(object);
        auto* button = engine::ui::Find<engine::Button>(object);
        auto* slider = engine::ui::Find<engine::Slider>(object);
        auto* toggle = engine::ui::Find<engine::Toggle>(object);
        auto* field = engine::ui::Find<engine::InputField>(object);
        auto* label = engine::ui::Find<engine::Text>(object);
        auto* raw = engine::ui::Find<engine::RawImage>(object);

        if (raw && raw->enabled()) {
            // With no texture the whole rectangle is filled in the image's colour, as the drawn
            // area is used only with a texture.
            GLuint texture =
                raw->texture.empty() ? 0 : textures_.Get("sprites/" + raw->texture + ".png");
            DrawFan(list,
                    texture ? raw->DrawnArea()
                            : std::vector<engine::Vector2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}},
                    a, b, reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)),
                    ToImColor(raw->color, e.alpha),
                    [raw](const engine::Vector2& p) { return raw->UvAt(p); });
        }
        if (image && image->enabled()) {
            GLuint texture =
                image->sprite.empty() ? 0 : textures_.Get("sprites/" + image->sprite + ".png");
            // A texture of 0 still draws the shape, in plain colour. The element's rotation is
            // applied here alone; the other parts are drawn upright.
            DrawFan(list, image->DrawnArea(), a, b,
                    reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)),
                    ToImColor(image->color, e.alpha), nullptr, e.rotation);
        } else if (!image && ((button && button->enabled()) || (field && field->enabled()))) {
            // A control without an image of its own gets a plain panel; one whose image is
            // switched off shows nothing (a spent ability's button, say).
            list->AddRectFilled(a, b, ToImColor(engine::Color(0.95f, 0.95f, 0.95f, 0.9f), e.alpha),
                                rounding);
            list->AddRect(a, b, ToImColor(engine::Color(0.4f, 0.4f, 0.4f, 1.0f), e.alpha),
                          rounding);
        }
        if (slider && slider->enabled()) {
            // The bar is a quarter of the height but at least 4 pixels: a slider 40 high gets a
            // bar of 10 and a knob of radius 12.
            float mid = (a.y + b.y) * 0.5f, thick = std::max(4.0f, (b.y - a.y) * 0.25f);
            float x = a.x + (b.x - a.x) * slider->normalizedValue();
            list->AddRectFilled(ImVec2(a.x, mid - thick * 0.5f), ImVec2(b.x, mid + thick * 0.5f),
                                ToImColor(engine::Color(0.3f, 0.3f, 0.3f, 0.8f), e.alpha),
                                thick * 0.5f);
            list->AddRectFilled(ImVec2(a.x, mid - thick * 0.5f), ImVec2(x, mid + thick * 0.5f),
                                ToImColor(engine::Color(0.2f, 0.6f, 1.0f, 1.0f), e.alpha),
                                thick * 0.5f);
            // Drawn last so that it covers the join between the filled and the empty part.
            list->AddCircleFilled(ImVec2(x, mid), thick * 1.2f,
                                  ToImColor(engine::Color(1.0f), e.alpha));
        }
        if (toggle && toggle->enabled()) {
            // The square fits the element's height up to 24 scaled pixels and sits at the left,
            // centred vertically: between y 100 and 140 at scale 1 it runs from 108 to 132.
            float box = std::min(b.y - a.y, 24.0f * e.scale);
            ImVec2 boxMin(a.x, (a.y + b.y - box) * 0.5f), boxMax(a.x + box, boxMin.y + box);
            list->AddRectFilled(boxMin, boxMax, ToImColor(engine::Color(1.0f), e.alpha), rounding);
            list->AddRect(boxMin, boxMax, ToImColor(engine::Color(0.3f, 0.3f, 0.3f, 1), e.alpha),
                          rounding, 0, 2.0f);
            if (toggle->isOn()) {
                ImVec2 p1(boxMin.x + box * 0.2f, boxMin.y + box * 0.5f);
                ImVec2 p2(boxMin.x + box * 0.42f, boxMin.y + box * 0.75f);
                ImVec2 p3(boxMin.x + box * 0.8f, boxMin.y + box * 0.25f);
                ImU32 tick = ToImColor(engine::Color(0.1f, 0.5f, 0.1f, 1), e.alpha);
                list->AddLine(p1, p2, tick, 3.0f * e.scale);
                list->AddLine(p2, p3, tick, 3.0f * e.scale);
            }
        }
        if (field && field->enabled()) {
            // The field's text on one line in its label's style (a default one without a label),
            // moved left to keep its end in sight when it is longer than the field.
            engine::Text fallback;
            fallback.fontSize = 18;
            const engine::Text& style = label && label->enabled() ? *label : fallback;
            std::string shown = field->DisplayText();
            // Added to the copy being drawn, not to the field's text, and before the layout so
            // that it counts in the width and stays in sight.
            if (field == focused && caretOn) shown += "|";
            // A copy, so the 6 scaled pixels of padding on each side leave the element's own
            // rectangle alone: a field 200 wide at scale 1 has 188 for text.
            engine::InterfaceElement inner = e;
            inner.rect.min.x += 6.0f * e.scale;
            inner.rect.size.x -= 12.0f * e.scale;
            engine::TextLayoutSettings settings =
                engine::TextLayoutSettings::Of(style, inner.rect.size, e.scale);
            settings.alignment = engine::Text::Anchor::MiddleLeft;
            // Wrapping, cutting or shrinking the text would defeat the sideways shift below, which
            // needs its full width on one line.
            settings.wrap = settings.truncate = settings.bestFit = false;
            const std::vector<engine::TextRun> runs{engine::TextRun{shown}};
            const engine::TextLayout layout = engine::LayOutText(runs, settings, measure);
            // The text is laid out from the left, so the last piece's right end is its width; an
            // empty field has no pieces to ask.
            const float width = layout.pieces.empty()
                                    ? 0.0f
                                    : layout.pieces.back().position.x + layout.pieces.back().width;
            list->PushClipRect(top(inner.rect), bottom(inner.rect), true);
            // With 188 pixels of room, text 230 wide moves left by 42, while text 100 wide stays
            // put. The clip hides what moves out.
            drawText(style, runs, layout, inner, std::min(0.0f, inner.rect.size.x - width));
            list->PopClipRect();
            // The label served only as the style here, so its own text must not be drawn over the
            // field's.
            continue;
        }
        if (label && label->enabled()) {
            // A label in the world sits centred on its point, on lines of their own length.
            engine::TextLayoutSettings settings =
                engine::TextLayoutSettings::Of(*label, e.rect.size, e.scale);
            if (e.inWorld) {
                settings.alignment = engine::Text::Anchor::MiddleCenter;
                settings.wrap = settings.truncate = settings.bestFit = false;
            }
            // The same runs go to the layout and to the drawing, which keeps the pieces' run
            // indices valid.
            const std::vector<engine::TextRun>& runs = label->Runs();
            drawText(*label, runs, engine::LayOutText(runs, settings, measure), e, 0.0f);
        }
    }
}

}  // namespace client
