// The story window's layout, built in code: asset packs' UI templates name the type "EventMode" and
// this makes its parts, as a scene editor would have placed them.
#include <string>

#include "game/fighters/TemplateJson.h"
#include "game/lobby/story/EventMode.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/UICollider.h"
#include "platform/ui/EventAction.h"
#include "platform/ui/WidgetPanel.h"

using platform::SceneManager;
using platform::SceneObject;
using platform::EventAction;
using platform::Vector2;

namespace {

// Sizes and positions below are in these units. Positions are offsets from the parent, so a
// full-screen part needs no position of its own.
constexpr int kScreenWidth = 720;
constexpr int kScreenHeight = 1280;

// The position is local to the parent. SkipButton at {-90, 0} inside Controls at {0, 600}
// therefore lies at {-90, 600} from the root, and moving Controls moves its whole row.
SceneObject* Part(SceneObject& parent, const std::string& name, Vector2 position = {}) {
    SceneObject* o = parent.Manager().CreateObject(name, &parent);
    o->GetTransform().SetLocalPosition(position);
    return o;
}

// Fractions of the size are cut off by the casts. Depth ranks widgets within their own panel, a
// higher one in front.
template <typename W>
W* Widget(SceneObject& parent, const std::string& name, int depth, Vector2 size, Vector2 position = {}) {
    auto* w = Part(parent, name, position)->AddComponent<W>();
    w->SetDepth(depth);
    w->SetDimensions(static_cast<int>(size.x), static_cast<int>(size.y));
    return w;
}

platform::TextLabel* Label(SceneObject& parent, const std::string& name, int depth, int fontSize, Vector2 size,
                         Vector2 position = {}) {
    auto* label = Widget<platform::TextLabel>(parent, name, depth, size, position);
    label->SetFontSize(fontSize);
    return label;
}

// A sprite that takes taps and calls `operation` of `target`.
SceneObject* Button(SceneObject& parent, const std::string& name, int depth, Vector2 size, Vector2 position,
                    platform::Component* target, const std::string& operation) {
    // The operation is handed over as a string, so a name that the target's type does not declare
    // still compiles.
    SceneObject& o = Widget<platform::AtlasImage>(parent, name, depth, size, position)->Object();
    o.AddComponent<platform::UICollider>();
    o.AddComponent<platform::PushButton>()->onClick.push_back(EventAction(target, operation));
    return &o;
}

}  // namespace

