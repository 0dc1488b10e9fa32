/*
 * The screen registers itself on waking, and other code reaches it through GetInstance. Slot calls
 * take an index from 0 to 2, which SlotsOf turns into pointers to the matching numbered fields, so
 * that filling, clearing and ready marks share one path. AddPlayer stores the actor number first
 * and then calls PlayerReady, which finds the slot by that number. Timed changes, the loading bar
 * and the door, run as tasks that look handles up again after a wait. Widgets are optional: an
 * unset handle skips its step.
 */
#include "game/arena/UIGameRoom.h"

#include <charconv>
#include <string_view>
#include <vector>

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaRoomQueries.h"
#include "game/arena/ConvertRatePanel.h"
#include "game/arena/SyncPanel.h"
#include "game/data/assets/FileManager.h"
#include "game/data/player/ClientData.h"
#include "game/data/tables/StageInfoData.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/ui/SkillIcon.h"
#include "game/lobby/avatar/ModelViewer.h"
#include "game/realtime/RelayManager.h"
#include "game/services/Caption.h"
#include "game/services/fx/FollowTargetFixed.h"
#include "game/services/fx/FollowTargetRotation.h"
#include "game/services/fx/FollowTwoTargetRotationYtoZ.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/ValueBar.h"
#include "platform/ui/TextureImage.h"
#include "platform/ui/WidgetBase.h"

using StageType = RelayManager::StageType;

namespace {

// The engine holds a single one of these; WhenWoken writes the handle and GetInstance resolves it
// on each call.
struct UIGameRoomSlot {
    platform::Handle<UIGameRoom> instance;
};

// Pointers into one slot's fields in UIGameRoom, so writes through them change the room itself.
// They must not outlive it.
struct Slot {
    platform::Handle<platform::TextLabel>* name;
    platform::Handle<platform::TextLabel>* lv;
    platform::Handle<platform::TextLabel>* weapon;
    int* id;
    std::array<platform::Handle<platform::SceneObject>, 2>* ready;
    platform::Handle<platform::WidgetBase>* view;
};

// The order has to match the indices of previews, NoSignal, KickPlayerButton and kPreviewPlaces,
// since callers use one position for all of them.
std::array<Slot, 3> SlotsOf(UIGameRoom& room) {
    return {Slot{&room.Player1Name, &room.Player1Lv, &room.Player1Weapon, &room.Player1ID, &room.Player1Ready,
                 &room.DisplayView1},
            Slot{&room.Player2Name, &room.Player2Lv, &room.Player2Weapon, &room.Player2ID, &room.Player2Ready,
                 &room.DisplayView2},
            Slot{&room.Player3Name, &room.Player3Lv, &room.Player3Weapon, &room.Player3ID, &room.Player3Ready,
                 &room.DisplayView3}};
}

// Where each slot's preview stands, far from the others and from the arena.
constexpr std::array<platform::Vector3, 3> kPreviewPlaces = {
    platform::Vector3{0, 1000, 1000}, platform::Vector3{0, 2000, -1000}, platform::Vector3{0, 3000, 2000}};

void SetActive(const platform::Handle<platform::SceneObject>& object, bool active) {
    if (platform::SceneObject* o = object.Get()) o->SetActive(active);
}

// The frame a label is shown and hidden with: its parent, or the label itself without one.
platform::SceneObject* FrameOf(platform::TextLabel& label) {
    platform::Transform* parent = label.GetTransform().Parent();
    return parent ? &parent->Object() : &label.Object();
}

// The text is written only when the label is shown; a hidden label keeps its old text.
void ShowInFrame(const platform::Handle<platform::TextLabel>& label, bool shown, const std::string& text = "") {
    platform::TextLabel* l = label.Get();
    if (!l) return;
    if (shown) l->SetText(text);
    FrameOf(*l)->SetActive(shown);
}

// A peer's text as typed: its markup is never applied.
void SetPeerText(platform::TextLabel& label, const std::string& text) {
    label.SetSupportEncoding(false);
    label.SetText(text);
}

}  // namespace

UIGameRoom* UIGameRoom::GetInstance() {
    return platform::Engine::Require().Single<UIGameRoomSlot>().instance.Get();
}

