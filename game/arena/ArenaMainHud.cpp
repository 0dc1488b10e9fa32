// The battle controller's heads-up display: the per-frame step (own and ally bars, the announcer's time
// lines, the clock, the revive countdowns), the auto-play and camera-unlock buttons, the panels opened
// over the battle (the equipment scene's read-only dialogs, the settings screen, the statistics window),
// the dormant capture-point watcher, and the battle scene's layout of all of these.
#include <cstdio>
#include <string>
#include <string_view>

#include "game/arena/ArenaCalls.h"
#include "game/arena/ArenaEvent.h"
#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/arena/Radio.h"
#include "game/arena/UIGameRoom.h"
#include "game/data/assets/FileManager.h"
#include "game/data/player/SystemPanel.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/ai/ActionAI.h"
#include "game/realtime/ArenaNetwork.h"
#include "game/screens/equipment/BackpackPanel.h"
#include "game/screens/equipment/CardInformation.h"
#include "game/screens/equipment/WeaponInformation.h"
#include "game/screens/result/StageAnalyticsPanel.h"
#include "game/services/SystemSFX.h"
#include "game/startup/StartupWidgets.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/DragSlider.h"
#include "platform/ui/AtlasImage.h"

namespace {

// A client whose myTeam holds this number gets no bar updates in Update(), while the clock, the
// time lines and the revive countdowns still run for it.
constexpr int kSpectatorTeam = 5566;
constexpr float kFiveMinutes = 300;
constexpr float kTenMinutes = 600;
// The auto-play button's colour while the computer control is off. BuildHud and AutoPlay() share
// it, so a fresh button and one switched off again look the same.
constexpr platform::Color kGrey{0.5f, 0.5f, 0.5f, 1};

// The handle is resolved on each call, and one that resolves to nothing is skipped, so a layout
// may leave out a label.
void SetLabel(const platform::Handle<platform::TextLabel>& label, std::string_view text) {
    if (platform::TextLabel* l = label.Get()) l->SetText(text);
}

// "value / max", formatted in place: the bars are written every frame.
void SetRatioLabel(const platform::Handle<platform::TextLabel>& label, int32_t value, int32_t max) {
    platform::TextLabel* l = label.Get();
    if (!l) return;
    // Two int32 values take at most 11 characters each and the separator 3, so 25 plus the
    // terminator fit in 32. The text is therefore never cut, and n is its true length.
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%d / %d", value, max);
    l->SetText(std::string_view(text, static_cast<size_t>(n)));
}

void SetSlider(const platform::Handle<platform::DragSlider>& slider, float value) {
    if (platform::DragSlider* s = slider.Get()) s->SetValue(value);
}

// A table without a positive maximum shows an empty bar rather than a division by zero.
float Fraction(int32_t value, int32_t max) {
    // The casts come before the division, since 750 / 1000 in integers would give 0 instead of
    // 0.75. The result is not clamped: a value above max yields more than 1.
    return max > 0 ? static_cast<float>(value) / static_cast<float>(max) : 0.0f;
}

// The states in which Update() does its work. In the others, such as EventBossCamera, the whole
// step is skipped, and the revive countdowns wait with it.
bool HudShown(ArenaGameState state) {
    return state == ArenaGameState::Ready || state == ArenaGameState::GameStart ||
           state == ArenaGameState::Result;
}

// hh:mm:ss of whole seconds.
std::string ClockText(float seconds) {
    // The cast drops the fraction: 3725.9 becomes 3725, which splits into 3725 / 3600 = 1, 125 /
    // 60 = 2 and 3725 % 60 = 5, shown as 01:02:05. Hours do not wrap at 24.
    const int s = static_cast<int>(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", s / 3600, (s % 3600) / 60, s % 60);
    return text;
}

}  // namespace

// ---- The HUD step

void ArenaMain::Update() {
    ArenaReferee* referee = ArenaReferee::Instance();
    // Leaving here also leaves lastTime as it was. If the clock passes 300 while the HUD is
    // hidden, say from 299 to 305, the first shown step still sees the crossing and sends the
    // line.
    if (!referee || !HudShown(referee->GameState)) return;

    if (myTeam != kSpectatorTeam) {
        const std::string own = ArenaReferee::LocalFighterName();
        if (ArenaNetwork* me = referee->Find(own)) {
            const int32_t hp = me->Status("HP"), maxHP = me->Status("MaxHP");
            const int32_t sp = me->Status("SP"), maxSP = me->Status("MaxSP");
            SetRatioLabel(hpText, hp, maxHP);
            SetSlider(hpSlider, Fraction(hp, maxHP));
            SetRatioLabel(spText, sp, maxSP);
            SetSlider(spSlider, Fraction(sp, maxSP));
        } else {
            // Runs on each shown step for as long as the local fighter is not registered with the
            // referee. The own labels and bars keep their last contents meanwhile.
            platform::Log::Info("actorNetwork.ContainsKey(" + own + ") == null");
        }
        // Holds references to the arena's own members, so that building the two entries each frame
        // copies neither strings nor handles. They must not outlive the loop.
        struct Ally {
            const std::string& name;
            const platform::Handle<platform::DragSlider>& hp;
            const platform::Handle<platform::DragSlider>& sp;
        };
        for (const Ally& ally : {Ally{gameObjectName_ally1, hpSlider_ally1, spSlider_ally1},
                                 Ally{gameObjectName_ally2, hpSlider_ally2, spSlider_ally2}}) {
            // An empty name marks an unused slot. A name the referee does not know is passed over
            // below without a log line, and that ally's bars keep their last values.
            if (ally.name.empty()) continue;
            if (ArenaNetwork* net = referee->Find(ally.name)) {
                SetSlider(ally.hp, Fraction(net->Status("HP"), net->Status("MaxHP")));
                SetSlider(ally.sp, Fraction(net->Status("SP"), net->Status("MaxSP")));
            }
        }
    }

    ArenaEvent* script = ArenaEvent::Instance();
    // Without a script the time counts as 0: the clock reads 00:00:00, no time line can go out,
    // and lastTime becomes 0 as well.
    const float now = script ? script->gameTime : 0.0f;
    // A line goes out on the step that crosses its mark, with both comparisons strict: 299.9 to
    // 300.1 sends it, and the next step does not, because lastTime is then already above 300.
    if (lastTime < kFiveMinutes && now > kFiveMinutes)
        Radio::SendEvent(Radio::EventType::TIME_5MINS, nullptr);
    // Tested independently of the five-minute mark, so one long step from 299 to 601 sends both
    // lines, the five-minute one first.
    if (lastTime < kTenMinutes && now > kTenMinutes) Radio::SendEvent(Radio::EventType::TIME_10MINS, nullptr);
    if (UIGameRoom* room = UIGameRoom::GetInstance()) {
        const std::string clock = ClockText(now);
        SetLabel(room->GameTimeLabel, clock);
        SetLabel(room->GameTime2Label, clock);
    }
    // Must stay below both crossing tests. Stored any earlier, lastTime would equal now and no
    // crossing would be seen.
    lastTime = now;

    // The countdowns move by frame time rather than by the script's gameTime, and only on steps
    // that got past the state check at the top.
    AdvanceReviveCountdowns(platform::Engine::Require().GetTime().DeltaTime());
}

// ---- Buttons

void ArenaMain::AutoPlay() {
    platform::SceneObject* me = myGameObject.Get();
    auto* ai = me ? me->GetComponent<ActionAI>() : nullptr;
    if (!ai) return;
    // The component's enabled flag is the only record of the mode; the button's colours are
    // derived from it here. Without a fighter or its ActionAI, the press returns before the button
    // changes.
    const bool on = !ai->Enabled();
    ai->SetEnabled(on);
    const platform::Color colour = on ? platform::Color::White() : kGrey;
    if (platform::AtlasImage* sprite = AutoPlaySprite.Get()) sprite->SetColor(colour);
    if (platform::TextLabel* label = AutoPlayLabel.Get()) label->SetColor(colour);
}

// Takes the pressed object, which is the signature DeclareHudOperations registers for a button,
// and ignores it.
void ArenaMain::AutoPlay(platform::SceneObject*) {
    AutoPlay();
}

void ArenaMain::UnLock() {
    platform::SceneObject* me = myGameObject.Get();
    // Clears the flag rather than toggling it, so pressing again changes nothing.
    if (auto* fighter = me ? me->GetComponent<ActionActor>() : nullptr) fighter->isCameraLockOn = false;
}

void ArenaMain::UnLock(platform::SceneObject*) {
    UnLock();
}

// ---- Panels over the battle

namespace {

// Falls back to the arena's own object when no top root is set, so the callers can dereference the
// result without a check.
platform::SceneObject* TopParent(ArenaMain& arena) {
    return arena.OpenUITopTransform.Get() ? arena.OpenUITopTransform.Get() : &arena.Object();
}

// The dialog kept in `kept`, made from its UI template under the top root on first use.
template <typename T>
T* Dialog(ArenaMain& arena, platform::Handle<T>& kept, const char* templateName) {
    // A handle that still resolves is reused, so repeated openings share one window. After a
    // failed template load `kept` stays unset, and the next opening tries the load again.
    if (T* window = kept.Get()) return window;
    FileManager::TemplatePtr made = FileManager::LoadUI(templateName);
    if (!made) {
        platform::Log::Warning(std::string("No UI template \"") + templateName + "\" for the battle");
        return nullptr;
    }
    platform::SceneObject* object = platform::Scenes().CloneObjectAsChild(*TopParent(arena), *made);
    T* window = object->GetComponent<T>();
    if (!window) return nullptr;
    // `template` is required because the type of window depends on T; without it the < would be
    // parsed as a comparison.
    kept = window->template HandleOf<T>();
    return window;
}

// Key is either a UID or a whole record, and picks the matching Open overload of the window at
// compile time. The false passed to Open leaves the window's `controllable` off, and the closing
// callback does nothing.
template <typename T, typename Key>
void OpenReadOnly(ArenaMain& arena, platform::Handle<T>& kept, const char* templateName, const Key& key) {
    // The click sounds before the dialog is looked up, so it is heard even when the template
    // cannot be loaded.
    SystemSFX::GetInstance()->Play("SFX/se_click");
    if (T* window = Dialog(arena, kept, templateName)) window->Open(key, false, [](T*) {});
}

}  // namespace

void ArenaMain::CreateBackpackPanel() {
    // Calling again while the panel exists changes nothing; in particular it does not close a
    // panel the player has open.
    if (backpackPanel) return;
    FileManager::TemplatePtr made = FileManager::LoadUI("BackpackPanel");
    if (!made) {
        platform::Log::Warning("No UI template \"BackpackPanel\" for the battle");
        return;
    }
    platform::SceneObject* object = platform::Scenes().CloneObjectAsChild(*TopParent(*this), *made);
    BackpackPanel* panel = object->GetComponent<BackpackPanel>();
    // Unlike Dialog(), which gives up when the template lacks the component, this adds the missing
    // one.
    if (!panel) panel = object->AddComponent<BackpackPanel>();
    // Creation must not show anything over the battle, so the panel is closed before its handle is
    // published.
    panel->Close();
    backpackPanel = panel->HandleOf<BackpackPanel>();
}

void ArenaMain::OpenWeaponInformation(const std::string& weaponUID) {
    OpenReadOnly(*this, weaponInformation, "WeaponInformation", weaponUID);
}
// Shares the weaponInformation handle with the UID form, so both show their weapon in the same
// window. The armor and card pairs below work the same way.
void ArenaMain::OpenWeaponInformation(const ClientDataRecords::Weapon& weaponData) {
    OpenReadOnly(*this, weaponInformation, "WeaponInformation", weaponData);
}
void ArenaMain::OpenArmorInformation(const std::string& armorUID) {
    OpenReadOnly(*this, armorInformation, "ArmorInformation", armorUID);
}
void ArenaMain::OpenArmorInformation(const ClientDataRecords::Armor& armorData) {
    OpenReadOnly(*this, armorInformation, "ArmorInformation", armorData);
}
void ArenaMain::OpenCardInformation(const std::string& cardUID) {
    OpenReadOnly(*this, cardInformation, "CardInformation", cardUID);
}
void ArenaMain::OpenCardInformation(const ClientDataRecords::Card& cardData) {
    OpenReadOnly(*this, cardInformation, "CardInformation", cardData);
}

void ArenaMain::OpenSystemPanel() {
    SystemSFX::GetInstance()->Play("SFX/se_click");
    // The panel is not created here but in BuildHud. If it was not built, a press gives only the
    // click sound.
    if (SystemPanel* panel = systemPanel.Get()) panel->OpenInArena();
}

void ArenaMain::OpenSystemPanel(platform::SceneObject*) {
    OpenSystemPanel();
}

void ArenaMain::OpenStageAnalyticsPanel(platform::SceneObject*) {
    if (StageAnalyticsPanel* panel = stageAnalyticsPanel.Get()) panel->Open(true, nullptr);
}

// ---- The capture-point watcher

platform::Task ArenaMain::ArenaEventListen() {
    // Counts one-second checks that found no live point since the last request. As a local of the
    // coroutine it survives each suspension.
    int idle = 0;
    for (;;) {
        ArenaReferee* referee = ArenaReferee::Instance();
        // Limited to the room host so that one client asks on behalf of the room. The referee and
        // host role are looked up anew on each pass, since either may change while the task is
        // suspended.
        const bool watching = referee && referee->GameState == ArenaGameState::GameStart &&
                              platform::net::MultiplayerClient::Get().IsRoomHost();
        if (!watching) {
            // Without this suspension the loop would spin inside one frame. The idle count is kept
            // while not watching.
            co_await platform::NextFrame{};
            continue;
        }
        co_await platform::DelaySeconds{1};
        platform::SceneObject* point = platform::Scenes().Find("BuffPoint");
        // A live point pauses the count without resetting it: after 4 idle checks and a live
        // spell, 6 more idle checks bring the request.
        if (point && point->ActiveInHierarchy()) continue;
        // The count is raised before the comparison, so the tenth idle check (10 > 9) sends the
        // request. Resetting to 0 puts the next one ten idle checks later.
        if (++idle > 9) {
            ArenaCalls::Send<"Arena_RespawnBuffPoint">(*this, int32_t{1}, int32_t{1});
            idle = 0;
        }
    }
}

// ---- Layout

namespace {

platform::Handle<platform::DragSlider> Bar(platform::SceneObject& parent, const char* name,
                                         platform::Vector2 position) {
    platform::SceneObject* object = platform::Scenes().CreateObject(name, &parent);
    object->GetTransform().SetLocalPosition({position.x, position.y, 0});
    auto* fill = StartupWidgets::Sprite(platform::Scenes(), object, "Foreground", 3, {200, 16});
    auto* bar = object->AddComponent<platform::DragSlider>();
    // The slider works on the sprite made just above, so that has to exist before the bar is
    // handed out.
    bar->foregroundWidget = fill->HandleOf<platform::WidgetBase>();
    return bar->HandleOf<platform::DragSlider>();
}

platform::Handle<platform::TextLabel> Text(platform::SceneObject* parent, const char* name,
                                         platform::Vector2 at, const std::string& text = "") {
    return StartupWidgets::Label(platform::Scenes(), parent, name, 4, 22, at, text)
        ->HandleOf<platform::TextLabel>();
}

// Three icons of a buff row, hidden until a buff shows one.
std::vector<platform::Handle<platform::AtlasImage>> Icons(platform::SceneObject& parent, const char* name,
                                                        platform::Vector2 at) {
    std::vector<platform::Handle<platform::AtlasImage>> icons;
    platform::SceneObject* row = platform::Scenes().CreateObject(name, &parent);
    row->GetTransform().SetLocalPosition({at.x, at.y, 0});
    // The icons sit at x 0, 36 and 72 within the row, and the vector keeps that left-to-right
    // order. With three icons, a fourth visible buff has no place.
    for (int i = 0; i < 3; ++i) {
        auto* icon = StartupWidgets::Sprite(platform::Scenes(), row, "Buff" + std::to_string(i), 4, {32, 32},
                                            {static_cast<float>(36 * i), 0});
        icon->Object().SetActive(false);
        icons.push_back(icon->HandleOf<platform::AtlasImage>());
    }
    return icons;
}

platform::SceneObject* Offer(platform::SceneObject& parent, const char* name, platform::Vector2 at) {
    platform::SceneObject* panel = platform::Scenes().CreateObject(name, &parent);
    panel->GetTransform().SetLocalPosition({at.x, at.y, 0});
    // The offer starts hidden; BuildHud fills it with labels and a button while it is inactive.
    panel->SetActive(false);
    return panel;
}

}  // namespace

// Fills handles in both arena and room. The allies' name labels, the room's skill icons and its
// two pages are read here, so they must be set before the call. The hpText and spText labels are
// not made here.
void ArenaMain::BuildHud(platform::SceneObject& uiRoot, platform::SceneObject& hud, ArenaMain& arena,
                         UIGameRoom& room) {
    platform::SceneManager& scenes = platform::Scenes();
    arena.hpSlider = Bar(hud, "HPSlider", {-400, 300});
    arena.spSlider = Bar(hud, "SPSlider", {-400, 276});
    arena.buffIcons = Icons(hud, "BuffIcons", {-500, 240});
    for (int slot = 1; slot <= 2; ++slot) {
        // Each ally's bars and icons go on the object that holds that slot's name label, so the
        // label's parent decides where they belong.
        platform::TextLabel* name = (slot == 1 ? arena.nameText_ally1 : arena.nameText_ally2).Get();
        platform::Transform* parent = name ? name->GetTransform().Parent() : nullptr;
        platform::SceneObject& ally = parent ? parent->Object() : hud;
        // Slot 1 lands at y 180 and slot 2 at 180 - 90 = 90.
        ally.GetTransform().SetLocalPosition({-400, 180.0f - 90 * static_cast<float>(slot - 1), 0});
        (slot == 1 ? arena.hpSlider_ally1 : arena.hpSlider_ally2) = Bar(ally, "HPSlider", {0, -24});
        (slot == 1 ? arena.spSlider_ally1 : arena.spSlider_ally2) = Bar(ally, "SPSlider", {0, -40});
        (slot == 1 ? arena.buffIcons_ally1 : arena.buffIcons_ally2) = Icons(ally, "BuffIcons", {-100, -64});
    }
    // The five skill buttons are the room's skill icons, where it has them.
    const std::pair<platform::Handle<platform::SceneObject>*, const platform::Handle<SkillIcon>*> skillButtons[] = {
        {&arena.QButton, &room.SkillIconQ}, {&arena.WButton, &room.SkillIconW}, {&arena.EButton, &room.SkillIconE},
        {&arena.RButton, &room.SkillIconR}, {&arena.TButton, &room.SkillIconT}};
    for (const auto& [button, icon] : skillButtons)
        if (SkillIcon* made = icon->Get()) *button = made->Object().GetHandle();
    // The last argument names the operation to run on arena. It has to match a name added in
    // DeclareHudOperations exactly, as with the other buttons below.
    arena.LockButton = StartupWidgets::Button(scenes, &hud, "LockButton", "解鎖", 4, {500, -100}, {120, 56},
                                              &arena, "UnLock")
                           ->Object()
                           .GetHandle();
    // The caption is left empty because the text is a separate label made below, whose handle
    // AutoPlay() needs for recolouring.
    platform::PushButton* autoPlay =
        StartupWidgets::Button(scenes, &hud, "AutoPlay", "", 4, {500, -180}, {120, 56}, &arena, "AutoPlay");
    arena.AutoPlaySprite =
        autoPlay->Object().GetComponent<platform::AtlasImage>()->HandleOf<platform::AtlasImage>();
    // Grey stands for computer control switched off. Update() does not refresh this colour; it
    // changes when AutoPlay() runs.
    arena.AutoPlaySprite->SetColor(kGrey);
    arena.AutoPlayLabel = Text(&autoPlay->Object(), "AutoPlayLabel", {0, 0}, "自動");
    arena.AutoPlayLabel->SetColor(kGrey);
    StartupWidgets::Button(scenes, &hud, "SystemButton", "設定", 4, {500, 300}, {120, 56}, &arena,
                           "OpenSystemPanel");

    // The clock of the fighting page and the spectator's.
    platform::SceneObject* battlePage = room.BattlePage.Get() ? room.BattlePage.Get() : &hud;
    platform::SceneObject* directorPage = room.DirectorPage.Get() ? room.DirectorPage.Get() : &hud;
    // A clock label the room already has is kept. Update() writes the same text to both labels, so
    // neither page needs to know which one is on view.
    if (!room.GameTimeLabel) room.GameTimeLabel = Text(battlePage, "GameTimeLabel", {0, 320});
    if (!room.GameTime2Label) room.GameTime2Label = Text(directorPage, "GameTime2Label", {0, 320});

    // The revive offers (the own with its pay button, the allies' with their two messages) sit on the
    // screen itself rather than the fighting controls, which a song hides.
    platform::SceneObject& screen = room.Object();
    platform::SceneObject* own = Offer(screen, "RevivePanel", {0, 0});
    arena.RevivePanel = own->GetHandle();
    arena.ReviveMsgLabel = Text(own, "ReviveMsgLabel", {0, 40});
    arena.ReviveTimeLabel = Text(own, "ReviveTimeLabel", {0, 0});
    StartupWidgets::Button(scenes, own, "ReviveButton", "復活", 5, {0, -60}, {160, 56}, &arena,
                           "RequestReviveInBattle");
    // The members are references to the arena's fields, so assigning through an entry sets the
    // arena's handle, even though the loop variable is const.
    struct AllyOffer {
        const char* name;
        platform::Handle<platform::SceneObject>& panel;
        platform::Handle<platform::TextLabel>&first, &second, &time;
        const char* operation;
        float y;
    };
    // The numbering is shifted by one: RevivePanel2 and its labels serve ally 1, RevivePanel3 and
    // its labels ally 2.
    for (const AllyOffer& o :
         {AllyOffer{"RevivePanel2", arena.RevivePanel2, arena.ReviveMsgLabel2_1, arena.ReviveMsgLabel2_2,
                    arena.ReviveTimeLabel2, "RequestReviveAlly1", 140},
          AllyOffer{"RevivePanel3", arena.RevivePanel3, arena.ReviveMsgLabel3_1, arena.ReviveMsgLabel3_2,
                    arena.ReviveTimeLabel3, "RequestReviveAlly2", 50}}) {
        platform::SceneObject* panel = Offer(screen, o.name, {-160, o.y});
        o.panel = panel->GetHandle();
        // Each message gets its own parent object, so that a tap can swap the question for the
        // confirmation by switching objects on and off, with no text rewritten.
        platform::SceneObject* first = scenes.CreateObject("Msg1", panel);
        o.first = Text(first, "ReviveMsgLabel_1", {0, 20}, "幫隊友復活？");
        platform::SceneObject* second = scenes.CreateObject("Msg2", panel);
        o.second = Text(second, "ReviveMsgLabel_2", {0, 20});
        second->SetActive(false);
        o.time = Text(panel, "ReviveTimeLabel", {120, 20});
        StartupWidgets::Button(scenes, panel, "ReviveButton", "復活", 5, {0, -20}, {120, 48}, &arena,
                               o.operation);
    }

    // The top root for the dialogs of the equipment scene, over everything else of the battle.
    platform::SceneObject* top = scenes.CreateObject("UITop", &uiRoot);
    top->AddComponent<platform::WidgetPanel>()->SetDepth(20);
    // Set before any dialog can be opened, because TopParent() reads this handle to decide where a
    // dialog goes.
    arena.OpenUITopTransform = top->GetHandle();
    if (SystemPanel* panel = SystemPanel::Build(scenes, top))
        arena.systemPanel = panel->HandleOf<SystemPanel>();
}

// Links the operation names given to the buttons in BuildHud with the methods that serve them.
// Renaming one side alone breaks the press.
void ArenaMain::DeclareHudOperations(platform::OperationTable& ops) {
    using Pressed = void (ArenaMain::*)(platform::SceneObject*);
    // The casts choose the overload that takes the pressed object; the bare name of an overloaded
    // method would be ambiguous here. The methods added without a cast need no such choice.
    ops.Add("AutoPlay", static_cast<Pressed>(&ArenaMain::AutoPlay));
    ops.Add("UnLock", static_cast<Pressed>(&ArenaMain::UnLock));
    ops.Add("OpenSystemPanel", static_cast<Pressed>(&ArenaMain::OpenSystemPanel));
    ops.Add("OpenStageAnalyticsPanel", &ArenaMain::OpenStageAnalyticsPanel);
    ops.Add("RequestReviveInBattle", &ArenaMain::RequestReviveInBattle);
    ops.Add("RequestReviveAlly1", &ArenaMain::RequestReviveAlly1);
    ops.Add("RequestReviveAlly2", &ArenaMain::RequestReviveAlly2);
    ops.Add("DoNothing", &ArenaMain::DoNothing);
    ArenaCalls::Bind<"Arena_ReviveInBattle">(ops, &ArenaMain::Arena_ReviveInBattle);
}
