/*
 * Turns typed text and keys into a value and keeps the label in step with it. Typed characters go
 * through Insert, which validates them one at a time and hands the result to SetValue. Backspace
 * goes to SetValue directly, as do outside callers, who get the limit but no validation. SetValue
 * stores the value, refreshes the label and then runs onChange. Selection comes in through
 * OnSelect and decides whether the default text may show.
 */
#include "platform/ui/TextInput.h"

#include "platform/core/Text.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIText.h"

namespace platform {

namespace {

// The input whose onSubmit or onChange actions are running on this thread.
thread_local TextInput* current = nullptr;

// Decodes UTF-8 into code points; a broken byte becomes U+FFFD.
std::u32string Decode(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const Utf8Step step = Utf8At(s, i);
        out += step.codePoint;
        // A broken byte is stepped over alone, so decoding picks up again at the next byte.
        i += step.valid ? step.length : 1;
    }
    return out;
}

std::string Encode(char32_t c) {
    std::string out;
    AppendUtf8(out, c);
    return out;
}

bool IsDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}
bool IsLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

}  // namespace

TextInput* TextInput::Current() {
    return current;
}

void TextInput::DeclareOperations(OperationTable& ops) {
    ops.Add("OnSelect", &TextInput::OnSelect);
    ops.Add("OnInput", &TextInput::OnInput);
    ops.Add("OnKey", &TextInput::OnKey);
}

void TextInput::SetValue(std::string value) {
    if (characterLimit > 0 && UIText::CharacterCount(value) > static_cast<size_t>(characterLimit))
        value = UIText::Left(value, static_cast<size_t>(characterLimit));
    // Compared after the cut: with limit 3 and value abc, setting abcd is no change and onChange
    // stays silent.
    if (value == value_) {
        UpdateLabel();
        return;
    }
    value_ = std::move(value);
    Object().Manager().NoteChange();
    UpdateLabel();
    // Restored afterwards rather than cleared, so an action that changes another input still finds
    // the right Current when that change returns.
    TextInput* before = current;
    current = this;
    EventAction::Execute(onChange, value_);
    current = before;
}

void TextInput::SetDefaultText(std::string text) {
    defaultText_ = std::move(text);
    Object().Manager().NoteChange();
    UpdateLabel();
}

void TextInput::SetSelected(bool selected) {
    if (selected) {
        WidgetCamera::SetSelectedObject(&Object());
    } else if (WidgetCamera::SelectedObject() == &Object()) {
        WidgetCamera::SetSelectedObject(nullptr);
    }
    // Covers the case where the camera's selection did not already deliver OnSelect; if it did,
    // the flags match and nothing runs twice.
    if (selected_ != selected) OnSelect(selected);
}

char32_t TextInput::Validate(const std::string& text, char32_t c) const {
    switch (validation) {
        case Validation::None:
            break;
        case Validation::Integer:
            // The text holds what has been accepted so far, so a minus passes only as the first
            // character.
            if (!IsDigit(c) && !(c == U'-' && text.empty())) return 0;
            break;
        case Validation::Float:
            if (IsDigit(c)) break;
            if (c == U'-' && text.empty()) break;
            if (c == U'.' && text.find('.') == std::string::npos) break;
            return 0;
        case Validation::Alphanumeric:
            if (!IsDigit(c) && !IsLetter(c)) return 0;
            break;
        case Validation::Username:
            if (c >= U'A' && c <= U'Z') c = c - U'A' + U'a';
            if (!IsDigit(c) && !IsLetter(c) && c != U'_') return 0;
            break;
        case Validation::Name: {
            // An empty text counts as following a space, so the first letter is raised and a
            // leading space refused.
            char last = text.empty() ? ' ' : text.back();
            if (c == U' ') return last == ' ' ? 0 : c;
            if (!IsLetter(c)) return 0;
            if (last == ' ' && c >= U'a' && c <= U'z') c = c - U'a' + U'A';
            if (last != ' ' && c >= U'A' && c <= U'Z') c = c - U'A' + U'a';
            break;
        }
        case Validation::Filename:
            // The literal's closing zero is part of the range and has to be skipped.
            for (char32_t bad : U"/\\:*?\"<>|")
                if (bad != 0 && c == bad) return 0;
            break;
    }
    if (c == U'\n' || c == U'\r') return 0;  // one line
    if (onValidate) c = onValidate(text, c);
    return c;
}

void TextInput::Insert(const std::string& text) {
    // Works on a copy that grows with each accepted character, so validation sees the earlier ones
    // and SetValue is called once, at the end.
    std::string value = value_;
    size_t count = UIText::CharacterCount(value);
    for (char32_t c : Decode(text)) {
        if (characterLimit > 0 && count >= static_cast<size_t>(characterLimit)) break;
        char32_t accepted = Validate(value, c);
        if (accepted == 0) continue;
        value += Encode(accepted);
        ++count;
    }
    SetValue(std::move(value));
}

void TextInput::Submit() {
    TextInput* before = current;
    current = this;
    EventAction::Execute(onSubmit, value_);
    current = before;
}

void TextInput::UpdateLabel() {
    TextLabel* l = label.Get();
    if (!l) return;
    if (value_.empty() && !selected_) {
        l->SetText(defaultText_);
        return;
    }
    if (inputType == InputType::Password) {
        // One star for each character, not each byte.
        l->SetText(std::string(UIText::CharacterCount(value_), '*'));
    } else {
        l->SetText(value_);
    }
}

void TextInput::OnSelect(bool selected) {
    selected_ = selected;
    Object().Manager().NoteChange();
    UpdateLabel();
}

void TextInput::OnInput(std::string text) {
    if (!IsActiveAndEnabled()) return;
    Insert(text);
}

void TextInput::OnKey(UIKey key) {
    if (!IsActiveAndEnabled()) return;
    if (key == UIKey::Return) {
        Submit();
    } else if (key == UIKey::Backspace && !value_.empty()) {
        size_t n = UIText::CharacterCount(value_);
        SetValue(UIText::Left(value_, n - 1));
    } else if (key == UIKey::Escape) {
        RemoveFocus();
    }
}

}  // namespace platform
