#pragma once
/// Where a label's text goes in its rectangle: runs broken into lines (at line feeds, and at
/// spaces where a line would run past the rectangle's width), lines left out below its bottom,
/// each line placed by the label's alignment, and best fit. The window measures with its fonts;
/// the layout itself needs none, so it is the same in tests.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"

namespace engine {

/// The font's measurements, at a size in pixels.
class TextMeasure {
  public:
    virtual ~TextMeasure() = default;
    /// The advance of `text` (one line, no line feed) in the face given by `bold` and `italic`.
    virtual float Width(std::string_view text, bool bold, bool italic, float size) const = 0;
    /// From a line's top to the next line's top, before the label's line spacing.
    virtual float LineHeight(float size) const { return size * 1.15f; }
    /// From a line's top to its baseline.
    virtual float Ascent(float size) const { return size * 0.8f; }
};

/// How a label lays out its text.
struct TextLayoutSettings {
    /// The rectangle's size in pixels.
    Vector2 extent{0.0f, 0.0f};
    /// The label's size and the sizes of its size tags are in the canvas's pixels, times this.
    float scale = 1.0f;
    int fontSize = 14;
    /// The label's own face, under its runs' bold and italic.
    bool bold = false;
    bool italic = false;
    Text::Anchor alignment = Text::Anchor::MiddleCenter;
    bool wrap = true;
    bool truncate = true;
    float lineSpacing = 1.0f;
    bool bestFit = false;
    int minSize = 10;
    int maxSize = 40;

    /// A label's own settings for a rectangle of `extent`, its sizes multiplied by `scale`.
    static TextLayoutSettings Of(const Text& label, Vector2 extent, float scale);
};

/// A stretch of one run on one line.
struct PlacedText {
    /// The run it comes from (an index into the runs laid out) and the line it is on.
    size_t run = 0;
    size_t line = 0;
    std::string text;
    /// Its top-left corner from the rectangle's top-left, y counting down: lines follow each
    /// other downwards. Stretches of different sizes on one line share its baseline.
    Vector2 position{0.0f, 0.0f};
    float size = 0.0f;
    float width = 0.0f;
    bool bold = false;
    bool italic = false;
};

struct TextLayout {
    std::vector<PlacedText> pieces;
    /// The lines drawn (those left out below the rectangle not counted).
    size_t lines = 0;
    /// The label's size in the canvas's pixels as drawn (best fit changes it).
    int fontSize = 0;
};

/// Lays out `runs` by `settings`.
TextLayout LayOutText(const std::vector<TextRun>& runs, const TextLayoutSettings& settings,
                      const TextMeasure& measure);

}  // namespace engine
