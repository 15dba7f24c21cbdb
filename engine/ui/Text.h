#pragma once
/// A text label. Its text may carry rich-text tags (<b>, <i>, <size=N>, <color=...>).

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/ui/RichText.h"

namespace engine {

class Text : public Component {
  public:
    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

    /// The label's own colour; rich-text colour tags override it for their runs.
    Color color{0.196f, 0.196f, 0.196f, 1.0f};
    /// The label's own size in points; size tags override it for their runs.
    int fontSize = 14;

    /// Where the lines sit in the label's rectangle.
    enum class Anchor {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };
    Anchor alignment = Anchor::MiddleCenter;

    /// The text split into runs of one style each, as a label draws it.
    std::vector<TextRun> Runs() const { return ParseRichText(text_); }
    /// The text as the player reads it, without the tags that take effect.
    std::string VisibleText() const { return StripRichText(text_); }

    static void Describe(TypeBuilder<Text>& t);

  private:
    std::string text_;
};

}  // namespace engine
