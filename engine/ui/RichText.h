#pragma once
/// Rich text in labels: bold, italic, size and colour tags, nested and closed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// A stretch of visible text drawn in one style.
struct TextRun {
    std::string text;
    bool bold = false;
    bool italic = false;
    /// Font size in points; 0 keeps the label's own size.
    int size = 0;
    /// 0xRRGGBBAA; none keeps the label's own colour.
    std::optional<uint32_t> color;

    bool operator==(const TextRun&) const = default;
};

/// Splits `text` into runs of one style each (neighbouring runs always differ in style). The
/// tags are `<b>`, `<i>`, `<size=N>` (N a positive whole number), `<color=NAME>`,
/// `<color=#RRGGBB>` and `<color=#RRGGBBAA>`, each closed by `</b>`, `</i>`, `</size>` or
/// `</color>`. A tag that is unknown, malformed, never closed, or a close without an open shows as
/// literal text.
std::vector<TextRun> ParseRichText(std::string_view text);

/// The visible text: `text` without the tags that take effect.
std::string StripRichText(std::string_view text);

/// The colour a `<color=...>` value names (a name from the label palette, #RRGGBB or
/// #RRGGBBAA) as 0xRRGGBBAA, or none.
std::optional<uint32_t> ParseRichTextColor(std::string_view value);

}  // namespace engine