std::shared_ptr<platform::SceneObject> UIGameRoom::MakePreviewTemplate(platform::SceneManager& scenes) {
    auto root = scenes.CreateTemplate("ModelViewer");
    auto* viewer = root->AddComponent<ModelViewer>();
    viewer->camera =
        scenes.CreateObject("Camera", root.get())->AddComponent<platform::Camera>()->HandleOf<platform::Camera>();
    // Rig is the viewer's anchor and the parent of the avatar, weapon and armour objects. The
    // camera hangs on the root beside it, so turning the rig moves the model and not the camera.
    platform::SceneObject* rig = scenes.CreateObject("Rig", root.get());
    viewer->anchorTrans = rig->GetHandle();
    viewer->avatarObject = scenes.CreateObject("Avatar", rig)->GetHandle();
    viewer->weaponObject = scenes.CreateObject("Weapon", rig)->GetHandle();
    viewer->armorObject = scenes.CreateObject("Armor", rig)->GetHandle();
    return root;
}

void UIGameRoom::WhenWoken() {
    platform::Engine::Require().Single<UIGameRoomSlot>().instance = HandleOf<UIGameRoom>();
    // Name labels are hidden on their own object, level labels with their parent frame; AddPlayer
    // shows each of them the same way.
    for (Slot slot : SlotsOf(*this)) {
        if (platform::TextLabel* name = slot.name->Get()) name->Object().SetActive(false);
        if (platform::TextLabel* lv = slot.lv->Get()) FrameOf(*lv)->SetActive(false);
    }
}

void UIGameRoom::Start() {
    const platform::Scene* active = platform::Scenes().GetActiveScene();
    // Only the start-up scene plays the loading sequence. The other pages are switched off first,
    // and GameRoom brings the room page back at its end.
    if (active && active->Name() == "0_Startup") {
        SetActive(LoadingPage, true);
        SetActive(DoorPage, false);
        SetActive(GameRoomPage, false);
        SetActive(BattlePage, false);
        RunTask(GameRoom());
    }
    // Without user data the stage labels stay as they are.
    if (!ClientData::instance().userdata) return;
    ShowStage();
}

void UIGameRoom::ShowStage() {
    // Outside a Stage the area is used as text in the caption key and is not parsed; there is no
    // table row, so level and location are hidden.
    if (RelayManager::stageType() != StageType::Stage) {
        if (platform::TextLabel* title = StageTitle.Get())
            title->SetText(Caption::Get("StageArea_" + RelayManager::stageArea()));
        if (platform::TextLabel* intro = StageIntro.Get()) intro->SetText("");
        ShowInFrame(StageLocation, false);
        ShowInFrame(StageLV, false);
        return;
    }
    int area = 0;
    const std::string& areaText = RelayManager::stageArea();
    const auto [end, error] = std::from_chars(areaText.data(), areaText.data() + areaText.size(), area);
    // The whole text must be a number: "12" passes, while "12a" stops before the end and an empty
    // text gives an error. Either way the labels stay unchanged.
    if (error != std::errc() || end != areaText.data() + areaText.size()) return;
    const int stage = RelayManager::stageID();
    const StageInfoData::StageInfoDataInfo* row = StageInfoData::GetStageInfo(area, stage);
    if (!row) return;
    if (platform::TextLabel* title = StageTitle.Get()) title->SetText(Caption::GetStageName(area, stage));
    if (platform::TextLabel* lv = StageLV.Get()) lv->SetText(std::to_string(row->level));
    if (platform::TextLabel* intro = StageIntro.Get()) intro->SetText(Caption::GetStageInfo(area, stage));
    if (platform::TextLabel* location = StageLocation.Get()) location->SetText(Caption::GetLocationName(row->map));
    if (platform::TextureImage* picture = StageImg.Get()) {
        platform::TexturePtr texture;
        // The row's own picture name comes first; if it is empty or fails to load, the map's name
        // is tried.
        if (!row->mapTextureName.empty()) texture = FileManager::LoadTexture("Scene/" + row->mapTextureName);
        if (!texture) texture = FileManager::LoadTexture("Scene/" + row->map);
        picture->SetMainTexture(texture);
    }
}

// Runs from Start in the start-up scene: two short waits, the bar filling, then 1.2 s with the bar
// full before the room page replaces the loading page.
platform::Task UIGameRoom::GameRoom() {
    co_await platform::DelaySeconds{0.1};
    SetActive(LoadingPage, true);
    platform::ValueBar* bar = LoadingBar.Get();
    if (bar) bar->SetValue(0);
    co_await platform::DelaySeconds{0.2};
    // The handle is read again on each pass because the bar may be gone after a wait, which ends
    // the loop. Adding the frame time fills the bar in about a second when one pass runs per
    // frame.
    while ((bar = LoadingBar.Get()) && bar->Value() < 1) {
        bar->SetValue(bar->Value() + platform::Engine::Require().GetTime().DeltaTime());
        co_await platform::DelaySeconds{0.005};
    }
    co_await platform::DelaySeconds{1.2};
    SetActive(LoadingPage, false);
    SetActive(GameRoomPage, true);
}

