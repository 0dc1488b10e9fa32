/*
 * Runs a reusable message box with plain, yes/no, text input and amount variants. Show clears the
 * previous use through Reset, turns on the parts its variant needs and calls Open, which activates
 * the object and informs the show listeners. The buttons arrive as named operations that run the
 * stored callbacks and close the box. For a held amount button, StartHold sets the shared hold
 * fields, Update repeats the step from them, and EndHold puts them back to rest.
 */
#include "game/services/ui/MsgBoxPanel.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "game/services/CoroutineHub.h"
#include "game/services/SystemSFX.h"
#include "game/services/ui/UIUtility.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Task.h"
#include "platform/ui/TextLabel.h"

using platform::SceneObject;

namespace {

// Times are kept in single precision; a repeat due on this very frame must not slip to the next one
// through rounding.
constexpr float kTimeTolerance = 1e-4f;

// Parts that a scene leaves unset are skipped.
void SetShown(const platform::Handle<SceneObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

struct ShowListeners {
    std::vector<std::pair<int, MsgBoxPanel::ShowListener>> listeners;
    // Counts up and is not wound back on removal, so an old id does not come to mean a newer
    // listener.
    int nextId = 1;
};

// Holds a handle instead of a pointer because the box may be destroyed during the wait; it is
// tested again afterwards. A delay of 0 or less closes without waiting.
platform::Task CloseAfter(platform::Handle<MsgBoxPanel> box, float delay) {
    if (delay > 0) co_await platform::DelaySeconds{delay};
    if (box) box->Close();
}

}  // namespace

// Turns the two characters backslash and n into one line break, so four characters such as a\nb
// become three. Other backslashes are copied as they are, including one at the very end, where the
// length check prevents a read past the text.
std::string MsgBoxPanel::BreakLines(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// OkCallback runs whichever of the three yes callbacks are set, so all of them must be emptied
// here, or one from an earlier show would run along with the new one.
void MsgBoxPanel::Reset(const std::string& title, const std::string& msg) {
    yes = nullptr;
    no = nullptr;
    cancel = nullptr;
    inputYes = nullptr;
    numYes = nullptr;
    SetShown(YesButton, false);
    SetShown(NoButton, false);
    SetShown(CancelButton, false);
    if (input) input->Object().SetActive(false);
    SetShown(NumObject, false);
    if (Title) Title->SetText(title.empty() ? kDefaultTitle : title);
    if (Message) Message->SetText(BreakLines(msg));
}

void MsgBoxPanel::Open() {
    // Activated first, so that listeners see a box that is already open.
    Object().SetActive(true);
    auto* shows = Object().Manager().GetEngine().Find<ShowListeners>();
    if (!shows) return;
    // A copy: a listener may add or remove listeners.
    const auto listeners = shows->listeners;
    // Because of the copy, a listener removed during this loop is still called for this show, and
    // one added waits for the next.
    for (const auto& [id, listener] : listeners)
        if (listener) listener(*this);
}

int MsgBoxPanel::AddShowListener(ShowListener listener) {
    auto& shows = platform::Engine::Require().Single<ShowListeners>();
    const int id = shows.nextId++;
    shows.listeners.emplace_back(id, std::move(listener));
    return id;
}

void MsgBoxPanel::RemoveShowListener(int id) {
    if (auto* shows = platform::Engine::Require().Find<ShowListeners>())
        std::erase_if(shows->listeners, [id](const auto& entry) { return entry.first == id; });
}

void MsgBoxPanel::Show(const std::string& title, const std::string& msg) {
    Reset(title, msg);
    Open();
}

void MsgBoxPanel::Show(const std::string& title, const std::string& msg, Callback yesCallback,
                       Callback noCallback, Callback cancelCallback) {
    Reset(title, msg);
    // Without a yes callback there is nothing to confirm, so the box offers only the cancel
    // button.
    if (yesCallback) {
        SetShown(YesButton, true);
        SetShown(NoButton, true);
        yes = std::move(yesCallback);
    } else {
        SetShown(CancelButton, true);
    }
    no = std::move(noCallback);
    cancel = std::move(cancelCallback);
    Open();
}

void MsgBoxPanel::Show(const std::string& title, const std::string& msg, Callback_Input inputYesCallback,
                       Callback noCallback, int textLimit, platform::TextInput::Validation validation) {
    Reset(title, msg);
    SetShown(YesButton, true);
    SetShown(NoButton, true);
    if (input) {
        input->Object().SetActive(true);
        input->characterLimit = textLimit;
        input->validation = validation;
        // The field is shared between shows and would otherwise still hold the text typed last
        // time.
        input->SetDefaultText("");
        input->SetValue("");
    }
    inputYes = std::move(inputYesCallback);
    no = std::move(noCallback);
    Open();
}

void MsgBoxPanel::Show(const std::string& title, const std::string& msg, Callback_Num yesCallback,
                       Callback noCallback, int maxUseCount) {
    Reset(title, msg);
    SetShown(YesButton, true);
    SetShown(NoButton, true);
    SetShown(NumObject, true);
    maxUseCounts = maxUseCount;
    useCount = 1;
    RefreshCount();
    numYes = std::move(yesCallback);
    no = std::move(noCallback);
    Open();
}

void MsgBoxPanel::UpdateMsg(const std::string& msg) {
    if (Message) Message->SetText(BreakLines(msg));
}

void MsgBoxPanel::Close() {
    if (Message) Message->SetText("");
    Object().SetActive(false);
}

void MsgBoxPanel::Close(float delay) {
    CoroutineHub::GetInstance()->RunTask(CloseAfter(HandleOf<MsgBoxPanel>(), delay));
}

// Closes before it calls back, so a callback may show this same box again and leave it open.
void MsgBoxPanel::OkCallback() {
    PlayClick();
    // Taken before the close: a callback that shows a new box replaces these fields while it runs.
    Callback yesCallback = yes;
    Callback_Input inputCallback = inputYes;
    Callback_Num numCallback = numYes;
    std::string text = input ? input->Value() : std::string();
    int amount = useCount;
    bool hasInput = static_cast<bool>(input);
    Close();
    if (yesCallback) yesCallback(Object());
    // An input callback is skipped when the box has no input field, since there is no text to hand
    // over.
    if (inputCallback && hasInput) inputCallback(text);
    if (numCallback) numCallback(amount);
}

void MsgBoxPanel::NoCallback() {
    PlayClick();
    // The local copy keeps the function alive if it replaces the field while running. The close
    // comes last here, unlike in OkCallback.
    if (Callback noCallback = no) noCallback(Object());
    Close();
}

void MsgBoxPanel::CancelCallback() {
    PlayClick();
    if (Callback cancelCallback = cancel) cancelCallback(Object());
    Close();
}

void MsgBoxPanel::AmountUp() {
    // Outside a hold modifiedRange is 0 and a click counts as 1; during a hold it is the current
    // step.
    useCount += modifiedRange != 0 ? modifiedRange : 1;
    // With a limit of 99, a step of 10 from 95 gives 105, is cut to 99 and ends the hold.
    if (useCount > maxUseCounts) {
        useCount = maxUseCounts;
        EndHold();
    }
    if (useCount <= 0) {
        useCount = 1;
        EndHold();
    }
    RefreshCount();
}

void MsgBoxPanel::AmountDown() {
    // The range is negative while counting down, hence abs. From 5 a step of 10 gives -5, which
    // becomes 1 and ends the hold.
    useCount -= modifiedRange != 0 ? std::abs(modifiedRange) : 1;
    if (useCount <= 0) {
        useCount = 1;
        EndHold();
    }
    RefreshCount();
}

void MsgBoxPanel::OnPressAmountUp() {
    StartHold(1);
}

void MsgBoxPanel::OnPressAmountDown() {
    StartHold(-1);
}

void MsgBoxPanel::OnRelease() {
    EndHold();
}

// The sign of range is the direction. Real time is used, so pausing or slowing the game does not
// affect the hold.
void MsgBoxPanel::StartHold(int range) {
    startPress = static_cast<float>(platform::Engine::Require().GetTime().RealtimeSinceStartup());
    modifiedTimes = 0;
    modifiedRange = range;
    modifiedRate = modifiedRate_One;
}

void MsgBoxPanel::EndHold() {
    // With a start this far ahead now - startPress is hugely negative, so Update returns at its
    // first check until the next press.
    startPress = FLT_MAX;
    onHold = false;
    modifiedTimes = 0;
    modifiedRange = 0;
}

// Works in two stages: the press must first last startHoldRange, after which a step follows
// whenever modifiedRate has passed. The first step is still measured from the press itself, so it
// can come in the frame that starts the hold.
void MsgBoxPanel::Update() {
    float now = static_cast<float>(platform::Engine::Require().GetTime().RealtimeSinceStartup());
    if (!onHold) {
        if (now - startPress < startHoldRange - kTimeTolerance) return;
        onHold = true;
    }
    if (now - startPress < modifiedRate - kTimeTolerance) return;
    startPress = now;
    modifiedTimes += 1;
    // The first ten repeats move by 1 and later ones by 10: held up from 1, the count reaches 11
    // after ten repeats and 21 on the eleventh, if the limit allows.
    if (modifiedTimes > 10) {
        modifiedRate = modifiedRate_Ten;
        modifiedRange = modifiedRange < 0 ? -10 : 10;
    }
    if (modifiedRange > 0)
        AmountUp();
    else if (modifiedRange < 0)
        AmountDown();
}

void MsgBoxPanel::RefreshCount() {
    if (CountLabel) CountLabel->SetText(std::to_string(useCount));
}

void MsgBoxPanel::PlayClick() {
    SystemSFX::GetInstance()->Play(kClickSound);
}

void MsgBoxPanel::WhenEnabled() {
    UIUtility::PopUpZ(GO.Get(), kPopInSeconds, kPopInSound);
}

void MsgBoxPanel::WhenDisabled() {
    // A hidden box takes no presses; a hold must not go on when it is shown again.
    EndHold();
}

// Callers find these methods by the strings, so a string must stay the same even if its method is
// renamed.
void MsgBoxPanel::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("OkCallback", &MsgBoxPanel::OkCallback);
    ops.Add("NoCallback", &MsgBoxPanel::NoCallback);
    ops.Add("CancelCallback", &MsgBoxPanel::CancelCallback);
    ops.Add("AmountUp", &MsgBoxPanel::AmountUp);
    ops.Add("AmountDown", &MsgBoxPanel::AmountDown);
    ops.Add("OnPressAmountUp", &MsgBoxPanel::OnPressAmountUp);
    ops.Add("OnPressAmountDown", &MsgBoxPanel::OnPressAmountDown);
    ops.Add("OnRelease", &MsgBoxPanel::OnRelease);
}
