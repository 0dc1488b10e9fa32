/*
 * Turns a tweener's factor into label text: a counted number in one class, a growing prefix of a
 * string in the other. Begin finds the label, keeps a handle to it and sets the ends of the run;
 * each update then goes through SetNumber or SetCurrentIndex, which store the value even when the
 * label is gone.
 */
#include "game/services/ui/TweenLabels.h"

#include <string_view>

#include "game/services/Caption.h"
#include "game/services/ui/TweenHelpers.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/engine/SceneObject.h"

namespace {

std::optional<int> ParseDecimal(std::string_view text) {
    int32_t value = 0;
    if (!platform::ParseInt32(text, value)) return std::nullopt;
    return value;
}

}  // namespace

void TweenNumberLabel::SetNumber(int value) {
    mNumber = value;
    if (platform::TextLabel* label = CurrentLable.Get())
        label->SetText(parseText.empty() ? std::to_string(value)
                                         : Caption::FillPlaceholders(parseText, {std::to_string(value)}));
}

// Moves the goal rather than replacing it: at 40 on a run from 0 to 100, adding 50 gives a
// full-length run from 40 to 150.
void TweenNumberLabel::AddToNumberAndReset(int addNumber) {
    to += static_cast<float>(addNumber);
    from = static_cast<float>(mNumber);
    ReturnToStart();
    PlayOnward();
}

void TweenNumberLabel::SetTextColor(platform::Color textColor) {
    if (platform::TextLabel* label = CurrentLable.Get()) label->SetColor(textColor);
}

void TweenNumberLabel::OnUpdate(float factor, bool) {
    // The cast drops the fraction, so a run from 0 to 10 shows 3 at factor 0.37 and reaches 10
    // only at factor 1.
    SetNumber(static_cast<int>(platform::Lerp(from, to, factor)));
}

TweenNumberLabel* TweenNumberLabel::Begin(platform::SceneObject& object, float duration, float newNumber) {
    auto* label = object.GetComponent<platform::TextLabel>();
    std::optional<int> shown = label ? ParseDecimal(label->Text()) : std::nullopt;
    if (!shown) {
        platform::Log::Warning("TweenNumberLabel needs a label showing a whole number: " + object.Name());
        return nullptr;
    }
    auto* t = PropertyTween::Begin<TweenNumberLabel>(object, duration);
    t->CurrentLable = label->HandleOf<platform::TextLabel>();
    // Sets mNumber too, so that AddToNumberAndReset has the right start before any update has run.
    t->SetNumber(*shown);
    t->from = static_cast<float>(*shown);
    t->to = newNumber;
    return FinishIfInstant(t, duration);
}

void TweenShowLabel::SetCurrentIndex(int index) {
    mCurrentIndex = index;
    if (platform::TextLabel* label = CurrentLable.Get())
        label->SetText(
            std::string(platform::Utf16Prefix(CurrentText, index > 0 ? static_cast<size_t>(index) : 0)));
}

void TweenShowLabel::OnUpdate(float factor, bool) {
    SetCurrentIndex(
        static_cast<int>(platform::Lerp(static_cast<float>(from), static_cast<float>(to), factor)));
}

TweenShowLabel* TweenShowLabel::Begin(platform::SceneObject& object, float duration,
                                      const std::string& targetText) {
    auto* t = PropertyTween::Begin<TweenShowLabel>(object, duration);
    auto* label = object.GetComponent<platform::TextLabel>();
    // Without a label the run still goes on, and SetCurrentIndex only stores the index.
    t->CurrentLable = label ? label->HandleOf<platform::TextLabel>() : platform::Handle<platform::TextLabel>();
    t->CurrentText = targetText;
    t->SetCurrentIndex(0);
    t->from = 0;
    // Counted in the same units as Utf16Prefix cuts by, so factor 1 shows the whole text.
    t->to = static_cast<int>(platform::Utf16Length(targetText));
    return FinishIfInstant(t, duration);
}
