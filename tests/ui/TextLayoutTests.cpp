// Label layout without a window: where lines break (spaces, long words, line feeds, characters
// of more than one byte), how styles cross the breaks, alignment, truncation and line spacing,
// mixed sizes on one baseline, and best fit. A fixed advance per character stands in for the font.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/RichText.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"

using namespace engine;
using testing::ElementsAre;
using testing::ElementsAreArray;

namespace {

/// Every character advances half its size (bold 0.6); lines are their size high.
class FixedAdvance : public TextMeasure {
  public:
    float Width(std::string_view text, bool bold, bool, float size) const override {
        float characters = 0;
        for (unsigned char c : text)
            characters += (c & 0xC0) != 0x80 ? 1.0f : 0.0f;  // UTF-8 lead bytes
        return characters * size * (bold ? 0.6f : 0.5f);
    }
    float LineHeight(float size) const override { return size; }
    float Ascent(float size) const override { return size * 0.8f; }
};

TextLayoutSettings Box(float width, float height, int fontSize = 10) {
    TextLayoutSettings settings;
    settings.extent = Vector2(width, height);
    settings.fontSize = fontSize;
    settings.alignment = Text::Anchor::UpperLeft;
    return settings;
}

TextLayout Lay(std::string_view rich, const TextLayoutSettings& settings) {
    return LayOutText(ParseRichText(rich), settings, FixedAdvance());
}

/// The text of each line drawn.
std::vector<std::string> Lines(const TextLayout& layout) {
    std::vector<std::string> lines(layout.lines);
    for (const PlacedText& piece : layout.pieces)
        lines.at(piece.line) += piece.text;
    return lines;
}

}  // namespace

TEST(TextLayoutTest, ALabelsRunsFollowItsTextAndItsRichTextSwitch) {
    // Parsed once and kept: every change that alters the runs is seen.
    Text label;
    label.SetText("<b>a</b>");
    EXPECT_EQ(label.Runs().size(), 1u);
    EXPECT_TRUE(label.Runs()[0].bold);
    EXPECT_EQ(&label.Runs(), &label.Runs());
    label.SetText("<i>b</i>c");
    ASSERT_EQ(label.Runs().size(), 2u);
    EXPECT_TRUE(label.Runs()[0].italic);
    label.supportRichText = false;
    ASSERT_EQ(label.Runs().size(), 1u);
    EXPECT_EQ(label.Runs()[0].text, "<i>b</i>c");
    EXPECT_EQ(label.VisibleText(), "<i>b</i>c");
    label.supportRichText = true;
    EXPECT_EQ(label.VisibleText(), "bc");
}

