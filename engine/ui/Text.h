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
    void SetText(std::string text) {
        text_ = std::move(text);
        runsValid_ = false;
    }

    /// The label's own colour; rich-text colour tags override it for their runs.
    Color color{0.196f, 0.196f, 0.196f, 1.0f};
    /// The label's own size in points; size tags override it for their runs.
    int fontSize = 14;

    /// The label's own face; bold and italic tags add to it for their runs.
    enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
    FontStyle fontStyle = FontStyle::Normal;
    /// Whether tags in the text take effect; off, they show as they are written.
    bool supportRichText = true;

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

    /// Lines wider than the rectangle break at spaces (Wrap) or run past its sides (Overflow).
    enum class HorizontalWrapMode { Wrap, Overflow };
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    /// Lines below the rectangle's bottom are left out (Truncate) or drawn past it (Overflow).
    enum class VerticalWrapMode { Truncate, Overflow };
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;

    /// The distance from one line to the next, in line heights (0 or more).
    float lineSpacing() const { return lineSpacing_; }
    /// Refuses (std::invalid_argument) a negative or non-finite spacing.
    void SetLineSpacing(float spacing);

    /// Best fit: the label's size becomes the largest from `resizeTextMinSize` to
    /// `resizeTextMaxSize` at which the whole text fits its rectangle (size tags scale with it).
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;

    /// The text split into runs of one style each, as a label draws it; parsed once and kept
    /// until the text (or supportRichText) changes.
    const std::vector<TextRun>& Runs() const;
    /// The text as the player reads it, without the tags that take effect.
    std::string VisibleText() const;

    static void Describe(TypeBuilder<Text>& t);

  private:
    std::string text_;
    float lineSpacing_ = 1.0f;
    mutable std::vector<TextRun> runs_;
    mutable bool runsValid_ = false;
    mutable bool runsRich_ = false;  // supportRichText when runs_ was made
};

}  // namespace engine
