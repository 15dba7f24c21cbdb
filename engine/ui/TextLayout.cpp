#include "engine/ui/TextLayout.h"

#include <algorithm>

namespace engine {

namespace {

/// How far past its limit a line or block may reach and still fit (rounding of the advances).
constexpr float kSlack = 0.01f;

/// The bytes of the UTF-8 character that starts at `text[at]` (1 for a stray byte).
size_t CharLength(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const size_t length = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xE  ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 1;
    return std::min(length, text.size() - at);
}

struct Line {
    std::vector<PlacedText> pieces;  // x from the line's start; y set when lines are placed
    float width = 0.0f;
    float largest = 0.0f;  // the largest size on the line; 0 for an empty line
};

/// Breaks the runs into lines at one label size.
class LineBreaker {
  public:
    LineBreaker(const std::vector<TextRun>& runs, const TextLayoutSettings& settings,
                const TextMeasure& measure, int fontSize)
        : runs_(runs), settings_(settings), measure_(measure) {
        baseSize_ = static_cast<float>(fontSize) * settings.scale;
        tagScale_ = settings.scale * static_cast<float>(fontSize) /
                    static_cast<float>(std::max(settings.fontSize, 1));
    }

    float baseSize() const { return baseSize_; }

    std::vector<Line> Break() {
        for (size_t run = 0; run < runs_.size(); ++run) {
            const std::string& text = runs_[run].text;
            for (size_t at = 0; at < text.size();) {
                const size_t length = CharLength(text, at);
                const std::string_view character(text.data() + at, length);
                if (character == "\n") {
                    FlushWord();
                    Place(spaces_);
                    lines_.emplace_back();
                } else if (character == " ") {
                    FlushWord();
                    Add(spaces_, run, character);
                } else {
                    Add(word_, run, character);
                }
                at += length;
            }
        }
        FlushWord();
        Place(spaces_);
        return std::move(lines_);
    }

  private:
    PlacedText Styled(size_t run, std::string_view text) const {
        const TextRun& r = runs_[run];
        PlacedText piece;
        piece.run = run;
        piece.text = std::string(text);
        piece.size = r.size > 0 ? static_cast<float>(r.size) * tagScale_ : baseSize_;
        piece.bold = r.bold || settings_.bold;
        piece.italic = r.italic || settings_.italic;
        return piece;
    }

    /// Adds a character to the pending word or spaces (its width measured when placed).
    void Add(std::vector<PlacedText>& pending, size_t run, std::string_view character) {
        if (!pending.empty() && pending.back().run == run) {
            pending.back().text += character;
        } else {
            pending.push_back(Styled(run, character));
        }
    }

    float Measure(PlacedText& piece) const {
        piece.width = measure_.Width(piece.text, piece.bold, piece.italic, piece.size);
        return piece.width;
    }

    /// Puts pieces at the end of the current line, merging a run's neighbouring stretches.
    void Place(std::vector<PlacedText>& pieces) {
        for (PlacedText& piece : pieces) {
            if (piece.width == 0.0f) Measure(piece);
            Append(piece);
        }
        pieces.clear();
    }
    void Append(const PlacedText& piece) {
        Line& line = lines_.back();
        if (!line.pieces.empty() && line.pieces.back().run == piece.run) {
            line.pieces.back().text += piece.text;
            line.pieces.back().width += piece.width;
        } else {
            PlacedText placed = piece;
            placed.position.x = line.width;
            line.pieces.push_back(std::move(placed));
        }
        line.width += piece.width;
        line.largest = std::max(line.largest, piece.size);
    }

    /// Places the pending word after the pending spaces, or at the start of a new line when
    /// together they would run past the width; the spaces at such a break are dropped.
    void FlushWord() {
        if (word_.empty()) return;
        float wordWidth = 0.0f, spacesWidth = 0.0f;
        for (PlacedText& piece : word_)
            wordWidth += Measure(piece);
        for (PlacedText& piece : spaces_)
            spacesWidth += Measure(piece);
        if (settings_.wrap) {
            const float room = settings_.extent.x + kSlack;
            const bool started = !lines_.back().pieces.empty();
            if (lines_.back().width + spacesWidth + wordWidth > room) {
                spaces_.clear();
                if (started) lines_.emplace_back();
            }
            if (wordWidth > room) {
                SplitWord(room);
                return;
            }
        }
        Place(spaces_);
        Place(word_);
    }

    /// A word wider than a whole line breaks between its characters.
    void SplitWord(float room) {
        for (const PlacedText& piece : word_) {
            for (size_t at = 0; at < piece.text.size();) {
                const size_t length = CharLength(piece.text, at);
                PlacedText character = piece;
                character.text = piece.text.substr(at, length);
                const float width = Measure(character);
                if (!lines_.back().pieces.empty() && lines_.back().width + width > room) {
                    lines_.emplace_back();
                }
                Append(character);
                at += length;
            }
        }
        word_.clear();
    }

