#pragma once
// The modal message box of a scene, in five presentations through four Show forms:
//
//   box->Show(title, "Loading...");                         a notice without buttons; the caller closes it
//   box->Show(title, question, onYes, onNo);                Yes and No
//   box->Show(title, text, nullptr, nullptr, onClose);      an acknowledgement: one button, calling `cancel`
//   box->Show(title, text, onText, onNo, 12, TextInput::Validation::Alphanumeric);   a one-line text prompt
//   box->Show(title, text, onAmount, onNo, maxAmount);      an amount picker from 1 to maxAmount
//
// A title left empty reads "提示"; the two characters backslash and n in a message break the line. Yes,
// text and amount callbacks run after the box has closed (so they may show a new box on it); No and
// Cancel callbacks run before it closes (so a box they show is closed at once). Showing over an open box
// replaces its content and callbacks; the earlier callbacks are never called.
//
// The references are set where the box is made (the built-in template "[UI] MsgBox" sets them all); the
// count label may be absent.
#include <cfloat>
#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"
#include "platform/ui/TextInput.h"

namespace platform {
class TextLabel;
}

class MsgBoxPanel : public platform::Component {
public:
    // Receives the box's own object.
    using Callback = std::function<void(platform::SceneObject&)>;
    // Receives the text as typed.
    using Callback_Input = std::function<void(const std::string&)>;
    // Receives the chosen amount.
    using Callback_Num = std::function<void(int)>;

    static constexpr const char* kDefaultTitle = "提示";
    static constexpr const char* kClickSound = "SFX/se_click";
    static constexpr const char* kPopInSound = "SFX/connect";
    static constexpr float kPopInSeconds = 0.15f;

    platform::Handle<platform::TextLabel> Title;
    platform::Handle<platform::TextLabel> Message;
    platform::Handle<platform::SceneObject> YesButton;
    platform::Handle<platform::SceneObject> NoButton;
    platform::Handle<platform::SceneObject> CancelButton;
    platform::Handle<platform::TextInput> input;
    platform::Handle<platform::SceneObject> NumObject;
    platform::Handle<platform::TextLabel> CountLabel;
    // What pops in when the box is shown.
    platform::Handle<platform::SceneObject> GO;
    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&MsgBoxPanel::Title, &MsgBoxPanel::Message, &MsgBoxPanel::YesButton,
                                      &MsgBoxPanel::NoButton, &MsgBoxPanel::CancelButton, &MsgBoxPanel::input,
                                      &MsgBoxPanel::NumObject, &MsgBoxPanel::CountLabel, &MsgBoxPanel::GO);
    }

    Callback yes;
    Callback no;
    Callback cancel;
    Callback_Input inputYes;
    Callback_Num numYes;

    int maxUseCounts = 1;
    int useCount = 1;

    // Hold to repeat, timed by the real-time counter.
    float startHoldRange = 0.5f;
    float modifiedRate_One = 0.08f;
    float modifiedRate_Ten = 0.24f;
    // Real time of the press or the last repeat; the largest float while nothing is pressed.
    float startPress = FLT_MAX;
    bool onHold = false;
    float modifiedRate = 0;
    int modifiedTimes = 0;
    // +1, -1, +10, -10, or 0 while idle.
    int modifiedRange = 0;

    void Show(const std::string& title, const std::string& msg);
    // Yes and No when `yes` is given; otherwise only the Cancel button.
    void Show(const std::string& title, const std::string& msg, Callback yes, Callback no = nullptr,
              Callback cancel = nullptr);
    void Show(const std::string& title, const std::string& msg, Callback_Input inputYes, Callback no,
              int textLimit, platform::TextInput::Validation validation);
    void Show(const std::string& title, const std::string& msg, Callback_Num yes, Callback no,
              int maxUseCount);

    // The message only, with the same line breaks.
    void UpdateMsg(const std::string& msg);
    void Close();
    // After `delay` seconds of game time, on the persistent task host, so that it outlives whoever asked;
    // at once when `delay` is 0 or less. A box shown again meanwhile is closed all the same.
    void Close(float delay);

    // The buttons.
    void OkCallback();
    void NoCallback();
    void CancelCallback();
    // The amount controls: one step per click; a press held for startHoldRange repeats.
    void AmountUp();
    void AmountDown();
    void OnPressAmountUp();
    void OnPressAmountDown();
    void OnRelease();

    // The text with each backslash-n turned into a line break.
    static std::string BreakLines(const std::string& text);

    // Told of every Show of every box of the current engine once the box is open with its new content
    // (the client's text view of the screen listens). Answers an id for RemoveShowListener.
    using ShowListener = std::function<void(const MsgBoxPanel& box)>;
    static int AddShowListener(ShowListener listener);
    static void RemoveShowListener(int id);

    static void DeclareOperations(platform::OperationTable& ops);

protected:
    void WhenEnabled() override;
    void WhenDisabled() override;
    void Update() override;

private:
    void Reset(const std::string& title, const std::string& msg);
    void Open();
    void StartHold(int range);
    void EndHold();
    void RefreshCount();
    void PlayClick();
};