TEST(TextLayoutTest, LinesBreakAtSpacesWithinTheWidth) {
    // Size 10: five pixels a character.
    struct Case {
        const char* text;
        float width;
        bool wrap;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"the quick brown fox", 50, true, {"the quick", "brown fox"}},
        {"the quick brown fox", 50, false, {"the quick brown fox"}},
        {"abcd efgh", 45, true, {"abcd efgh"}},            // exactly the width
        {"ab   cd", 20, true, {"ab", "cd"}},               // the spaces at a break go
        {"  ab", 100, true, {"  ab"}},                     // leading spaces stay
        {"abcdefghij", 20, true, {"abcd", "efgh", "ij"}},  // a word wider than a line
        {"a abcdefgh", 20, true, {"a", "abcd", "efgh"}},
        {"ab\ncd", 100, true, {"ab", "cd"}},
        {"\n\nx", 100, true, {"", "", "x"}},
        {"ab\n\ncd ef", 100, false, {"ab", "", "cd ef"}},
        {"héllo wörld", 25, true, {"héllo", "wörld"}},  // characters, not bytes
        {"ééééé", 10, true, {"éé", "éé", "é"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextLayoutSettings settings = Box(c.width, 1000);
        settings.wrap = c.wrap;
        EXPECT_THAT(Lines(Lay(c.text, settings)), ElementsAreArray(c.lines));
    }
}

TEST(TextLayoutTest, StylesCarryAcrossBreaksAndAWordMayMixThem) {
    // Bold advances 6 a character: "one two" is 42 wide, so "three" cannot follow it in 45.
    TextLayout layout = Lay("<b>one two</b> three <color=red>four five</color>", Box(45, 100));
    EXPECT_THAT(Lines(layout), ElementsAre("one two", "three", "four five"));
    ASSERT_EQ(layout.pieces.size(), 3u);
    EXPECT_TRUE(layout.pieces[0].bold);
    EXPECT_FLOAT_EQ(layout.pieces[0].width, 42);
    EXPECT_EQ(layout.pieces[1].run, 1u);
    EXPECT_EQ(layout.pieces[2].run, 2u);  // the colour run, on the line below
    EXPECT_EQ(layout.pieces[2].position, Vector2(0, 20));

    // "hello" is one word across two runs: it moves to the next line whole.
    layout = Lay("he<b>llo</b> xy", Box(30, 100));
    EXPECT_THAT(Lines(layout), ElementsAre("hello", "xy"));
    EXPECT_EQ(layout.pieces[1].position, Vector2(10, 0));

    // The label's own face is under its runs'.
    TextLayoutSettings italic = Box(100, 100);
    italic.italic = true;
    layout = Lay("a<b>b</b>", italic);
    ASSERT_EQ(layout.pieces.size(), 2u);
    EXPECT_TRUE(layout.pieces[0].italic && !layout.pieces[0].bold);
    EXPECT_TRUE(layout.pieces[1].italic && layout.pieces[1].bold);
}

TEST(TextLayoutTest, EachLineIsPlacedByTheAlignment) {
    // Lines 10 and 20 wide, 20 high together, in a 100 by 100 rectangle.
    struct Case {
        Text::Anchor anchor;
        Vector2 first, second;
    };
    const Case cases[] = {
        {Text::Anchor::UpperLeft, {0, 0}, {0, 10}},
        {Text::Anchor::UpperCenter, {45, 0}, {40, 10}},
        {Text::Anchor::MiddleCenter, {45, 40}, {40, 50}},
        {Text::Anchor::MiddleRight, {90, 40}, {80, 50}},
        {Text::Anchor::LowerLeft, {0, 80}, {0, 90}},
        {Text::Anchor::LowerRight, {90, 80}, {80, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        TextLayoutSettings settings = Box(100, 100);
        settings.alignment = c.anchor;
        TextLayout layout = Lay("ab\nabcd", settings);
        ASSERT_EQ(layout.pieces.size(), 2u);
        EXPECT_EQ(layout.pieces[0].position, c.first);
        EXPECT_EQ(layout.pieces[1].position, c.second);
    }
    // A label in the world has a rectangle of no size: its lines centre on the point.
    TextLayoutSettings point = Box(0, 0);
    point.alignment = Text::Anchor::MiddleCenter;
    point.wrap = point.truncate = false;
    TextLayout layout = Lay("abcd", point);
    EXPECT_EQ(layout.pieces[0].position, Vector2(-10, -5));
}

TEST(TextLayoutTest, LinesBelowTheBottomAreLeftOutUnlessTheyMayOverflow) {
    struct Case {
        bool truncate;
        float spacing;
        Text::Anchor anchor;
        std::vector<float> tops;
    };
    const Case cases[] = {
        {true, 1, Text::Anchor::UpperLeft, {0, 10, 20}},
        {false, 1, Text::Anchor::UpperLeft, {0, 10, 20, 30, 40}},
        {true, 2, Text::Anchor::UpperLeft, {0, 20}},
        {true, 1, Text::Anchor::MiddleLeft, {2.5f, 12.5f, 22.5f}},  // the lines kept are centred
        {false, 1, Text::Anchor::LowerLeft, {-15, -5, 5, 15, 25}},  // overflowing the top
        {true, 0, Text::Anchor::UpperLeft, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.truncate << " " << c.spacing);
        TextLayoutSettings settings = Box(100, 35);
        settings.truncate = c.truncate;
        settings.lineSpacing = c.spacing;
        settings.alignment = c.anchor;
        TextLayout layout = Lay("a\nb\nc\nd\ne", settings);
        std::vector<float> tops;
        for (const PlacedText& piece : layout.pieces)
            tops.push_back(piece.position.y);
        EXPECT_THAT(tops, ElementsAreArray(c.tops));
        EXPECT_EQ(layout.lines, c.tops.size());
    }
}

TEST(TextLayoutTest, SizesOnOneLineShareItsBaselineAndScaleWithTheCanvas) {
    TextLayoutSettings settings = Box(200, 200);
    settings.scale = 2;  // a canvas drawn at twice its reference size
    TextLayout layout = Lay("a<size=20>B</size>\nc", settings);
    ASSERT_EQ(layout.pieces.size(), 3u);
    EXPECT_EQ(layout.pieces[0].size, 20);
    EXPECT_EQ(layout.pieces[1].size, 40);
    // Baseline at 0.8 of the larger size: 32 down; the small "a" starts 16 down to meet it.
    EXPECT_EQ(layout.pieces[0].position, Vector2(0, 16));
    EXPECT_EQ(layout.pieces[1].position, Vector2(10, 0));
    EXPECT_EQ(layout.pieces[2].position, Vector2(0, 40));  // below the taller line
}

TEST(TextLayoutTest, BestFitTakesTheLargestSizeThatFits) {
    struct Case {
        const char* text;
        Vector2 extent;
        bool wrap;
        int fitted;
    };
    const Case cases[] = {
        // At 11 "the quick" is 49.5 wide: two lines, 22 high; at 12 it takes four lines.
        {"the quick brown fox", {50, 25}, true, 11},
        {"abcdefghij", {50, 100}, false, 10},  // one line, as wide as the rectangle
        {"abcdefghij", {5, 5}, false, 4},      // nothing fits: the smallest
        {"ab", {1000, 1000}, true, 40},        // room for the largest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextLayoutSettings settings = Box(c.extent.x, c.extent.y);
        settings.wrap = c.wrap;
        settings.bestFit = true;
        settings.minSize = 4;
        settings.maxSize = 40;
        TextLayout layout = Lay(c.text, settings);
        EXPECT_EQ(layout.fontSize, c.fitted);
        EXPECT_EQ(layout.pieces.at(0).size, static_cast<float>(c.fitted));
    }
    // Size tags scale with the fitted size.
    TextLayoutSettings settings = Box(1000, 1000);
    settings.bestFit = true;
    settings.maxSize = 20;
    TextLayout layout = Lay("a<size=5>b</size>", settings);
    EXPECT_EQ(layout.pieces.at(1).size, 10);
}
