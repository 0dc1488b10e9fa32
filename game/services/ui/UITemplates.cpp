/*
 * Builds the widget trees of the message box, the tip banners and the loading screen in code, and
 * registers a builder for each under its template key. A builder makes a root panel at its own
 * depth, adds the component that runs the window, hangs sprites, labels and buttons below it
 * through the helpers, and stores handles to the parts where a component needs them. The message
 * box and the loading screen are returned inactive, while a tip's root is left active.
 */
#include "game/services/ui/UITemplates.h"

#include <string>

#include "game/services/ui/LoadingAnimation.h"
#include "game/services/ui/LoadingPanel.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/TipObject.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/FadeTween.h"
#include "platform/ui/ScaleTween.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/UICollider.h"
#include "platform/ui/TouchHandlers.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/AtlasImage.h"
#include "platform/ui/TextureImage.h"

using platform::Color;
using platform::SceneManager;
using platform::SceneObject;
using platform::PushButton;
using platform::EventAction;
using platform::TextLabel;
using platform::AtlasImage;
using platform::Vector2;

namespace {

// Larger than any screen in virtual pixels.
constexpr int kFullScreen = 4096;

AtlasImage* Sprite(SceneManager& scenes, SceneObject* parent, const std::string& name, int depth, Vector2 size,
                 Vector2 position = {}) {
    SceneObject* o = scenes.CreateObject(name, parent);
    o->GetTransform().SetLocalPosition(position);
    auto* s = o->AddComponent<AtlasImage>();
    s->SetDepth(depth);
    s->SetDimensions(static_cast<int>(size.x), static_cast<int>(size.y));
    return s;
}

// Sets no dimensions; a label that needs a fixed area, such as the box's message, gets them from
// its builder.
TextLabel* Label(SceneManager& scenes, SceneObject* parent, const std::string& name, int depth, int fontSize,
               Vector2 position = {}, const std::string& text = "") {
    SceneObject* o = scenes.CreateObject(name, parent);
    o->GetTransform().SetLocalPosition(position);
    auto* l = o->AddComponent<TextLabel>();
    l->SetDepth(depth);
    l->SetFontSize(fontSize);
    l->alignment = platform::UITextAlignment::Center;
    l->SetText(text);
    return l;
}

// A sprite that takes touches, with its caption above it.
PushButton* Button(SceneManager& scenes, SceneObject* parent, const std::string& name,
                 const std::string& caption, int depth, Vector2 position, Vector2 size) {
    // The touch area, the button and the sprite share one object, so hiding that object hides the
    // whole control. The caption is a child one depth higher, or the sprite could cover it.
    SceneObject& o = Sprite(scenes, parent, name, depth, size, position)->Object();
    o.AddComponent<platform::UICollider>();
    auto* button = o.AddComponent<PushButton>();
    Label(scenes, &o, "Label", depth + 1, 28, {}, caption);
    return button;
}

// A dimmed layer over the whole screen that keeps touches from what lies below.
void Backdrop(SceneManager& scenes, SceneObject* parent, float dim) {
    // Depth 0 puts it beneath the other widgets of its root. The collider is what stops touches;
    // `dim` is only the opacity of the black, so 0.5 darkens by half.
    AtlasImage* s = Sprite(scenes, parent, "Backdrop", 0, {kFullScreen, kFullScreen});
    s->SetColor({0, 0, 0, dim});
    s->Object().AddComponent<platform::UICollider>();
}

// Gives back a plain pointer, which the builders turn into a shared one with shared_from_this at
// their end. That needs the template to have an owner besides the local pointer here.
SceneObject* Root(SceneManager& scenes, const std::string& name, int depth) {
    auto root = scenes.CreateTemplate(name);
    root->AddComponent<platform::WidgetPanel>()->SetDepth(depth);
    return root.get();
}

// Plus and minus repeat while held: the press and release go to the box above the control.
void BindHold(SceneObject& control, bool up) {
    // The box is looked up from the pressed control at each press, so the handler captures no
    // pointer to one particular box. A control outside a box ignores the press.
    platform::TouchHandlers::Get(control)->onPress.Set([up](SceneObject& o, bool pressed) {
        auto* box = o.GetComponentInParent<MsgBoxPanel>();
        if (!box) return;
        if (!pressed)
            box->OnRelease();
        else if (up)
            box->OnPressAmountUp();
        else
            box->OnPressAmountDown();
    });
}

}  // namespace

