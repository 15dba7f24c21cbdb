#include "client/InterfaceDrawer.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <imgui.h>

#include "client/Textures.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Interface.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace client {

namespace {

/// The fonts of Debian's fonts-dejavu-core, rasterised at this size and scaled when drawn.
constexpr float kAtlasSize = 40.0f;
const char* const kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

ImU32 ToImColor(const engine::Color& c, float alpha) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a * alpha));
}

engine::Color FromRgba(uint32_t rgba) {
    return engine::Color(static_cast<float>((rgba >> 24) & 0xFF) / 255.0f,
                         static_cast<float>((rgba >> 16) & 0xFF) / 255.0f,
                         static_cast<float>((rgba >> 8) & 0xFF) / 255.0f,
                         static_cast<float>(rgba & 0xFF) / 255.0f);
}

/// One piece of a line: a run's text up to a line feed.
struct Piece {
    std::string text;
    ImFont* font;
    float size;
    ImU32 color;
    float width;
};

}  // namespace

InterfaceDrawer::InterfaceDrawer(Textures& textures) : textures_(textures) {
    ImGuiIO& io = ImGui::GetIO();
    ImFontConfig config;
    config.OversampleH = 2;
    // Latin, Latin-1 and the general punctuation block (dashes, quotes).
    static const ImWchar ranges[] = {0x0020, 0x00FF, 0x2000, 0x206F, 0};
    regular_ = io.Fonts->AddFontFromFileTTF(kRegularFont, kAtlasSize, &config, ranges);
    bold_ = io.Fonts->AddFontFromFileTTF(kBoldFont, kAtlasSize, &config, ranges);
    if (!regular_) {
        throw std::runtime_error(std::string("the interface font cannot be read: ") + kRegularFont +
                                 " (install fonts-dejavu-core)");
    }
    if (!bold_) bold_ = regular_;
}

