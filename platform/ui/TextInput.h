#pragma once
// A one-line text input. A press selects it; typed text (the UI camera's "OnInput") goes through the
// validation and the character limit; Return submits. Its label shows the value, or the default text
// while the value is empty and the input is not selected.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"
#include "platform/ui/WidgetCamera.h"
#include "platform/ui/EventAction.h"

namespace platform {

class TextLabel;

class TextInput : public Component {
public:
    enum class Validation {
        None,
        Integer,       // digits, with a minus sign first
        Float,         // digits, one point, a minus sign first
        Alphanumeric,  // letters A-Z, a-z and digits
        Username,      // lower-case letters, digits and '_'; capitals are lowered
        Name,          // letters and single spaces; each word starts with a capital
        Filename,      // anything but / \ : * ? " < > |
    };
    enum class InputType { Standard, AutoCorrect, Password };

    Handle<TextLabel> label;
    Validation validation = Validation::None;
    InputType inputType = InputType::Standard;
    // Characters (code points); 0 for no limit.
    int characterLimit = 0;
    // Runs after the built-in validation for each typed character; answers the character to insert,
    // or 0 to refuse it.
    std::function<char32_t(const std::string& text, char32_t added)> onValidate;
    std::vector<EventAction> onSubmit;
    // With the new value as the event argument.
    std::vector<EventAction> onChange;
    static constexpr auto CopyMembers() {
        return CopyRemapped(&TextInput::label, &TextInput::onSubmit, &TextInput::onChange);
    }

    const std::string& Value() const { return value_; }
    // Cut to the character limit; notifies onChange when it changes.
    void SetValue(std::string value);
    const std::string& DefaultText() const { return defaultText_; }
    void SetDefaultText(std::string text);
    bool IsSelected() const { return selected_; }
    // Selects it through the UI camera (as a press would) or lets the selection go.
    void SetSelected(bool selected);
    void RemoveFocus() { SetSelected(false); }

    // Typed text: each character is validated and the limit applied.
    void Insert(const std::string& text);
    void Submit();
    // Refreshes the label from the value and default text.
    void UpdateLabel();

    // The input being submitted or changed, or null.
    static TextInput* Current();

    static void DeclareOperations(OperationTable& ops);

protected:
    void Start() override { UpdateLabel(); }

    void OnSelect(bool selected);
    void OnInput(std::string text);
    void OnKey(UIKey key);

private:
    char32_t Validate(const std::string& text, char32_t c) const;

    std::string value_;
    std::string defaultText_;
    bool selected_ = false;
};

}  // namespace platform
