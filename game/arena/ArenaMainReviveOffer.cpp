// The battle controller's revive offers in a stage: the own offer with its visible countdown and the later
// deadline that takes the player out, the team-mates' offers that take two taps, the paid request to the
// game server and "Arena_ReviveInBattle", which revives every fallen player on every client.
#include <string>
#include <vector>

#include "game/arena/ArenaCalls.h"
#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/server/ServerAPI.h"
#include "game/server/api/Response.h"
#include "game/services/Caption.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/UIUtility.h"
#include "platform/core/JsonRecord.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/ui/TextLabel.h"

namespace {

constexpr float kOfferSeconds = 30;
constexpr float kOwnDeadlineSeconds = 33;

platform::net::MultiplayerClient& Client() {
    return platform::net::MultiplayerClient::Get();
}

// The caption with each two-character "\n" made a line break.
std::string CaptionWithBreaks(const char* key) {
    std::string text = Caption::Get(key);
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
        text.replace(at, 2, "\n");
    return text;
}

void Show(const platform::Handle<platform::SceneObject>& object, bool show) {
    if (platform::SceneObject* o = object.Get()) o->SetActive(show);
}

void SetLabel(const platform::Handle<platform::TextLabel>& label, const std::string& text) {
    if (platform::TextLabel* l = label.Get()) l->SetText(text);
}

// A message label's parent object, which is shown and hidden in its place.
platform::SceneObject* MessageFrame(const platform::Handle<platform::TextLabel>& label) {
    platform::TextLabel* l = label.Get();
    platform::Transform* parent = l ? l->GetTransform().Parent() : nullptr;
    return parent ? &parent->Object() : nullptr;
}

void ShowMessage(const platform::Handle<platform::TextLabel>& label, bool show) {
    if (platform::SceneObject* frame = MessageFrame(label)) frame->SetActive(show);
}

std::string WholeSeconds(float seconds) {
    return std::to_string(static_cast<int>(seconds));
}

// One visible countdown: the label follows it and the panel hides when it runs out.
void CountDown(float& left, float dt, const platform::Handle<platform::TextLabel>& label,
               const platform::Handle<platform::SceneObject>& panel) {
    if (left <= 0) return;
    left -= dt;
    SetLabel(label, WholeSeconds(left));
    if (left > 0) return;
    left = 0;
    Show(panel, false);
}

}  // namespace

// ---- Offers

void ArenaMain::OpenRevivePanel() {
    SetLabel(ReviveMsgLabel, CaptionWithBreaks("ArenaAskRevive"));
    ReviveTime = kOfferSeconds;
    ReviveRealTime = kOwnDeadlineSeconds;
    SetLabel(ReviveTimeLabel, WholeSeconds(ReviveTime));
    Show(RevivePanel, true);
}

void ArenaMain::OpenRevivePanel2() {
    // A computer-controlled companion is never paid for.
    if (gameObjectName_ally1.starts_with("NPC")) return;
    ShowMessage(ReviveMsgLabel2_1, true);
    ShowMessage(ReviveMsgLabel2_2, false);
    SetLabel(ReviveMsgLabel2_2, CaptionWithBreaks("ArenaReviveOthersTip2"));
    ReviveTime2 = kOfferSeconds;
    SetLabel(ReviveTimeLabel2, WholeSeconds(ReviveTime2));
    Show(RevivePanel2, true);
}

void ArenaMain::OpenRevivePanel3() {
    if (gameObjectName_ally2.starts_with("NPC")) return;
    ShowMessage(ReviveMsgLabel3_1, true);
    ShowMessage(ReviveMsgLabel3_2, false);
    SetLabel(ReviveMsgLabel3_2, CaptionWithBreaks("ArenaReviveOthersTip2"));
    ReviveTime3 = kOfferSeconds;
    SetLabel(ReviveTimeLabel3, WholeSeconds(ReviveTime3));
    Show(RevivePanel3, true);
}

void ArenaMain::AdvanceReviveCountdowns(float dt) {
    CountDown(ReviveTime, dt, ReviveTimeLabel, RevivePanel);
    if (ReviveRealTime > 0) {
        ReviveRealTime -= dt;
        if (ReviveRealTime <= 0) {
            // Once: the deadline no longer runs.
            ReviveRealTime = 0;
            ArenaCalls::Send<"Arena_OutOfGame">(*this, ArenaReferee::LocalFighterName());
        }
    }
    CountDown(ReviveTime2, dt, ReviveTimeLabel2, RevivePanel2);
    CountDown(ReviveTime3, dt, ReviveTimeLabel3, RevivePanel3);
}

// ---- Paying