// A null fighter is allowed: the skill buttons and the followers of the fighter then get empty
// handles.
void UIGameRoom::SetSkill(ActionActor* fighter) {
    platform::Handle<ActionActor> host =
        fighter ? fighter->HandleOf<ActionActor>() : platform::Handle<ActionActor>();
    for (const auto* icon : {&SkillIconQ, &SkillIconW, &SkillIconE, &SkillIconR, &SkillIconT})
        if (SkillIcon* button = icon->Get()) button->Host = host;
    platform::Handle<platform::SceneObject> own =
        fighter ? fighter->Object().GetHandle() : platform::Handle<platform::SceneObject>();
    if (FollowTargetFixed* centre = MiniMapTarget.Get()) centre->Target = own;
    // The rig follows the main camera as it is at this moment; a later change of main camera needs
    // another call.
    if (FollowTargetRotation* turn = MiniMapRotation.Get()) {
        platform::Camera* main = platform::Camera::Main();
        turn->Target = main ? main->Object().GetHandle() : platform::Handle<platform::SceneObject>();
    }
    if (FollowTwoTargetRotationYtoZ* arrow = MiniMapSelfRotation.Get()) {
        FollowTargetRotation* turn = MiniMapRotation.Get();
        // The arrow reads the rig's object, not the camera, as its first target, and the fighter
        // as its second.
        arrow->Target = turn ? turn->Object().GetHandle() : platform::Handle<platform::SceneObject>();
        arrow->Target2 = own;
    }
}

void UIGameRoom::AddChat(const std::string& msg) {
    platform::TextLabel* area = ChatTextArea.Get();
    if (!area) return;
    // The line goes below the box's text; of the whole, only the last lines stay, however many line
    // feeds a peer's message carries.
    const std::string text = area->Text() + "\n" + msg;
    size_t begin = text.size();
    for (int lines = 0; begin > 0; --begin)
        if (text[begin - 1] == '\n' && ++lines == kChatLines) break;
    SetPeerText(*area, text.substr(begin));
}

void UIGameRoom::AddPlayer(int pos, int id, int Gender, const std::string& name, int lv, int HatID, int ClothID,
                           int HandsID, int BootsID, int LeggingsID, int WeaponType, const std::string& WeaponName,
                           int EyesID, int HairID, int HairColor, bool Ready) {
    if (pos < 0 || pos > 2) return;
    Slot slot = SlotsOf(*this)[pos];
    platform::SceneManager& scenes = platform::Scenes();

    // Without a template the slot gets no preview, but its labels, buttons and marks are still
    // filled.
    if (ModelViewerPrefab) {
        // A refill destroys the slot's old preview first, so that a slot never holds two.
        if (ModelViewer* old = previews[pos].Get()) scenes.Destroy(&old->Object());
        platform::SceneObject* copy = scenes.CloneObject(*ModelViewerPrefab);
        copy->SetActive(true);
        if (auto* viewer = copy->GetComponent<ModelViewer>()) {
            previews[pos] = viewer->HandleOf<ModelViewer>();
            viewer->SetupCamera(Camera_.Get(), slot.view->Get());
            // Each slot has its own distant place, which keeps one preview's model out of
            // another's camera view.
            copy->GetTransform().SetPosition(kPreviewPlaces[pos]);
            viewer->CreateAvatar(static_cast<ModelViewer::Gender>(Gender), EyesID, HairID, HairColor);
            viewer->SetupAvatar(HatID, ClothID, HandsID, BootsID, LeggingsID, WeaponName, EyesID, HairID,
                                HairColor);
            viewer->Display(true);
        }
    }

    *slot.id = id;
    if (platform::TextLabel* label = slot.name->Get()) {
        SetPeerText(*label, name);
        label->Object().SetActive(true);
    }
    ShowInFrame(*slot.lv, true, std::to_string(lv));
    ShowInFrame(*slot.weapon, true, Caption::Get("WeaponType_" + std::to_string(WeaponType)));

    platform::net::MultiplayerClient& client = platform::net::MultiplayerClient::Get();
    // Here master means that this client hosts the room and may kick; in PlayerReady it means that
    // the slot's member is the host.
    const bool master = client.IsRoomHost();
    SetActive(NoSignal[pos], false);
    if (pos == 0) {
        const StageType kind = RelayManager::stageType();
        if (kind == StageType::Stage || kind == StageType::WaitingRoom)
            for (const auto& button : SwitchTeamButton)
                SetActive(button, false);
        // For the local player it works as a leave button.
        SetActive(KickPlayerButton[0], id == client.LocalPlayer().ActorNumber() || master);
    } else {
        SetActive(KickPlayerButton[pos], master);
    }
    // This must come after the id and the preview are stored: PlayerReady searches by id and poses
    // the preview found at that index.
    PlayerReady(id, Gender, WeaponType, Ready);
}