void InterfaceDrawer::Draw(float height, double unscaledTime) {
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    // Window pixels from the bottom-left to ImGui's from the top-left.
    auto top = [height](const engine::PixelRect& r) {
        return ImVec2(r.min.x, height - r.min.y - r.size.y);
    };
    auto bottom = [height](const engine::PixelRect& r) {
        return ImVec2(r.min.x + r.size.x, height - r.min.y);
    };

    auto drawText = [&](const engine::Text& label, const std::string& text,
                        const engine::InterfaceElement& e, engine::Text::Anchor anchor, bool rich) {
        float baseSize = static_cast<float>(label.fontSize) * e.scale;
        std::vector<std::vector<Piece>> lines(1);
        std::vector<engine::TextRun> runs;
        if (rich) {
            runs = engine::ParseRichText(text);
        } else {
            runs.push_back(engine::TextRun{text});
        }
        for (const engine::TextRun& run : runs) {
            ImFont* font = run.bold ? bold_ : regular_;
            float size = run.size > 0 ? static_cast<float>(run.size) * e.scale : baseSize;
            ImU32 color = ToImColor(run.color ? FromRgba(*run.color) : label.color, e.alpha);
            size_t start = 0;
            while (start <= run.text.size()) {
                size_t feed = run.text.find('\n', start);
                std::string part = run.text.substr(
                    start, feed == std::string::npos ? std::string::npos : feed - start);
                if (!part.empty()) {
                    float width = font->CalcTextSizeA(size, FLT_MAX, 0.0f, part.c_str()).x;
                    lines.back().push_back(Piece{part, font, size, color, width});
                }
                if (feed == std::string::npos) break;
                lines.emplace_back();
                start = feed + 1;
            }
        }
        // Line heights, then the block placed by the anchor.
        std::vector<float> heights, widths;
        float total = 0.0f;
        for (const auto& line : lines) {
            float h = baseSize, w = 0.0f;
            for (const Piece& p : line) {
                h = std::max(h, p.size);
                w += p.width;
            }
            heights.push_back(h * 1.15f);
            widths.push_back(w);
            total += h * 1.15f;
        }
        const int a = static_cast<int>(anchor);
        const int column = a % 3, row = a / 3;
        ImVec2 origin = top(e.rect);
        ImVec2 extent(e.rect.size.x, e.rect.size.y);
        float y = origin.y + (row == 0   ? 0.0f
                              : row == 1 ? (extent.y - total) * 0.5f
                                         : extent.y - total);
        for (size_t i = 0; i < lines.size(); ++i) {
            float x = origin.x + (column == 0   ? 0.0f
                                  : column == 1 ? (extent.x - widths[i]) * 0.5f
                                                : extent.x - widths[i]);
            for (const Piece& p : lines[i]) {
                // Pieces of one line share its baseline.
                float drop = heights[i] / 1.15f - p.size;
                list->AddText(p.font, p.size, ImVec2(std::round(x), std::round(y + drop)), p.color,
                              p.text.c_str());
                x += p.width;
            }
            y += heights[i];
        }
    };

    const bool caretOn = std::fmod(unscaledTime, 1.0) < 0.5;
    engine::InputField* focused = engine::Interface::FocusedField();
    for (const engine::InterfaceElement& e : engine::Interface::Layout()) {
        engine::SceneObject& object = *e.object;
        ImVec2 a = top(e.rect), b = bottom(e.rect);
        const float rounding = 4.0f * e.scale;

        auto* image = object.GetComponent<engine::Image>();
        auto* button = object.GetComponent<engine::Button>();
        auto* slider = object.GetComponent<engine::Slider>();
        auto* toggle = object.GetComponent<engine::Toggle>();
        auto* field = object.GetComponent<engine::InputField>();
        auto* label = object.GetComponent<engine::Text>();

        if (image && image->enabled()) {
            ImVec2 end(a.x + (b.x - a.x) * image->fillAmount(), b.y);
            GLuint texture =
                image->sprite.empty() ? 0 : textures_.Get("sprites/" + image->sprite + ".png");
            if (texture) {
                list->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)), a,
                               end, ImVec2(0, 1), ImVec2(image->fillAmount(), 0),
                               ToImColor(image->color, e.alpha));
            } else {
                list->AddRectFilled(a, end, ToImColor(image->color, e.alpha));
            }
        } else if ((button && button->enabled()) || (field && field->enabled())) {
            // A control without an image of its own gets a plain panel.
            list->AddRectFilled(a, b, ToImColor(engine::Color(0.95f, 0.95f, 0.95f, 0.9f), e.alpha),
                                rounding);
            list->AddRect(a, b, ToImColor(engine::Color(0.4f, 0.4f, 0.4f, 1.0f), e.alpha),
                          rounding);
        }
        if (slider && slider->enabled()) {
            float mid = (a.y + b.y) * 0.5f, thick = std::max(4.0f, (b.y - a.y) * 0.25f);
            float x = a.x + (b.x - a.x) * slider->normalizedValue();
            list->AddRectFilled(ImVec2(a.x, mid - thick * 0.5f), ImVec2(b.x, mid + thick * 0.5f),
                                ToImColor(engine::Color(0.3f, 0.3f, 0.3f, 0.8f), e.alpha),
                                thick * 0.5f);
            list->AddRectFilled(ImVec2(a.x, mid - thick * 0.5f), ImVec2(x, mid + thick * 0.5f),
                                ToImColor(engine::Color(0.2f, 0.6f, 1.0f, 1.0f), e.alpha),
                                thick * 0.5f);
            list->AddCircleFilled(ImVec2(x, mid), thick * 1.2f,
                                  ToImColor(engine::Color(1.0f), e.alpha));
        }
        if (toggle && toggle->enabled()) {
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
            // The field's text, in its label when it has one, else in a default style.
            engine::Text fallback;
            fallback.fontSize = 18;
            const engine::Text& style = label && label->enabled() ? *label : fallback;
            std::string shown = field->DisplayText();
            if (field == focused && caretOn) shown += "|";
            engine::InterfaceElement inner = e;
            inner.rect.min.x += 6.0f * e.scale;
            inner.rect.size.x -= 12.0f * e.scale;
            drawText(style, shown, inner, engine::Text::Anchor::MiddleLeft, false);
            continue;
        }
        if (label && label->enabled()) {
            engine::Text::Anchor anchor =
                e.inWorld ? engine::Text::Anchor::MiddleCenter : label->alignment;
            drawText(*label, label->text(), e, anchor, true);
        }
    }
}

}  // namespace client