void ArenaMain::RequestReviveInBattle(platform::SceneObject*) {
    const platform::net::Room* room = Client().CurrentRoom();
    platform::Handle<ArenaMain> self = HandleOf<ArenaMain>();
    ServerAPI::ReviveInBattle(room ? room->Name() : std::string(),
                              [self](std::shared_ptr<ServerResponseObject> reply) {
                                  if (ArenaMain* arena = self.Get()) arena->OnReviveInBattle(reply);
                              });
}

namespace {

// The first tap shows the confirming message; true when the request is to be sent.
bool Confirmed(const platform::Handle<platform::TextLabel>& first,
               const platform::Handle<platform::TextLabel>& second) {
    platform::SceneObject* frame = MessageFrame(first);
    if (!frame || !frame->ActiveSelf()) return true;
    frame->SetActive(false);
    ShowMessage(second, true);
    return false;
}

}  // namespace

void ArenaMain::RequestReviveAlly1(platform::SceneObject* pressed) {
    if (Confirmed(ReviveMsgLabel2_1, ReviveMsgLabel2_2)) RequestReviveInBattle(pressed);
}

void ArenaMain::RequestReviveAlly2(platform::SceneObject* pressed) {
    if (Confirmed(ReviveMsgLabel3_1, ReviveMsgLabel3_2)) RequestReviveInBattle(pressed);
}

void ArenaMain::AskReviveInBattle() {
    MsgBoxPanel* box = msgBoxPanel.Get();
    if (!box) return;
    platform::Handle<ArenaMain> self = HandleOf<ArenaMain>();
    box->Show(
        "系統", Caption::Get("ArenaAskRevive"),
        [self](platform::SceneObject& pressed) {
            if (ArenaMain* arena = self.Get()) arena->RequestReviveInBattle(&pressed);
        },
        [self](platform::SceneObject& pressed) {
            if (ArenaMain* arena = self.Get()) arena->DoNothing(&pressed);
        });
}

void ArenaMain::DoNothing(platform::SceneObject*) {}

void ArenaMain::OnReviveInBattle(const std::shared_ptr<ServerResponseObject>& reply) {
    MsgBoxPanel* box = msgBoxPanel.Get();
    platform::Handle<ArenaMain> self = HandleOf<ArenaMain>();
    // The battle ends for this player when the failure is acknowledged.
    auto leave = [self](platform::SceneObject&) {
        if (ArenaMain* arena = self.Get()) arena->SendExitBattle();
    };
    if (!reply || reply->IsFailed || reply->IsDisconnect) {
        if (box) box->Show("", Caption::Get("responseFailedAndRetry"), nullptr, nullptr, leave);
        return;
    }
    if (reply->Result.empty()) {
        if (box) box->Show("", Caption::Get("responseResultEmpty"), nullptr, nullptr, leave);
        return;
    }
    platform::Log::Warning(reply->Result);
    auto read = platform::FromJsonText<APIData::Response>(reply->Result);
    if (!read) {
        // No reply record: as good as none.
        platform::Log::Error("ReviveInBattle reply refused: " + read.error());
        if (box) box->Show("", Caption::Get("responseResultEmpty"), nullptr, nullptr, leave);
        return;
    }
    if (read->errorCode != 0) {
        // The offer keeps counting down: the player may try again or let it run out.
        if (box) box->Show("", Caption::Get(read->result), nullptr, nullptr, nullptr);
        return;
    }
    if (box) box->Close();
    ArenaCalls::Send<"Arena_ReviveInBattle">(*this);
}

// ---- The revive, on every client

void ArenaMain::Arena_ReviveInBattle(const platform::net::MessageInfo&) {
    Show(RevivePanel, false);
    Show(RevivePanel2, false);
    Show(RevivePanel3, false);
    ReviveTime = ReviveRealTime = ReviveTime2 = ReviveTime3 = 0;
    if (MsgBoxPanel* box = msgBoxPanel.Get())
        UIUtility::Tip(Caption::Get("TipC_17"), Caption::Get("TipS_17"),
                       box->Object().GetTransform().Parent());
    ArenaReferee* referee = ArenaReferee::Instance();
    if (!referee) return;
    // Names first: a revive may change the roster it walks.
    std::vector<std::string> players;
    for (const auto& [name, network] : referee->actorNetwork)
        if (name.starts_with("User")) players.push_back(name);
    if (Client().OfflineMode())
        for (const std::string* companion : {&gameObjectName_ally1, &gameObjectName_ally2})
            if (!companion->empty()) players.push_back(*companion);
    for (const std::string& name : players)
        referee->Arena_Revive(name, referee->Find(name));
}