// Undoes AddPlayer for one slot: the id returns to -1, labels, marks and kick button are hidden,
// and the empty-slot picture comes back.
void UIGameRoom::DeletePlayer(int pos) {
    if (pos < 0 || pos > 2) return;
    Slot slot = SlotsOf(*this)[pos];
    if (ModelViewer* viewer = previews[pos].Get()) platform::Scenes().Destroy(&viewer->Object());
    previews[pos] = {};
    *slot.id = -1;
    if (platform::TextLabel* label = slot.name->Get()) label->Object().SetActive(false);
    ShowInFrame(*slot.lv, false);
    ShowInFrame(*slot.weapon, false);
    // Either mark may be showing, so both are hidden.
    SetActive((*slot.ready)[0], false);
    SetActive((*slot.ready)[1], false);
    SetActive(KickPlayerButton[pos], false);
    SetActive(NoSignal[pos], true);
}

// An id that no slot holds changes nothing, so a call for a member without a slot has no effect.
void UIGameRoom::PlayerReady(int id, int gender, int weaponType, bool Ready) {
    const std::array<Slot, 3> slots = SlotsOf(*this);
    for (size_t pos = 0; pos < slots.size(); ++pos) {
        const Slot& slot = slots[pos];
        if (*slot.id != id) continue;
        const platform::net::Room* room = platform::net::MultiplayerClient::Get().CurrentRoom();
        // Without a current room nobody counts as host, and the marks follow Ready alone.
        const bool master = room && room->RoomHostId() == id;
        SetActive((*slot.ready)[0], !master && !Ready);
        SetActive((*slot.ready)[1], !master && Ready);
        // The host has no ready state of its own to show, so its pose is ready whatever Ready
        // says.
        if (ModelViewer* viewer = previews[pos].Get()) viewer->SetupDefaultAnimation(gender, weaponType, master || Ready);
        return;
    }
}

int UIGameRoom::SlotActor(int pos) const {
    if (pos < 0 || pos > 2) return -1;
    return std::array<int, 3>{Player1ID, Player2ID, Player3ID}[pos];
}

// Returns at once; the change itself runs over the following frames in _Go.
void UIGameRoom::Go() {
    RunTask(_Go());
}

// Online the waits add up to 1.71 s (0.01 + 0.5 + 0.1 + 1.1). Offline only the first 0.01 s
// applies, and the door, the previews and the room page are left alone.
platform::Task UIGameRoom::_Go() {
    co_await platform::DelaySeconds{0.01};
    platform::net::MultiplayerClient& client = platform::net::MultiplayerClient::Get();
    const bool offline = client.OfflineMode();
    if (!offline) {
        // The previews are switched off, not destroyed, so their handles stay usable.
        for (const auto& preview : previews)
            if (ModelViewer* viewer = preview.Get()) viewer->Object().SetActive(false);
        SetActive(DoorPage, true);
        // The pages are swapped half a second after the door is shown, so the swap happens behind
        // it.
        co_await platform::DelaySeconds{0.5};
    }
    ArenaMain* arena = ArenaMain::Instance();
    // With no ArenaMain the player counts as a fighter. Exactly one of the battle and director
    // pages is switched on.
    const bool spectator = arena && arena->myTeam == kSpectatorTeam;
    SetActive(BattlePage, !spectator);
    SetActive(DirectorPage, spectator);
    // A negative rate hides the team-mates' meter until a later Show brings it back.
    SyncPanel::Show(-1);
    if (ConvertRatePanel* gauges = ConvertRatePanel::GetInstance()) {
        // Only a local player whose "Class" is 4 sees the gauges.
        gauges->Object().SetActive(arena_room::MemberInt(client.LocalPlayer(), "Class") == kSingerClass);
    }
    if (!offline) {
        SetActive(GameRoomPage, false);
        co_await platform::DelaySeconds{0.1};
        co_await platform::DelaySeconds{1.1};
        SetActive(DoorPage, false);
    }
    // The instance is fetched again because the waits above may have outlived the earlier pointer.
    // Reporting ready comes last, when the battle page is up and the door is gone.
    if (ArenaMain* ready = ArenaMain::Instance()) ready->BeReady();
}
