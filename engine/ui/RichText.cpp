#include "engine/ui/RichText.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace engine {

namespace {

enum class TagKind { Bold, Italic, Size, Color };

/// A piece of the source: plain text, or a tag that parsed (which may still end up literal when
/// it finds no partner).
struct Token {
    enum Type { Text, Open, Close } type = Text;
    TagKind kind = TagKind::Bold;
    std::string_view source;  // the text, or the whole tag with its brackets
    int size = 0;
    uint32_t color = 0;
    bool literal = true;  // tags: until matched with their partner
};

struct NamedColor {
    std::string_view name;
    uint32_t rgba;
};

constexpr NamedColor kNamedColors[] = {
    {"red", 0xff0000ff},    {"green", 0x008000ff}, {"lime", 0x00ff00ff},  {"blue", 0x0000ffff},
    {"yellow", 0xffff00ff}, {"white", 0xffffffff}, {"black", 0x000000ff}, {"orange", 0xffa500ff},
    {"grey", 0x808080ff},   {"gray", 0x808080ff},  {"cyan", 0x00ffffff},  {"magenta", 0xff00ffff},
};

std::optional<TagKind> KindFromName(std::string_view name) {
    if (name == "b") return TagKind::Bold;
    if (name == "i") return TagKind::Italic;
    if (name == "size") return TagKind::Size;
    if (name == "color") return TagKind::Color;
    return std::nullopt;
}

/// Parses the inside of `<...>` into a tag token; none for anything that is not a known tag.
std::optional<Token> ParseTag(std::string_view inner, std::string_view source) {
    Token token;
    token.source = source;
    if (!inner.empty() && inner.front() == '/') {
        const auto kind = KindFromName(inner.substr(1));
        if (!kind) return std::nullopt;
        token.type = Token::Close;
        token.kind = *kind;
        return token;
    }

    const size_t equals = inner.find('=');
    const auto kind = KindFromName(inner.substr(0, equals));
    if (!kind) return std::nullopt;
    token.type = Token::Open;
    token.kind = *kind;
    const bool hasValue = equals != std::string_view::npos;
    const std::string_view value = hasValue ? inner.substr(equals + 1) : std::string_view();

    switch (*kind) {
        case TagKind::Bold:
        case TagKind::Italic:
            if (hasValue) return std::nullopt;
            return token;
        case TagKind::Size: {
            const char* end = value.data() + value.size();
            const auto [ptr, ec] = std::from_chars(value.data(), end, token.size);
            if (value.empty() || ec != std::errc() || ptr != end || token.size <= 0) {
                return std::nullopt;
            }
            return token;
        }
        case TagKind::Color: {
            const auto color = ParseRichTextColor(value);
            if (!color) return std::nullopt;
            token.color = *color;
            return token;
        }
    }
    return std::nullopt;
}

/// Cuts the source into text and tag tokens. Text that is not a known tag stays text.
std::vector<Token> Tokenize(std::string_view text) {
    std::vector<Token> tokens;
    size_t textStart = 0;
    auto flushText = [&](size_t end) {
        if (end > textStart)
            tokens.push_back({Token::Text, {}, text.substr(textStart, end - textStart)});
    };
    // The next '>' is looked up once and kept while later '<' come before it, so that a run of
    // '<' is one pass, not one pass each.
    size_t close = 0;
    for (size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        if (close <= at) close = text.find('>', at + 1);
        if (close == std::string_view::npos) break;
        // No tag holds a '<': only the last '<' before the '>' can open one.
        if (text.find('<', at + 1) < close) continue;
        const auto tag =
            ParseTag(text.substr(at + 1, close - at - 1), text.substr(at, close - at + 1));
        if (!tag) continue;
        flushText(at);
        tokens.push_back(*tag);
        textStart = close + 1;
        at = close;
    }
    flushText(text.size());
    return tokens;
}

/// Pairs each close with the innermost open of its kind. Opens left inside a pair unclosed stay
/// literal, as do opens never closed and closes with no open. Each kind keeps its own stack of
/// places in the stack of all opens, so a close finds its partner at once; each open leaves the
/// stacks once.
void MatchTags(std::vector<Token>& tokens) {
    std::vector<size_t> open;                   // token indices, innermost last
    std::array<std::vector<size_t>, 4> ofKind;  // places in `open`, by kind
    auto kindIndex = [](TagKind kind) { return static_cast<size_t>(kind); };
    for (size_t i = 0; i < tokens.size(); ++i) {
        Token& token = tokens[i];
        if (token.type == Token::Open) {
            ofKind[kindIndex(token.kind)].push_back(open.size());
            open.push_back(i);
        } else if (token.type == Token::Close) {
            std::vector<size_t>& mine = ofKind[kindIndex(token.kind)];
            if (mine.empty()) continue;
            const size_t place = mine.back();
            // The opens inside the pair stay literal and leave the stacks.
            while (open.size() > place + 1) {
                ofKind[kindIndex(tokens[open.back()].kind)].pop_back();
                open.pop_back();
            }
            tokens[open.back()].literal = false;
            token.literal = false;
            open.pop_back();
            mine.pop_back();
        }
    }
}

struct Style {
    bool bold = false;
    bool italic = false;
    int size = 0;
    std::optional<uint32_t> color;
};

void Append(std::vector<TextRun>& runs, std::string_view text, const Style& style) {
    if (text.empty()) return;
    if (!runs.empty()) {
        TextRun& last = runs.back();
        if (last.bold == style.bold && last.italic == style.italic && last.size == style.size &&
            last.color == style.color) {
            last.text += text;
            return;
        }
    }
    runs.push_back({std::string(text), style.bold, style.italic, style.size, style.color});
}

}  // namespace

std::optional<uint32_t> ParseRichTextColor(std::string_view value) {
    if (!value.empty() && value.front() == '#') {
        const std::string_view hex = value.substr(1);
        if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
        uint32_t rgba = 0;
        const auto [ptr, ec] = std::from_chars(hex.data(), hex.data() + hex.size(), rgba, 16);
        if (ec != std::errc() || ptr != hex.data() + hex.size()) return std::nullopt;
        return hex.size() == 6 ? (rgba << 8) | 0xffu : rgba;
    }
    for (const NamedColor& named : kNamedColors) {
        if (named.name == value) return named.rgba;
    }
    return std::nullopt;
}

std::vector<TextRun> ParseRichText(std::string_view text) {
    std::vector<Token> tokens = Tokenize(text);
    MatchTags(tokens);

    // Walk the tokens with a stack of styles: a matched open pushes, its close pops. Matching
    // guarantees the close of a pair always meets its own open on top.
    std::vector<Style> styles{Style{}};
    std::vector<TextRun> runs;
    for (const Token& token : tokens) {
        if (token.type == Token::Text || token.literal) {
            Append(runs, token.source, styles.back());
            continue;
        }
        if (token.type == Token::Close) {
            styles.pop_back();
            continue;
        }
        Style style = styles.back();
        switch (token.kind) {
            case TagKind::Bold:
                style.bold = true;
                break;
            case TagKind::Italic:
                style.italic = true;
                break;
            case TagKind::Size:
                style.size = token.size;
                break;
            case TagKind::Color:
                style.color = token.color;
                break;
        }
        styles.push_back(style);
    }
    return runs;
}

std::string StripRichText(std::string_view text) {
    std::string visible;
    for (const TextRun& run : ParseRichText(text))
        visible += run.text;
    return visible;
}

}  // namespace engine
