#include "game/arena/UIGameRoom.h"

#include "game/arena/ArenaMain.h"
#include "game/arena/SyncPanel.h"

#include <vector>

#include "game/fighters/ActionActor.h"
#include "game/fighters/ui/SkillIcon.h"
#include "platform/engine/Engine.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/ui/UILabel.h"

namespace {
struct UIGameRoomSlot {
    platform::Handle<UIGameRoom> instance;
};
}  // namespace

UIGameRoom* UIGameRoom::GetInstance() {
    return platform::Engine::Require().Single<UIGameRoomSlot>().instance.Get();
}

void UIGameRoom::Awake() {
    platform::Engine::Require().Single<UIGameRoomSlot>().instance = HandleOf<UIGameRoom>();
}

void UIGameRoom::SetSkill(ActionActor* fighter) {
    platform::Handle<ActionActor> host =
        fighter ? fighter->HandleOf<ActionActor>() : platform::Handle<ActionActor>();
    for (const auto* icon : {&SkillIconQ, &SkillIconW, &SkillIconE, &SkillIconR, &SkillIconT})
        if (SkillIcon* button = icon->Get()) button->Host = host;
}

namespace {

struct Slot {
    platform::Handle<platform::UILabel>* name;
    int* id;
    std::array<platform::Handle<platform::SceneObject>, 2>* ready;
};

void SetActive(const platform::Handle<platform::SceneObject>& object, bool active) {
    if (platform::SceneObject* o = object.Get()) o->SetActive(active);
}

std::array<Slot, 3> SlotsOf(UIGameRoom& room) {
    return {Slot{&room.Player1Name, &room.Player1ID, &room.Player1Ready},
            Slot{&room.Player2Name, &room.Player2ID, &room.Player2Ready},
            Slot{&room.Player3Name, &room.Player3ID, &room.Player3Ready}};
}

}  // namespace

void UIGameRoom::AddChat(const std::string& msg) {
    platform::UILabel* area = ChatTextArea.Get();
    if (!area) return;
    std::vector<std::string> lines;
    const std::string& text = area->Text();
    size_t begin = 0;
    while (true) {
        size_t end = text.find('\n', begin);
        lines.push_back(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos) break;
        begin = end + 1;
    }
    std::string kept;
    if (lines.size() >= 10) {
        for (size_t i = 1; i < lines.size(); ++i)
            kept += lines[i] + "\n";
    } else {
        kept = text + "\n";
    }
    area->SetText(kept + msg);
}

void UIGameRoom::AddPlayer(int pos, int id, int, const std::string& name, int lv, int, int, int, int, int,
                           int, const std::string&, int, int, int, bool Ready) {
    if (pos < 0 || pos > 2) return;
    Slot slot = SlotsOf(*this)[pos];
    *slot.id = id;
    if (platform::UILabel* label = slot.name->Get()) {
        label->SetText(name + " Lv." + std::to_string(lv));
        label->Object().SetActive(true);
    }
    PlayerReady(id, 0, 0, Ready);
}

void UIGameRoom::DeletePlayer(int pos) {
    if (pos < 0 || pos > 2) return;
    Slot slot = SlotsOf(*this)[pos];
    *slot.id = -1;
    if (platform::UILabel* label = slot.name->Get()) label->Object().SetActive(false);
    SetActive((*slot.ready)[0], false);
    SetActive((*slot.ready)[1], false);
}

void UIGameRoom::PlayerReady(int id, int, int, bool Ready) {
    for (Slot slot : SlotsOf(*this)) {
        if (*slot.id != id) continue;
        const platform::net::Room* room = platform::net::MultiplayerClient::Get().CurrentRoom();
        const bool master = room && room->MasterClientId() == id;
        SetActive((*slot.ready)[0], !master && !Ready);
        SetActive((*slot.ready)[1], !master && Ready);
        return;
    }
}

int UIGameRoom::SlotActor(int pos) const {
    if (pos < 0 || pos > 2) return -1;
    return std::array<int, 3>{Player1ID, Player2ID, Player3ID}[pos];
}

void UIGameRoom::Go() {
    StartCoroutine(_Go());
}

platform::Task UIGameRoom::_Go() {
    co_await platform::WaitForSeconds{0.01};
    const bool offline = platform::net::MultiplayerClient::Get().OfflineMode();
    if (!offline) {
        SetActive(DoorPage, true);
        co_await platform::WaitForSeconds{0.5};
    }
    ArenaMain* arena = ArenaMain::Instance();
    const bool spectator = arena && arena->myTeam == 5566;
    SetActive(BattlePage, !spectator);
    SetActive(DirectorPage, spectator);
    SyncPanel::Show(-1);
    if (!offline) {
        SetActive(GameRoomPage, false);
        co_await platform::WaitForSeconds{0.1};
        co_await platform::WaitForSeconds{1.1};
        SetActive(DoorPage, false);
    }
    if (ArenaMain* ready = ArenaMain::Instance()) ready->BeReady();
}
