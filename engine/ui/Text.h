#pragma once
/// A text label. Its text may carry rich-text tags (<b>, <i>, <size=N>, <color=...>).

#include <string>

#include "engine/core/Reflection.h"

namespace engine {

class Text : public Component {
public:
    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

    static void Describe(TypeBuilder<Text>& t);

private:
    std::string text_;
};

}  // namespace engine
