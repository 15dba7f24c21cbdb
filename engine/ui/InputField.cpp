#include "engine/ui/InputField.h"

#include "engine/core/Codecs.h"

namespace engine {

void InputField::SetText(std::string text) {
    if (text != text_) {
        text_ = std::move(text);
        onValueChanged.Invoke(text_);
    }
    onEndEdit.Invoke(text_);
}

bool InputField::SetTextByPlayer(std::string text) {
    if (!AcceptsInput()) return false;
    SetText(std::move(text));
    return true;
}

std::string InputField::DisplayText() const {
    if (contentType != ContentType::Password) return text_;
    // One mark per character, not per byte of UTF-8.
    size_t characters = 0;
    for (unsigned char c : text_) {
        if ((c & 0xC0) != 0x80) ++characters;
    }
    return std::string(characters, '*');
}

void InputField::Describe(TypeBuilder<InputField>& t) {
    t.Name("InputField");
    // Dumps show a password as the field does, one mark a character: never in the clear.
    t.Property<std::string>(
        "text", [](const InputField& x) { return x.DisplayText(); },
        [](InputField& x, std::string v) { x.SetTextWithoutNotify(std::move(v)); });
    t.Field("contentType", &InputField::contentType);
    t.Field("interactable", &Selectable::interactable);
    t.Field("onValueChanged", &InputField::onValueChanged);
    t.Field("onEndEdit", &InputField::onEndEdit);
    t.Operation("SetText", &InputField::SetText);
}

}  // namespace engine
