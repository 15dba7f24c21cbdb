#pragma once
/// A one-line text entry field.

#include <string>

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

class InputField : public Selectable {
  public:
    /// What the field holds, which decides how it is shown.
    enum class ContentType { Standard, EmailAddress, Password };

    const std::string& text() const { return text_; }
    /// A whole edit: the changed listeners run when the text changes, then the end-of-edit
    /// listeners run.
    void SetText(std::string text);
    /// The player's whole edit (a scripted step): as SetText when the field accepts input (see
    /// Selectable), nothing otherwise. Returns whether it was accepted.
    bool SetTextByPlayer(std::string text);
    /// Replaces the text without telling any listener.
    void SetTextWithoutNotify(std::string text) { text_ = std::move(text); }
    /// The text as the field shows it: a password as one '*' per character.
    std::string DisplayText() const;

    ContentType contentType = ContentType::Standard;

    /// Told the new text after every change.
    Event<std::string> onValueChanged;
    /// Told the text when an edit ends.
    Event<std::string> onEndEdit;

    static void Describe(TypeBuilder<InputField>& t);

  private:
    std::string text_;
};

}  // namespace engine