// Hands over the builders and builds nothing itself. Both tip keys lead to the same builder, which
// the flag switches between the two looks.
void UITemplates::Register(platform::Resources& resources) {
    resources.RegisterTemplate(kMsgBox, [](SceneManager& scenes) { return BuildMsgBox(scenes); });
    resources.RegisterTemplate(kTips, [](SceneManager& scenes) { return BuildTip(scenes, false); });
    resources.RegisterTemplate(kTipsNegative, [](SceneManager& scenes) { return BuildTip(scenes, true); });
    resources.RegisterTemplate(kLoading, [](SceneManager& scenes) { return BuildLoading(scenes); });
}

std::shared_ptr<SceneObject> UITemplates::BuildMsgBox(SceneManager& scenes) {
    SceneObject* root = Root(scenes, "MsgBox", kMsgBoxDepth);
    auto* box = root->AddComponent<MsgBoxPanel>();
    Backdrop(scenes, root, 0.5f);

    AtlasImage* window = Sprite(scenes, root, "Window", 1, {600, 420});
    window->SetColor({0.16f, 0.18f, 0.24f, 1});
    SceneObject* w = &window->Object();
    box->GO = w->GetHandle();
    box->Title = Label(scenes, w, "Title", 2, 30, {0, 165})->HandleOf<TextLabel>();
    TextLabel* message = Label(scenes, w, "Message", 2, 24, {0, 60});
    message->SetDimensions(540, 130);
    box->Message = message->HandleOf<TextLabel>();

    // The input field and the amount row below are both centred at (0, -40), so they are meant to
    // be shown one at a time.
    AtlasImage* field = Sprite(scenes, w, "Input", 3, {420, 56}, {0, -40});
    field->Object().AddComponent<platform::UICollider>();
    auto* input = field->Object().AddComponent<platform::TextInput>();
    input->label = Label(scenes, &field->Object(), "Label", 4, 24)->HandleOf<TextLabel>();
    box->input = input->HandleOf<platform::TextInput>();

    SceneObject* amount = scenes.CreateObject("NumObject", w);
    amount->GetTransform().SetLocalPosition(Vector2{0, -40});
    PushButton* minus = Button(scenes, amount, "Minus", "-", 3, {-150, 0}, {80, 64});
    // A click and a hold take separate paths: the click calls the named operation, while BindHold
    // reports press and release. The name is a plain string and has to match an operation of the
    // box.
    minus->onClick.push_back(EventAction(box, "AmountDown"));
    BindHold(minus->Object(), false);
    box->CountLabel = Label(scenes, amount, "CountLabel", 3, 30, {}, "1")->HandleOf<TextLabel>();
    PushButton* plus = Button(scenes, amount, "Plus", "+", 3, {150, 0}, {80, 64});
    plus->onClick.push_back(EventAction(box, "AmountUp"));
    BindHold(plus->Object(), true);
    box->NumObject = amount->GetHandle();

    // The yes and no buttons are 220 wide at -140 and 140, covering -250 to -30 and 30 to 250. The
    // cancel button covers -110 to 110 and overlaps both, so it takes the place of the pair.
    PushButton* yesButton = Button(scenes, w, "YesButton", "確定", 3, {-140, -150}, {220, 72});
    yesButton->onClick.push_back(EventAction(box, "OkCallback"));
    box->YesButton = yesButton->Object().GetHandle();
    PushButton* noButton = Button(scenes, w, "NoButton", "取消", 3, {140, -150}, {220, 72});
    noButton->onClick.push_back(EventAction(box, "NoCallback"));
    box->NoButton = noButton->Object().GetHandle();
    PushButton* cancelButton = Button(scenes, w, "CancelButton", "確定", 3, {0, -150}, {220, 72});
    cancelButton->onClick.push_back(EventAction(box, "CancelCallback"));
    box->CancelButton = cancelButton->Object().GetHandle();

    // Every optional part starts hidden, so whatever opens the box has to switch on the ones it
    // needs.
    for (SceneObject* part :
         {&field->Object(), amount, &yesButton->Object(), &noButton->Object(), &cancelButton->Object()})
        part->SetActive(false);
    root->SetActive(false);
    return root->shared_from_this();
}

