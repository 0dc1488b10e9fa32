/*
 * Builds a hidden consent dialog by code and runs it from opening to answer. Build ties each
 * button to a method by name through DeclareOperations; Open stores the two callbacks and
 * activates the object, which brings WhenEnabled to clear the last answer. The tick object's own
 * active flag is the only record of consent: SetCheckBox flips it, and OnOkCallback reads it
 * through AgreeTreaty. Either answer runs its callback first and then hides the dialog, which
 * stays built for the next opening.
 */
#include "game/startup/UserTreatyPanel.h"

#include <utility>

#include "game/data/tables/ConfigStringData.h"
#include "game/device/WebViewPage.h"
#include "game/services/ui/UIUtility.h"
#include "game/startup/StartupWidgets.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/UICollider.h"
#include "platform/ui/ScrollListDrag.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/AtlasImage.h"

using platform::SceneObject;

namespace {

// The dialog shows a summary; the full terms are the page behind the link.
constexpr const char* kTermsText =
    "歡迎使用本遊戲。\n"
    "1. 帳號僅限本人使用，請勿轉讓或出借。\n"
    "2. 遊戲內虛擬物品之所有權屬於營運方。\n"
    "3. 禁止使用外掛或任何破壞遊戲公平性之行為。\n"
    "4. 營運方得因維護或更新暫停服務。\n"
    "完整條款請點選下方連結查看。";

}  // namespace

// Replaces the callbacks of an earlier opening; an empty one is skipped when its button closes the
// dialog. Activation comes before the pop-in and the task, so both start on a dialog that
// WhenEnabled has reset.
void UserTreatyPanel::Open(Callback confirm, Callback cancel) {
    Confirm = std::move(confirm);
    Cancel = std::move(cancel);
    Object().SetActive(true);
    if (main) UIUtility::PopUp(main.Get(), kPopInSeconds, kPopInSound);
    RunTask(ScrollToTop());
}

// Waits one frame, then at most 30 more while the x scale is zero or less, so a frame that never
// grows cannot hold the task forever.
platform::Task UserTreatyPanel::ScrollToTop() {
    // The text is laid out by then.
    co_await platform::NextFrame{};
    // A frame that pops in starts at scale zero, where the text has no extent to scroll by; the pop-in
    // grows it within its own time.
    for (int frame = 0; main && main->GetTransform().LocalScale().x <= 0 && frame < 30; ++frame)
        co_await platform::NextFrame{};
    if (platform::ScrollList* view = ContentScrollView.Get()) view->ResetPosition();
}

// Reads the tick's own flag rather than its visibility, so a hidden parent does not change the
// answer. A missing tick counts as no consent.
bool UserTreatyPanel::AgreeTreaty() const {
    return Checked && Checked->ActiveSelf();
}

void UserTreatyPanel::SetCheckBox() {
    if (Checked) Checked->SetActive(!Checked->ActiveSelf());
}

void UserTreatyPanel::OnOkCallback() {
    if (!AgreeTreaty()) return;
    // Taken first: the callback may open the dialog again with new callbacks.
    if (Callback confirm = Confirm) confirm(Object());
    Close();
}

void UserTreatyPanel::OnNoCallback() {
    // The local copy keeps the running function alive if it replaces Cancel by opening the dialog
    // again. Declining needs no tick.
    if (Callback cancel = Cancel) cancel(Object());
    Close();
}

// Looks the address up at each click, so settings loaded after Build still count. The dialog stays
// open.
void UserTreatyPanel::OnWebLink() {
    const std::string url = ConfigStringData::GetInstance().GetConfig(kTreatyURLKey);
    platform::Log::Warning(url);
    if (WebViewPage* page = webViewPage.Get())
        page->OpenWebview(url, nullptr);
    else
        platform::Log::Warning("The terms dialog has no web view page");
}

void UserTreatyPanel::Close() {
    Object().SetActive(false);
}

void UserTreatyPanel::WhenEnabled() {
    GetTransform().SetLocalScale(localScale);
    if (Checked) Checked->SetActive(false);
}

// These names must match the strings Build hands to the buttons, since a click finds its method by
// name.
void UserTreatyPanel::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("SetCheckBox", &UserTreatyPanel::SetCheckBox);
    ops.Add("OnOkCallback", &UserTreatyPanel::OnOkCallback);
    ops.Add("OnNoCallback", &UserTreatyPanel::OnNoCallback);
    ops.Add("OnWebLink", &UserTreatyPanel::OnWebLink);
}

SceneObject* UserTreatyPanel::Build(platform::SceneManager& scenes, SceneObject* parent, WebViewPage* page) {
    using W = StartupWidgets;
    platform::SceneManager::WakeBatch batch(scenes);
    SceneObject* root = scenes.CreateObject("UserTreaty", parent);
    root->AddComponent<platform::WidgetPanel>()->SetDepth(kDepth);
    auto* panel = root->AddComponent<UserTreatyPanel>();
    if (page) panel->webViewPage = page->HandleOf<WebViewPage>();
    W::Backdrop(scenes, root, 0.6f);

    platform::AtlasImage* window = W::Sprite(scenes, root, "Main", 1, {640, 660});
    window->SetColor({0.14f, 0.16f, 0.22f, 1});
    SceneObject* w = &window->Object();
    panel->main = w->GetHandle();
    W::Label(scenes, w, "Title", 2, 34, {0, 290}, "使用者條款");

    // The terms scroll inside a clipped view.
    SceneObject* content = scenes.CreateObject("Content", w);
    content->GetTransform().SetLocalPosition(platform::Vector2{0, 90});
    auto* clip = content->AddComponent<platform::WidgetPanel>();
    clip->SetDepth(kDepth + 1);
    clip->clipping = platform::UIClipping::SoftClip;
    clip->SetBaseClipRegion({0, 0, 560, 300});
    auto* scroll = content->AddComponent<platform::ScrollList>();
    scroll->movement = platform::ScrollList::Movement::Vertical;
    panel->ContentScrollView = scroll->HandleOf<platform::ScrollList>();
    platform::TextLabel* text = W::Label(scenes, content, "UserTreatyContent", 0, 24, {0, 0}, kTermsText);
    text->alignment = platform::UITextAlignment::Left;
    // The width is fixed at 540, inside the 560 of the clipped view, and the height follows the
    // text, so only vertical scrolling is needed.
    text->SetOverflow(platform::TextLabelOverflow::ResizeHeight);
    text->SetWidth(540);
    text->Object().AddComponent<platform::UICollider>();
    text->Object().AddComponent<platform::ScrollListDrag>();
    panel->UserTreatyContent = text->HandleOf<platform::TextLabel>();

    W::Button(scenes, w, "CheckBox", "我已閱讀並同意使用者條款", 3, {0, -120}, {520, 64}, panel,
              "SetCheckBox");
    // Beside the box rather than in it, so that the tick reads as a mark of its own.
    platform::TextLabel* tick = W::Label(scenes, w, "Checked", 5, 30, {-230, -120}, "✓");
    panel->Checked = tick->Object().GetHandle();
    tick->Object().SetActive(false);
    W::Button(scenes, w, "LinkButton", "查看完整條款", 3, {0, -190}, {300, 56}, panel, "OnWebLink");
    W::Button(scenes, w, "OkButton", "同意", 3, {-140, -270}, {220, 72}, panel, "OnOkCallback");
    W::Button(scenes, w, "NoButton", "不同意", 3, {140, -270}, {220, 72}, panel, "OnNoCallback");

    root->SetActive(false);
    return root;
}
