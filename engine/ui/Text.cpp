/*
 * Holds a label's text and splits it into styled runs on demand. The split is cached: SetText
 * marks it stale, and Runs also compares the rich-text switch, a public field that can change
 * without a call.
 */
#include "engine/ui/Text.h"

#include <cmath>
#include <stdexcept>

#include "engine/core/Codecs.h"

namespace engine {

void Text::SetLineSpacing(float spacing) {
    // NaN passes a plain `< 0` test, hence isfinite; throwing before the assignment keeps the old
    // spacing.
    if (!std::isfinite(spacing) || spacing < 0.0f) {
        throw std::invalid_argument("the line spacing must be a number of 0 or more");
    }
    lineSpacing_ = spacing;
}

const std::vector<TextRun>& Text::Runs() const {
    if (runsValid_ && runsRich_ == supportRichText) return runs_;
    if (!supportRichText) {
        // Empty text gives no runs, as in the rich branch; other text becomes one run in the
        // label's own style.
        runs_ = text_.empty() ? std::vector<TextRun>{} : std::vector{TextRun{text_}};
    } else {
        runs_ = ParseRichText(text_);
    }
    runsValid_ = true;
    runsRich_ = supportRichText;
    // The reference is to the cache itself, so a later rebuild changes what the caller sees.
    return runs_;
}

std::string Text::VisibleText() const {
    if (!supportRichText) return text_;
    std::string visible;
    for (const TextRun& run : Runs())
        visible += run.text;
    return visible;
}

void Text::Describe(TypeBuilder<Text>& t) {
    t.Name("Text");
    // Written through SetText so that cached runs are dropped.
    t.Property<std::string>(
        "text", [](const Text& x) { return x.text(); },
        [](Text& x, std::string v) { x.SetText(std::move(v)); });
    t.Field("color", &Text::color);
    t.Field("fontSize", &Text::fontSize);
    t.Field("fontStyle", &Text::fontStyle);
    t.Field("supportRichText", &Text::supportRichText);
    t.Field("alignment", &Text::alignment);
    t.Field("horizontalOverflow", &Text::horizontalOverflow);
    t.Field("verticalOverflow", &Text::verticalOverflow);
    t.Property<float>(
        "lineSpacing", [](const Text& x) { return x.lineSpacing(); },
        [](Text& x, float v) { x.SetLineSpacing(v); }, Range{0.0f, 100.0f});
    t.Field("resizeTextForBestFit", &Text::resizeTextForBestFit);
    t.Field("resizeTextMinSize", &Text::resizeTextMinSize);
    t.Field("resizeTextMaxSize", &Text::resizeTextMaxSize);
}

}  // namespace engine
