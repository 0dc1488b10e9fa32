// The room screen's buttons: chat, team switches, kick and leave, viewing a member's equipment, the room
// name to the clipboard, the chat window and the emote panel.
#include <charconv>

#include "game/arena/ArenaMain.h"
#include "game/arena/UIGameRoom.h"
#include "game/data/assets/FileManager.h"
#include "game/data/player/ClientData.h"
#include "game/device/ClipboardManager.h"
#include "game/lobby/social/SocialView.h"
#include "game/realtime/RelayManager.h"
#include "game/screens/chat/ChatManager.h"
#include "game/server/ServerAPI.h"
#include "game/services/Caption.h"
#include "game/services/CoroutineHub.h"
#include "game/services/MiscUtilities.h"
#include "game/services/SystemSFX.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/ui/TextInput.h"

namespace {

constexpr const char* kClick = "SFX/se_click";

// Does nothing when there is no SystemSFX instance, so a handler still runs its action without
// sound.
void Click() {
    if (SystemSFX* sfx = SystemSFX::GetInstance()) sfx->Play(kClick);
}

// The slot a button stands for, by its name; -1 for any other name.
int SlotOf(const platform::SceneObject* button) {
    // A missing button counts as no slot, which lets MemberOf pass its argument on unchecked.
    if (!button) return -1;
    const std::string& name = button->Name();
    int slot = -1;
    // from_chars neither throws nor skips leading spaces, and the test of end demands that the
    // whole name was read. "2" gives 2; "2b" stops early, "3" is out of range and "-1" is
    // negative, so those three give -1.
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), slot);
    if (error != std::errc() || end != name.data() + name.size() || slot < 0 || slot > 2) return -1;
    return slot;
}

// Null when there is no arena or its box handle resolves to nothing, so callers test the result
// before showing or closing a box.
MsgBoxPanel* ArenaBox() {
    ArenaMain* arena = ArenaMain::Instance();
    return arena ? arena->msgBoxPanel.Get() : nullptr;
}

// True for an empty string as well, since nothing is found in it either.
bool Blank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

}  // namespace

void UIGameRoom::OnChatButton() {
    platform::TextInput* input = ChatTextInput.Get();
    // Returning here leaves a blank entry in the field. Blank only tests the text; what is sent
    // keeps its outer spaces.
    if (!input || Blank(input->Value())) return;
    if (ArenaMain* arena = ArenaMain::Instance()) arena->Chat(input->Value());
    input->SetValue("");
}

// Teams count from 0 in the property and from 1 in the chat line, so team 0 is announced as 1.
void UIGameRoom::SwitchToTeam0() {
    SwitchTeam(0, "我已變更至隊伍 1");
}

void UIGameRoom::SwitchToTeam1() {
    SwitchTeam(1, "我已變更至隊伍 2");
}

void UIGameRoom::SwitchToTeam5566() {
    SwitchTeam(kSpectatorTeam, "我已變成導播");
}

// Shared by the three switch handlers. The click comes before the stage type test, so outside a
// custom PVP room the press is heard but changes no property, writes no chat line and sends no
// event.
void UIGameRoom::SwitchTeam(int team, const char* line) {
    Click();
    if (RelayManager::stageType() != RelayManager::StageType::PVPCustom) return;
    platform::net::MultiplayerClient& client = platform::net::MultiplayerClient::Get();
    // Set before the event below goes out, so that the event announces a team already stored in
    // the player's properties.
    client.SetLocalPlayerProperties(platform::Json{{"Team", team}});
    if (ArenaMain* arena = ArenaMain::Instance()) arena->Chat(line);
    client.SendRoomEvent(ArenaMain::kEventPlayerChanged, platform::Json(), platform::net::EventTarget::All, true);
}

// The room member in the slot the pressed button stands for; null for none.
std::shared_ptr<platform::net::NetPlayer> UIGameRoom::MemberOf(const platform::SceneObject* GO) const {
    // The button gives the slot and SlotActor turns the slot into an actor number, because slot
    // order differs between clients while the actor number does not.
    const int slot = SlotOf(GO);
    const platform::net::Room* room = platform::net::MultiplayerClient::Get().CurrentRoom();
    return slot >= 0 && room ? room->GetPlayer(SlotActor(slot)) : nullptr;
}

void UIGameRoom::KickPlayer(platform::SceneObject* GO) {
    Click();
    auto member = MemberOf(GO);
    if (!member) return;
    platform::net::MultiplayerClient& client = platform::net::MultiplayerClient::Get();
    // Pressing one's own button means leaving, which is confirmed first. For another member the
    // host closes the connection; anyone else's press ends after the click.
    if (member->ActorNumber() == client.LocalPlayer().ActorNumber()) {
        if (MsgBoxPanel* box = ArenaBox())
            box->Show("", Caption::Get("CheckGoBackToLobby"), [](platform::SceneObject&) {
                // The arena is looked up again when the answer comes, since the box may be
                // answered long after this handler has returned.
                if (ArenaMain* arena = ArenaMain::Instance()) arena->QuitGame();
            }, [](platform::SceneObject&) {});
    } else if (client.IsRoomHost()) {
        client.CloseConnection(*member);
    }
}