// Call this once per root: an existing panel or EventMode is adopted, but the child parts are
// created anew on every call. The window keeps handles to the parts it changes later; the others
// are reached only through the object tree.
EventMode* EventMode::BuildLayout(SceneObject& root) {
    // A panel that is already there keeps its own depth. The value 20 ranks the window below the
    // backlog's panel at 40 and the loading panel at 80.
    if (!root.GetComponent<platform::WidgetPanel>()) root.AddComponent<platform::WidgetPanel>()->SetDepth(20);
    auto* window = root.GetComponent<EventMode>();
    if (!window) window = root.AddComponent<EventMode>();
    const Vector2 screen{kScreenWidth, kScreenHeight};

    window->background = Widget<platform::TextureImage>(root, "background", 0, screen)->HandleOf<platform::TextureImage>();
    auto* cover = Widget<platform::AtlasImage>(root, "BlackBG", 1, screen);
    cover->SetColor({0, 0, 0, 1});
    // At full alpha and depth 1 it would hide the background, so it starts switched off.
    cover->Object().SetActive(false);
    window->BlackBG = cover->HandleOf<platform::AtlasImage>();
    // This frame and TexFrame share one rectangle. TexFrame has the higher depth and covers this
    // one when both show a picture.
    window->CGFrame = Widget<platform::TextureImage>(root, "CGFrame", 2, {640, 360}, {0, 200})
                          ->HandleOf<platform::TextureImage>();
    window->TexFrame = Widget<platform::TextureImage>(root, "TexFrame", 3, {640, 360}, {0, 200})
                           ->HandleOf<platform::TextureImage>();
    window->FaceLeft = Widget<platform::TextureImage>(root, "FaceLeft", 4, {400, 600}, {-160, -120})
                           ->HandleOf<platform::TextureImage>();
    // An empty object that cutscene clones are put under.
    window->CutScenePos = Part(root, "CutScenePos")->GetHandle();

    // A tap anywhere on the window goes on with the story.
    Button(root, "TapArea", 5, screen, {}, window, "Next")->GetComponent<platform::AtlasImage>()->SetAlpha(0.01f);
    SceneObject* plate = &Widget<platform::AtlasImage>(root, "NamePlate", 6, {300, 60}, {-180, -400})->Object();
    // The label is a child of the plate, so switching the plate off hides both.
    window->NameLabel = Label(*plate, "NameLabel", 7, 28, {280, 50})->HandleOf<platform::TextLabel>();
    plate->SetActive(false);
    window->Text = Label(root, "Text", 7, 26, {660, 200}, {0, -520})->HandleOf<platform::TextLabel>();

    // Buttons 140 wide stand 180 apart, which leaves gaps of 40. The outer ones reach 270 + 70 =
    // 340 to each side, inside the 360 of half the screen.
    SceneObject* controls = Part(root, "Controls", {0, 600});
    SceneObject* forward = Button(*controls, "FastForwardButton", 8, {140, 60}, {-270, 0}, window, "FastForward");
    // The window keeps this label because its caption changes with fast-forward; the other three
    // buttons have fixed texts set here.
    window->ForwardLabel = Label(*forward, "ForwardLabel", 9, 22, {130, 50})->HandleOf<platform::TextLabel>();
    Label(*Button(*controls, "SkipButton", 8, {140, 60}, {-90, 0}, window, "Skip"), "Label", 9, 22, {130, 50})
        ->SetText("Skip");
    Label(*Button(*controls, "RewindButton", 8, {140, 60}, {90, 0}, window, "Rewind"), "Label", 9, 22, {130, 50})
        ->SetText("Rewind");
    Label(*Button(*controls, "LogButton", 8, {140, 60}, {270, 0}, window, "ShowLogPanel"), "Label", 9, 22,
          {130, 50})
        ->SetText("Log");
    // Hiding the parent hides the whole row, so one entry is enough for all four buttons.
    window->ControllableUI.push_back(controls->GetHandle());

    // The choice list: cards made from a hidden model, laid out in one column.
    SceneObject* options = Part(root, "EventOptionScrollView", {0, 100});
    auto* list = options->AddComponent<BaseScrollView>();
    auto* grid = Part(*options, "Grid")->AddComponent<platform::CellGrid>();
    grid->arrangement = platform::CellGrid::Arrangement::Vertical;
    grid->cellWidth = 600;
    // Cards are 96 high, so a cell of 110 leaves 14 units between them.
    grid->cellHeight = 110;
    grid->pivot = platform::UIPivot::Top;
    list->Grid = grid->HandleOf<platform::UILayout>();
    // The model hangs beside the grid and not in it, so it takes no cell in the column.
    SceneObject* cardObject = &Widget<platform::AtlasImage>(*options, "OptionCard", 10, {580, 96})->Object();
    cardObject->AddComponent<platform::UICollider>();
    auto* card = cardObject->AddComponent<EventOptionCard>();
    // The card hears the click itself; a button delegate to it as well would choose twice per tap.
    cardObject->AddComponent<platform::PushButton>();
    card->msgLabel = Label(*cardObject, "msgLabel", 11, 26, {560, 80})->HandleOf<platform::TextLabel>();
    cardObject->SetActive(false);
    list->ObjectPrefab = card->HandleOf<BaseScrollViewObject>();
    options->SetActive(false);
    window->EventOptionScrollView = list->HandleOf<BaseScrollView>();

    // Depth 30 is above everything else in this panel, the highest being the card text at 11.
    // While active, its collider takes the taps meant for the parts below; it starts inactive so
    // that the window begins unlocked.
    auto* mask = Widget<platform::AtlasImage>(root, "UncontrollableMask", 30, screen);
    mask->SetAlpha(0.01f);
    mask->Object().AddComponent<platform::UICollider>();
    mask->Object().SetActive(false);
    window->UncontrollableMask = mask->Object().GetHandle();

    // The backlog, over everything but the busy overlay.
    SceneObject* log = Part(root, "LogPanel");
    // With a panel of its own, the backlog's depths 0 to 4 count only among its own parts and need
    // not exceed the mask's 30.
    log->AddComponent<platform::WidgetPanel>()->SetDepth(40);
    auto* backlog = log->AddComponent<UILogPanel>();
    auto* logBackdrop = Widget<platform::AtlasImage>(*log, "Backdrop", 0, screen);
    logBackdrop->SetColor({0, 0, 0, 0.8f});
    // The collider stops taps on the open backlog from reaching TapArea and moving the story on.
    logBackdrop->Object().AddComponent<platform::UICollider>();
    auto* logGrid = Part(*log, "Grid", {0, 520})->AddComponent<platform::CellGrid>();
    logGrid->arrangement = platform::CellGrid::Arrangement::Vertical;
    logGrid->cellWidth = 660;
    logGrid->cellHeight = 90;
    logGrid->pivot = platform::UIPivot::Top;
    backlog->Grid = logGrid->HandleOf<platform::CellGrid>();
    backlog->Scroll = Part(*log, "ScrollBar", {340, 0})->AddComponent<platform::ScrollListBar>()->HandleOf<platform::ScrollListBar>();
    SceneObject* entryObject = Part(*log, "LogObject");
    auto* entry = entryObject->AddComponent<UILogObject>();
    // The name spans -320 to -140 and the text -140 to 320, so they meet without overlapping and
    // stay within the 660 wide cell. Changing one width means moving the other label.
    entry->NameLabel = Label(*entryObject, "NameLabel", 2, 24, {180, 40}, {-230, 0})->HandleOf<platform::TextLabel>();
    entry->Label = Label(*entryObject, "Label", 2, 24, {460, 80}, {90, 0})->HandleOf<platform::TextLabel>();
    entryObject->SetActive(false);
    backlog->UILogObjectTemplate = entry->HandleOf<UILogObject>();
    // Aimed at the backlog itself, not at the window as the control row's buttons are.
    Label(*Button(*log, "CloseButton", 3, {140, 60}, {270, 600}, backlog, "Close"), "Label", 4, 22, {130, 50})
        ->SetText("Close");
    log->SetActive(false);
    window->LogPanel = backlog->HandleOf<UILogPanel>();

    SceneObject* loading = Part(root, "Loading");
    // The highest panel: its backdrop dims the window and the backlog, and its collider holds taps
    // back while loading is shown.
    loading->AddComponent<platform::WidgetPanel>()->SetDepth(80);
    window->LoadingGO = loading->AddComponent<LoadingPanel>()->HandleOf<LoadingPanel>();
    auto* loadingBackdrop = Widget<platform::AtlasImage>(*loading, "Backdrop", 0, screen);
    loadingBackdrop->SetColor({0, 0, 0, 0.4f});
    loadingBackdrop->Object().AddComponent<platform::UICollider>();
    loading->SetActive(false);
    return window;
}

void EventMode::RegisterTemplateType(platform::TemplateComponents& types) {
    types.Register("EventMode", [](SceneObject& object, const platform::Json& properties,
                                   const platform::AssetResolver&) -> platform::Status {
        // The layout comes first because the speed is stored in the window it returns. TypingSpeed
        // is the one property read from the template, and the status of that read becomes the
        // result for the whole component.
        EventMode* window = BuildLayout(object);
        return template_json::Read(properties, "TypingSpeed", window->TypingSpeed);
    });
}
