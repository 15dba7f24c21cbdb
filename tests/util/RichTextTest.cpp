#include "engine/ui/RichText.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

constexpr uint32_t kRed = 0xff0000ff;
constexpr uint32_t kGreen = 0x008000ff;

TextRun R(const char* text, bool bold, bool italic = false, int size = 0,
          std::optional<uint32_t> color = std::nullopt) {
    return {text, bold, italic, size, color};
}
TextRun Plain(const char* text) {
    return R(text, false);
}
TextRun Bold(const char* text) {
    return R(text, true);
}

struct Case {
    const char* source;
    std::vector<TextRun> runs;
};

TEST(RichTextTest, ParsesIntoRuns) {
    const Case cases[] = {
        {"", {}},
        {"plain", {Plain("plain")}},
        {"a<b>b</b>c", {Plain("a"), Bold("b"), Plain("c")}},
        {"<i>x</i>", {R("x", false, true)}},
        {"<size=40>big</size>", {R("big", false, false, 40)}},
        {"Health: <color=green>99</color>", {Plain("Health: "), R("99", false, false, 0, kGreen)}},
        // The countdown labels: nested tags, a line feed, and a blank before the bold tag.
        {"ZONE SHRINKS IN: \n<b><color=red>20</color></b>",
         {Plain("ZONE SHRINKS IN: \n"), R("20", true, false, 0, kRed)}},
        {"<color=red>ZONE SHRINKING: \n <b>7</b></color>",
         {R("ZONE SHRINKING: \n ", false, false, 0, kRed), R("7", true, false, 0, kRed)}},
        // Inner tags override outer ones and the outer style returns after the close.
        {"<size=10>a<size=20>b</size>c</size>",
         {R("a", false, false, 10), R("b", false, false, 20), R("c", false, false, 10)}},
        {"<color=red>a<color=#00ff0080>b</color>c</color>",
         {R("a", false, false, 0, kRed), R("b", false, false, 0, 0x00ff0080),
          R("c", false, false, 0, kRed)}},
        {"<b><b>x</b>y</b>", {Bold("xy")}},
        {"<b></b>", {}},
        // Unclosed, stray, unknown and malformed tags stay literal.
        {"<b>open", {Plain("<b>open")}},
        {"stray</b>", {Plain("stray</b>")}},
        {"<u>x</u>", {Plain("<u>x</u>")}},
        {"<size=0>x</size>", {Plain("<size=0>x</size>")}},
        {"<size=big>x</size>", {Plain("<size=big>x</size>")}},
        {"<color=purple>x</color>", {Plain("<color=purple>x</color>")}},
        {"<color=#12345>x</color>", {Plain("<color=#12345>x</color>")}},
        {"<b=1>x</b>", {Plain("<b=1>x</b>")}},
        {"a < b > c", {Plain("a < b > c")}},
        {"1 < 2 <b>x</b>", {Plain("1 < 2 "), Bold("x")}},
        {"<b>x", {Plain("<b>x")}},
        // A close pairs with the innermost open of its kind; opens left unclosed inside stay text.
        {"<b>a<i>b</b>c</i>", {Bold("a<i>b"), Plain("c</i>")}},
        {"<b>a<b>b</b>", {Plain("<b>a"), Bold("b")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseRichText(c.source), c.runs) << c.source;
}

TEST(RichTextTest, LongRunsOfBracketsAndUnmatchedTagsStayText) {
    // The shapes that cost a parser one pass per tag: a label of '<' with one '>' at its end,
    // and thousands of opens that closes of another kind walk past.
    std::string brackets(160 * 1024, '<');
    brackets.push_back('>');
    EXPECT_EQ(ParseRichText(brackets), std::vector{TextRun{brackets}});
    std::string opens;
    for (int i = 0; i < 20000; ++i)
        opens += "<b>";
    std::string closes;
    for (int i = 0; i < 20000; ++i)
        closes += "</i>";
    EXPECT_EQ(ParseRichText(opens + closes), std::vector{TextRun{opens + closes}});
    // The innermost open of a kind still takes the close, past opens of other kinds.
    EXPECT_EQ(ParseRichText(opens + "x</b>"), (std::vector{TextRun{opens.substr(3)}, Bold("x")}));
}

TEST(RichTextTest, StripKeepsOnlyTheVisibleText) {
    EXPECT_EQ(StripRichText("Health: <color=red>25</color>"), "Health: 25");
    EXPECT_EQ(StripRichText("<b>a<i>b</b>c</i>"), "a<i>bc</i>");
    EXPECT_EQ(StripRichText("<b>unclosed"), "<b>unclosed");
}

TEST(RichTextTest, Colors) {
    struct ColorCase {
        const char* value;
        std::optional<uint32_t> rgba;
    };
    const ColorCase cases[] = {
        {"red", 0xff0000ff},       {"green", 0x008000ff},     {"lime", 0x00ff00ff},
        {"blue", 0x0000ffff},      {"yellow", 0xffff00ff},    {"white", 0xffffffff},
        {"black", 0x000000ff},     {"orange", 0xffa500ff},    {"grey", 0x808080ff},
        {"gray", 0x808080ff},      {"cyan", 0x00ffffff},      {"magenta", 0xff00ffff},
        {"#A0b1C2", 0xa0b1c2ff},   {"#a0b1c233", 0xa0b1c233}, {"#a0b1c", std::nullopt},
        {"#a0b1cg", std::nullopt}, {"#-0b1c2", std::nullopt}, {"", std::nullopt},
        {"pink", std::nullopt},
    };
    for (const ColorCase& c : cases)
        EXPECT_EQ(ParseRichTextColor(c.value), c.rgba) << c.value;
}

}  // namespace
}  // namespace engine