void UIGameRoom::ViewPlayer(platform::SceneObject* GO) {
    Click();
    auto member = MemberOf(GO);
    if (!member) return;
    platform::net::MultiplayerClient& client = platform::net::MultiplayerClient::Get();
    if (member->ActorNumber() == client.LocalPlayer().ActorNumber()) {
        // Stays false unless the property is found, so a member who has never set Ready may view
        // its equipment.
        bool ready = false;
        client.LocalPlayer().TryGetProperty("Ready", ready);
        // The host is exempt from the ready check. A ready member is turned back even if there is
        // no box to tell it why.
        if (!client.IsRoomHost() && ready) {
            if (MsgBoxPanel* box = ArenaBox())
                box->Show("", Caption::Get("ArenaNeedUnreadyFirst"), MsgBoxPanel::Callback{});
            return;
        }
        // One's own equipment needs no request to the server: nullopt is passed where OnViewPlayer
        // passes the fetched user.
        CoroutineHub::GetInstance()->RunTask(MiscUtilities::OpenEquipmentScene(false, std::nullopt, 2));
        return;
    }
    // Stays up while the request runs; OnViewPlayer closes it.
    if (MsgBoxPanel* box = ArenaBox()) box->Show("", Caption::Get("Loading"));
    std::string uid;
    member->TryGetProperty("UID", uid);
    // The reply may arrive after this screen is gone. The callback therefore holds a handle
    // instead of this, and does nothing once the handle yields null.
    platform::Handle<UIGameRoom> self = HandleOf<UIGameRoom>();
    ServerAPI::GetPlayersUserData(std::vector<std::string>{uid}, [self] {
        if (UIGameRoom* screen = self.Get()) screen->OnViewPlayer();
    });
}

// Second half of ViewPlayer, run on the server's reply. The box is closed before the data is
// tested, so an empty reply does not leave the loading message up.
void UIGameRoom::OnViewPlayer() {
    if (MsgBoxPanel* box = ArenaBox()) box->Close();
    const auto& others = ClientData::instance().otherUsers;
    if (!others || others->empty()) return;
    // The request named one UID, so the first entry is the member asked for.
    CoroutineHub::GetInstance()->RunTask(MiscUtilities::OpenEquipmentScene(false, others->front(), 1));
}

void UIGameRoom::CopyRoomName() {
    Click();
    const platform::net::Room* room = platform::net::MultiplayerClient::Get().CurrentRoom();
    // Outside a room the clipboard keeps what it had.
    if (room) ClipboardManager::CopyToClipboard(room->Name());
}

void UIGameRoom::OpenChat() {
    Click();
    if (ChatManager* chat = ChatManager::GetInstance()) chat->Show();
}

void UIGameRoom::OpenSocialPanel() {
    Click();
    // The panel is cloned on first use and kept in the handle. Later presses go straight to Open,
    // and a panel destroyed meanwhile is cloned anew.
    if (!socialView) {
        auto panelTemplate = FileManager::LoadUI("SocialPanel");
        if (!panelTemplate) return;
        platform::SceneObject* panel = platform::Scenes().CloneObject(*panelTemplate);
        SocialView* view = panel->GetComponentInChildren<SocialView>(true);
        // A clone without a SocialView is destroyed at once, so repeated presses do not pile up
        // unused copies in the scene.
        if (!view) {
            platform::Scenes().Destroy(panel);
            return;
        }
        socialView = view->HandleOf<SocialView>();
        platform::Transform* root = view->GetTransform().Parent();
        // The view's parent is moved when it has one, so that whatever surrounds the view in the
        // template comes along.
        platform::Transform& moved = root ? *root : view->GetTransform();
        if (platform::SceneObject* page = BattlePage.Get()) moved.SetParent(&page->GetTransform(), false);
        // The local values are reset after SetParent because they are relative to the parent; set
        // earlier, they would refer to the old one.
        moved.SetLocalPosition({0, 0, 0});
        moved.SetLocalRotation(platform::Quaternion::Identity());
        moved.SetLocalScale({1, 1, 1});
    }
    socialView->Open();
}

// Binds each handler to a name given as text, so renaming a method leaves its string to be changed
// by hand. SwitchTeam, MemberOf and OnViewPlayer are not listed, as the handlers here call them
// directly.
void UIGameRoom::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("OnChatButton", &UIGameRoom::OnChatButton);
    ops.Add("SwitchToTeam0", &UIGameRoom::SwitchToTeam0);
    ops.Add("SwitchToTeam1", &UIGameRoom::SwitchToTeam1);
    ops.Add("SwitchToTeam5566", &UIGameRoom::SwitchToTeam5566);
    ops.Add("KickPlayer", &UIGameRoom::KickPlayer);
    ops.Add("ViewPlayer", &UIGameRoom::ViewPlayer);
    ops.Add("CopyRoomName", &UIGameRoom::CopyRoomName);
    ops.Add("OpenChat", &UIGameRoom::OpenChat);
    ops.Add("OpenSocialPanel", &UIGameRoom::OpenSocialPanel);
}