std::shared_ptr<SceneObject> UITemplates::BuildTip(SceneManager& scenes, bool negative) {
    SceneObject* root = Root(scenes, negative ? "TipsN" : "Tips", kTipsDepth);
    auto* tip = root->AddComponent<TipObject>();

    AtlasImage* band = Sprite(scenes, root, "Background", 0, {640, 130});
    band->SetColor(negative ? Color{0.55f, 0.1f, 0.12f, 0.9f} : Color{0.75f, 0.58f, 0.16f, 0.9f});
    SceneObject* icon = scenes.CreateObject("tex", root);
    // The 96-wide icon covers -298 to -202 inside a band reaching from -320 to 320; the captions
    // are centred at 40 to leave it room.
    icon->GetTransform().SetLocalPosition(Vector2{-250, 0});
    auto* tex = icon->AddComponent<platform::TextureImage>();
    tex->SetDepth(1);
    tex->SetDimensions(96, 96);
    tip->tex = tex->HandleOf<platform::TextureImage>();
    tip->Caption = Label(scenes, root, "Caption", 2, 34, {40, 22})->HandleOf<TextLabel>();
    tip->Subcaption = Label(scenes, root, "Subcaption", 2, 20, {40, -28})->HandleOf<TextLabel>();

    // The banner unfolds, stays, fades out and then removes itself.
    auto* unfold = root->AddComponent<platform::ScaleTween>();
    // Only the y scale starts at 0, so the banner opens vertically at its full width.
    unfold->from = {1, 0, 1};
    unfold->to = platform::Vector3::One();
    unfold->duration = 0.2f;
    unfold->method = platform::PropertyTween::Method::EaseOut;
    auto* fade = root->AddComponent<platform::FadeTween>();
    fade->from = 1;
    fade->to = 0;
    // The fade is not chained to the unfolding, so this delay includes the 0.2 seconds that the
    // unfolding takes.
    fade->delay = kTipShowSeconds;
    fade->duration = kTipFadeSeconds;
    fade->onFinished.push_back(EventAction(tip, "End"));
    return root->shared_from_this();
}

std::shared_ptr<SceneObject> UITemplates::BuildLoading(SceneManager& scenes) {
    SceneObject* root = Root(scenes, "Loading", kLoadingDepth);
    root->AddComponent<LoadingPanel>();
    Backdrop(scenes, root, 0.4f);

    SceneObject* spinner = scenes.CreateObject("Spinner", root);
    auto* animation = spinner->AddComponent<LoadingAnimation>();
    // The count comes from the component itself, so a changed default needs no change here. The
    // dots are all created at the spinner's origin and get their places from SetupCircle, which
    // therefore has to come after the loop.
    for (int i = 0; i < animation->circleAmount; ++i) {
        AtlasImage* dot = Sprite(scenes, spinner, "Dot", 1, {16, 16});
        if (i == 0) animation->circleMaterial = dot->HandleOf<platform::WidgetBase>();
    }
    // Every dot is there already, so the set-up only names, scales and places them.
    animation->SetupCircle();
    root->SetActive(false);
    return root->shared_from_this();
}