    const std::vector<TextRun>& runs_;
    const TextLayoutSettings& settings_;
    const TextMeasure& measure_;
    float baseSize_ = 0.0f;
    float tagScale_ = 1.0f;
    std::vector<Line> lines_{1};
    std::vector<PlacedText> word_, spaces_;
};

/// Each line's top from the first line's, and the height of them all.
struct Stack {
    std::vector<float> tops;
    float height = 0.0f;
};

Stack StackLines(const std::vector<Line>& lines, float baseSize, const TextLayoutSettings& settings,
                 const TextMeasure& measure) {
    Stack stack;
    float top = 0.0f;
    for (const Line& line : lines) {
        const float height = measure.LineHeight(line.largest > 0.0f ? line.largest : baseSize);
        if (settings.truncate && top + height > settings.extent.y + kSlack) break;
        stack.tops.push_back(top);
        stack.height = top + height;
        top += height * settings.lineSpacing;
    }
    return stack;
}

bool Fits(const std::vector<Line>& lines, float baseSize, const TextLayoutSettings& settings,
          const TextMeasure& measure) {
    TextLayoutSettings whole = settings;
    whole.truncate = false;
    if (StackLines(lines, baseSize, whole, measure).height > settings.extent.y + kSlack) {
        return false;
    }
    return settings.wrap || std::all_of(lines.begin(), lines.end(), [&](const Line& line) {
               return line.width <= settings.extent.x + kSlack;
           });
}

}  // namespace

TextLayoutSettings TextLayoutSettings::Of(const Text& label, Vector2 extent, float scale) {
    TextLayoutSettings settings;
    settings.extent = extent;
    settings.scale = scale;
    settings.fontSize = label.fontSize;
    settings.bold = label.fontStyle == Text::FontStyle::Bold ||
                    label.fontStyle == Text::FontStyle::BoldAndItalic;
    settings.italic = label.fontStyle == Text::FontStyle::Italic ||
                      label.fontStyle == Text::FontStyle::BoldAndItalic;
    settings.alignment = label.alignment;
    settings.wrap = label.horizontalOverflow == Text::HorizontalWrapMode::Wrap;
    settings.truncate = label.verticalOverflow == Text::VerticalWrapMode::Truncate;
    settings.lineSpacing = label.lineSpacing();
    settings.bestFit = label.resizeTextForBestFit;
    settings.minSize = label.resizeTextMinSize;
    settings.maxSize = label.resizeTextMaxSize;
    return settings;
}

TextLayout LayOutText(const std::vector<TextRun>& runs, const TextLayoutSettings& settings,
                      const TextMeasure& measure) {
    // Best fit: the largest size whose lines fit, found by halving (a larger size never needs
    // less room); the smallest when none does.
    int fontSize = settings.fontSize;
    if (settings.bestFit) {
        int low = std::max(settings.minSize, 1), high = std::max(settings.maxSize, low);
        fontSize = low;
        while (low <= high) {
            const int middle = low + (high - low) / 2;
            LineBreaker breaker(runs, settings, measure, middle);
            if (Fits(breaker.Break(), breaker.baseSize(), settings, measure)) {
                fontSize = middle;
                low = middle + 1;
            } else {
                high = middle - 1;
            }
        }
    }

    LineBreaker breaker(runs, settings, measure, fontSize);
    std::vector<Line> lines = breaker.Break();
    const Stack stack = StackLines(lines, breaker.baseSize(), settings, measure);

    // The block by the alignment's row, each line by its column.
    const int anchor = static_cast<int>(settings.alignment);
    const float column = static_cast<float>(anchor % 3) * 0.5f;
    const float row = static_cast<float>(anchor / 3) * 0.5f;
    const float blockTop = (settings.extent.y - stack.height) * row;
    TextLayout layout;
    layout.fontSize = fontSize;
    layout.lines = stack.tops.size();
    for (size_t i = 0; i < stack.tops.size(); ++i) {
        Line& line = lines[i];
        const float largest = line.largest > 0.0f ? line.largest : breaker.baseSize();
        const float left = (settings.extent.x - line.width) * column;
        const float baseline = blockTop + stack.tops[i] + measure.Ascent(largest);
        for (PlacedText& piece : line.pieces) {
            piece.position.x += left;
            piece.position.y = baseline - measure.Ascent(piece.size);
            piece.line = i;
            layout.pieces.push_back(std::move(piece));
        }
    }
    return layout;
}

}  // namespace engine
