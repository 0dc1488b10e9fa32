// The battle controller's warm-up: entering the stage with the game server, the warm-up on every client
// (battlefield, music, the own fighter or the spectator's view, allies, the stage script), the spawn
// calls, readiness and the countdown that opens the fight.
#include <algorithm>

#include "game/arena/ArenaCalls.h"
#include "game/arena/ArenaEvent.h"
#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/arena/ArenaRoomQueries.h"
#include "game/arena/DirectorSystem.h"
#include "game/arena/Radio.h"
#include "game/arena/UIGameRoom.h"
#include "game/data/assets/FileManager.h"
#include "game/data/player/ClientData.h"
#include "game/data/tables/NPCData.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/ai/ActionAI.h"
#include "game/fighters/avatar/AvatarController.h"
#include "game/fighters/ui/Clicker.h"
#include "game/realtime/ArenaNPCNetwork.h"
#include "game/realtime/ArenaPlayerNetwork.h"
#include "game/realtime/RelayManager.h"
#include "game/server/ServerAPI.h"
#include "game/services/Caption.h"
#include "game/services/MiscUtilities.h"
#include "game/services/MusicManager.h"
#include "game/services/PoolManager.h"
#include "game/services/fx/FollowTargetFixed.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/UIUtility.h"
#include "platform/core/JsonRecord.h"
#include "platform/core/Log.h"
#include "platform/engine/Camera.h"
#include "platform/engine/CameraRig.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/ui/TextLabel.h"

namespace {

using namespace arena_room;

using platform::net::MultiplayerClient;
using StageType = RelayManager::StageType;

// A "Team" value of this number sends the warm-up down the spectator's path, where no fighter is
// spawned.
constexpr int kSpectatorTeam = 5566;
// A player of this class is given no singer ally in SpawnAllies.
constexpr int kSingerClass = 4;
// Fills the enemy team of a ranked team the server paired with nobody.
constexpr int kRankedStandIn = 9900002;
// Handed to the own fighter's ActionAI at warm-up; the component is disabled straight afterwards,
// so it is prepared but does not act yet.
constexpr int kAutoPlayAI = 1;

MultiplayerClient& Client() {
    return MultiplayerClient::Get();
}

// Starts from 0, so a property that is not set reads as 0. For "Team" that is a real value: team 0
// spawns at "Respawn2" in player-versus-player.
int LocalInt(const char* key) {
    int32_t value = 0;
    Client().LocalPlayer().TryGetProperty(key, value);
    return value;
}

void SetLabel(const platform::Handle<platform::TextLabel>& label, const std::string& text) {
    if (platform::TextLabel* l = label.Get()) l->SetText(text);
}

// The clip is stored in the caller's member as well as played. The volume setting is a percentage,
// so 50 becomes 0.5. When no clip loads, kept ends up empty and nothing new is played.
void PlayLoopingMusic(const std::string& name, platform::AudioClipPtr& kept) {
    MusicManager::setLoop(true);
    MusicManager::setVolume(
        static_cast<float>(ClientData::instance().SystemSetting().Volumn_Background) / 100.0f, 0);
    kept = FileManager::LoadBGM(name);
    if (kept) MusicManager::play(kept, 0, 0);
}

// An object at its anchor: anywhere in the anchor's box, when it has one, facing the anchor's way.
// False (nothing placed) without the anchor.
bool PlaceAt(platform::Transform& placed, const std::string& anchorName) {
    platform::SceneObject* anchor = platform::Scenes().Find(anchorName);
    if (!anchor) return false;
    platform::Vector3 position = anchor->GetTransform().LocalPosition();
    if (auto* box = anchor->GetComponent<platform::BoxCollider>()) {
        platform::RandomGenerator& random = platform::Engine::Require().Random();
        // Shifts the draw from 0..size to a range centred on the anchor: with size.x = 4 the
        // offset lies between -2 and 2. Height is left at the anchor's own.
        position.x += random.Range(0.0f, box->size.x) - box->size.x / 2;
        position.z += random.Range(0.0f, box->size.z) - box->size.z / 2;
    }
    placed.SetLocalPosition(position);
    placed.SetLocalRotation(anchor->GetTransform().LocalRotation());
    return true;
}

void InitScript(const std::string& name) {
    if (ArenaEvent* script = ArenaEvent::Instance()) script->Init(name);
}

}  // namespace

// ---- Entering the stage

void ArenaMain::SendEnterBattle() {
    ClientData& data = ClientData::instance();
    // Without user data the game server is not asked at all; the warm-up call goes out directly
    // and OnEnterBattle plays no part.
    if (!data.userdata) {
        ArenaCalls::Send<"Arena_GameWarmUp">(*this);
        return;
    }
    if (MsgBoxPanel* box = msgBoxPanel.Get()) box->Show("", Caption::Get("ArenaRequestGameStart"));
    MultiplayerClient& client = Client();
    const platform::net::Room* room = client.CurrentRoom();
    std::vector<std::string> teammates;
    if (room)
        for (const auto& member : room->Players()) {
            if (member->ActorNumber() == client.LocalPlayer().ActorNumber()) continue;
            std::string uid;
            member->TryGetProperty("UID", uid);
            // A member without a "UID" still adds an entry, an empty string, so the list has one
            // entry for each other member.
            teammates.push_back(uid);
        }
    int areaID = 0;
    try {
        // std::stoi reads leading digits and ignores the rest: "3v3Rank" gives 3, while
        // "Deathmatch" throws and leaves areaID at 0. The request is sent in both cases.
        areaID = std::stoi(RelayManager::stageArea());
    } catch (const std::exception&) {
        platform::Log::Warning("EnterBattle: the area \"" + RelayManager::stageArea() + "\" is not a number");
    }
    // The reply may arrive after this controller is destroyed. The callback therefore holds a
    // handle, not this, and drops the reply when the handle no longer resolves.
    platform::Handle<ArenaMain> self = HandleOf<ArenaMain>();
    ServerAPI::EnterBattle(room ? room->Name() : "", teammates, areaID, RelayManager::stageID(),
                           [self](std::shared_ptr<ServerResponseObject> reply) {
                               if (ArenaMain* arena = self.Get()) arena->OnEnterBattle(reply);
                           });
}

// Has the shape of a button callback so that the retry button can repeat the request; the pressed
// object is not used.
void ArenaMain::SendEnterBattle(platform::SceneObject*) {
    SendEnterBattle();
}

// Sorts the reply into three outcomes: unusable (failed, empty or unparsable), which offers a
// retry; accepted, which sends the warm-up call; and refused by the server, which shows the
// server's reason without a retry.
void ArenaMain::OnEnterBattle(const std::shared_ptr<ServerResponseObject>& reply) {
    MsgBoxPanel* box = msgBoxPanel.Get();
    platform::Handle<ArenaMain> self = HandleOf<ArenaMain>();
    auto retry = [self](platform::SceneObject& pressed) {
        if (ArenaMain* arena = self.Get()) arena->SendEnterBattle(&pressed);
    };
    if (!reply || reply->IsFailed || reply->IsDisconnect) {
        if (box) box->Show("", Caption::Get("responseFailedAndRetry"), nullptr, nullptr, retry);
        return;
    }
    if (reply->Result.empty()) {
        if (box) box->Show("", Caption::Get("responseResultEmpty"), nullptr, nullptr, retry);
        return;
    }
    platform::Log::Warning(reply->Result);
    auto read = platform::FromJsonText<APIData::EnterBattleResult>(reply->Result);
    if (!read) {
        // A reply that is no record: the same as an empty one, so the master may try again.
        platform::Log::Error("EnterBattle reply refused: " + read.error());
        if (box) box->Show("", Caption::Get("responseResultEmpty"), nullptr, nullptr, retry);
        return;
    }
    // Stored before errorCode is looked at, so a refused entry also replaces the previous result.
    ClientData::instance().enterBattleResult = *read;
    if (read->errorCode == 0) {
        if (box) box->Close();
        ArenaCalls::Send<"Arena_GameWarmUp">(*this);
        return;
    }
    if (!box) return;
    // Offline, answering the box quits the game. Online the box has no callback, so the player
    // stays in the room.
    if (Client().OfflineMode())
        box->Show("", Caption::Get(read->result), nullptr, nullptr, [self](platform::SceneObject&) {
            if (ArenaMain* arena = self.Get()) arena->QuitGame();
        });
    else
        box->Show("", Caption::Get(read->result), nullptr, nullptr, nullptr);
}

// ---- The warm-up

void ArenaMain::Arena_GameWarmUp(const platform::net::MessageInfo&) {
    platform::Log::Info("Game Warm Up!!!");
    if (MsgBoxPanel* box = msgBoxPanel.Get()) box->Close();
    StopChangingTimeOut();
    changingRoomState = 0;
    // These counters and flags belong to one round and must be reset together. An actor left over
    // in beReadyActors_ would have its next Arena_BeReady dropped, the count would stay short, and
    // the countdown would not start; isReadyToGo left true would block it as well.
    BeReadyPlayerNum = 0;
    beReadyActors_.clear();
    reportsClosed.clear();
    isReadyToGo = false;

    MultiplayerClient& client = Client();
    const platform::net::Room* room = client.CurrentRoom();
    battleRoomName = room ? room->Name() : "";
    // A room without the "StageType" property loads no background or music here, and outside
    // player-versus-player it falls back to the "testStage" script further down.
    const bool stageTyped = room && room->CustomProperties().contains("StageType");
    const StageType kind = RelayManager::stageType();
    if (stageTyped) {
        if (kind == StageType::Stage) {
            // An area that is not a number leaves 0, and the lookup below then decides whether
            // such a stage exists.
            int areaID = 0;
            try {
                areaID = std::stoi(RelayManager::stageArea());
            } catch (const std::exception&) {
            }
            const auto* row = StageInfoData::GetStageInfo(areaID, RelayManager::stageID());
            if (row) {
                // A copy of the table row, which matters because SpawnAllies shuffles battleAlly
                // in place; the table itself keeps its order.
                stageInfo = *row;
            } else {
                // Clears the stage of an earlier round, so that its map, music, script and allies
                // are not used for this one.
                stageInfo.reset();
                platform::Log::Warning("No stage " + RelayManager::stageArea() + "-" +
                                       std::to_string(RelayManager::stageID()));
            }
            StarConditionCount1 = StarConditionCount2 = StarConditionCount3 = 0;
            if (stageInfo) {
                if (auto background = FileManager::LoadBackground(stageInfo->map))
                    platform::Scenes().CloneObject(*background);
                PlayLoopingMusic(stageInfo->bgm, BGMAudioClip);
            }
        } else if (kind == StageType::PVP || kind == StageType::PVPCustom) {
            stageInfo.reset();
            if (auto background = FileManager::LoadBackground("BG01"))
                platform::Scenes().CloneObject(*background);
            PlayLoopingMusic("Arena1", BGMAudioClip);
        }
    }
    // Read before the spectator test below and kept for the round: the team picks the respawn
    // anchor and the ally slots, the class decides whether SpawnAllies adds a singer.
    myTeam = LocalInt("Team");
    myClass = LocalInt("Class");

    // Creates 30 damage objects and 8 player boards ahead of time, so that the first hits of the
    // fight can take them from the pool.
    if (PoolManager* pool = PoolManager::GetInstance()) {
        if (UIGameRoom* screen = UIGameRoom::GetInstance(); screen && screen->DamagePrefab)
            pool->PreLoadObject(screen->DamagePrefab.get(), 30, true);
        if (auto board = FileManager::LoadUI("PlayerBoard")) pool->PreLoadObject(board.get(), 8, true);
    }
    ArenaReferee* referee = ArenaReferee::Instance();
    if (referee) referee->isPVP = kind == StageType::PVP || kind == StageType::PVPCustom;
    // Without a referee this is false even in a player-versus-player room, and the stage branch
    // below is taken.
    const bool isPVP = referee && referee->isPVP;
    UIGameRoom* screen = UIGameRoom::GetInstance();

    // A spectator leaves early: no view id, no fighter, no ally slots and no script start on this
    // client. The state still has to become Ready here, because the SetGameState at the end of the
    // method is not reached.
    if (myTeam == kSpectatorTeam) {
        // Added once; a second warm-up on the same object finds the component and does not stack
        // another.
        if (!Object().GetComponent<DirectorSystem>()) Object().AddComponent<DirectorSystem>();
        if (Clicker* clicker = MusicGameMain.Get()) clicker->Object().SetActive(false);
        HandleFightUI(false);
        if (screen) screen->Go();
        SetGameState(ArenaGameState::Ready);
        return;
    }

    // One id serves both sides: the call below carries it to the other clients, and SpawnPlayer
    // uses it locally. Receivers refuse an id outside the sender's own block, so it has to come
    // from AllocateViewID and not from the scene ids used for NPCs.
    const int newViewID = client.AllocateViewID();
    const std::string map = ClientData::instance().GetAvatarJson();
    ArenaCalls::Send<"Arena_SpawnPlayer">(*this, int32_t{newViewID}, map);
    platform::SceneObject* fighterObject = SpawnPlayer(newViewID, map);
    // Emptied when the spawn failed, so that later users such as ReadyToGo find no fighter instead
    // of one from an earlier round.
    myGameObject = fighterObject ? fighterObject->GetHandle() : platform::Handle<platform::SceneObject>();
    ActionActor* fighter = fighterObject ? fighterObject->GetComponent<ActionActor>() : nullptr;
    if (fighterObject) {
        auto* ai = fighterObject->GetComponent<ActionAI>();
        if (!ai) ai = fighterObject->AddComponent<ActionAI>();
        ai->Init(kAutoPlayAI);
        ai->SetEnabled(false);
    }
    if (fighter) {
        // The camera aims at the fighter's target transform, or at the fighter itself when it has
        // none. The follow anchor and the camera rig get the same object, so that both track one
        // point.
        platform::Transform* aim = fighter->GetTargetTransform();
        platform::Handle<platform::SceneObject> aimObject =
            aim ? aim->Object().GetHandle() : fighterObject->GetHandle();
        if (FollowTargetFixed* anchor = followTargetFixed.Get()) {
            fighter->CameraPosition = anchor->HandleOf<FollowTargetFixed>();
            anchor->Target = aimObject;
        }
        if (platform::CameraRig* rig = TPCameraController.Get()) {
            rig->SetEnabled(true);
            rig->target = aimObject;
        }
    }
    if (Clicker* clicker = MusicGameMain.Get()) clicker->Object().SetActive(false);
    HandleFightUI(true);
    if (screen) screen->Go();

    if (isPVP) {
        if (fighterObject) PlaceOwnFighter(*fighterObject, myTeam == 0 ? "Respawn2" : "Respawn3");
        FillAllySlotsFromMembers(false);
        const auto& pairing = ClientData::instance().getSignUpResultPvPRes;
        if (kind == StageType::PVP && client.IsRoomHost() &&
            (!pairing || !pairing->team1UID || pairing->team1UID->empty())) {
            const std::string& area = RelayManager::stageArea();
            const int opponents = area == "1v1Rank" ? 1 : area == "2v2Rank" ? 2 : area == "3v3Rank" ? 3 : 0;
            for (int i = 0; i < opponents; ++i)
                ArenaCalls::Send<"Arena_SpawnNPC">(*this, int32_t{kRankedStandIn}, int32_t{3},
                                                   int32_t{client.AllocateSceneViewID()});
        }
        InitScript("PvP");
    } else {
        if (fighterObject) PlaceOwnFighter(*fighterObject, "Respawn1");
        // Three cases: a typed room with a known stage uses that stage's script, a typed room
        // without one passes an empty name, and an untyped room runs "testStage".
        InitScript(stageTyped ? (stageInfo ? stageInfo->script : std::string()) : std::string("testStage"));
        // Offline there are no other members, so computer-controlled allies take the two slots;
        // online the slots show the real teammates.
        if (client.OfflineMode())
            SpawnAllies();
        else
            FillAllySlotsFromMembers(true);
    }
    if (referee) referee->UpdatePlayerList();
    SetGameState(ArenaGameState::Ready);
}

// Places the fighter and turns the main camera the same way the anchor faces, so the view starts
// along the fighter's direction. Without the anchor both stay as they were.
void ArenaMain::PlaceOwnFighter(platform::SceneObject& fighter, const std::string& anchorName) {
    if (!PlaceAt(fighter.GetTransform(), anchorName)) return;
    if (platform::Camera* camera = platform::Camera::Main())
        if (platform::SceneObject* anchor = platform::Scenes().Find(anchorName))
            camera->GetTransform().SetLocalRotation(anchor->GetTransform().LocalRotation());
}

// Slot 1 writes the first ally's fields and any other number the second's. fighterName must equal
// the name of the fighter's scene object, "User" plus actor number or "NPC" plus view id. A null
// rank leaves the rank label untouched.
void ArenaMain::FillAllySlot(int slot, const std::string& fighterName, const std::string& name,
                             const std::string* rank) {
    const platform::Handle<platform::TextLabel>& nameLabel = slot == 1 ? nameText_ally1 : nameText_ally2;
    const platform::Handle<platform::TextLabel>& rankLabel = slot == 1 ? rankText_ally1 : rankText_ally2;
    (slot == 1 ? gameObjectName_ally1 : gameObjectName_ally2) = fighterName;
    if (platform::TextLabel* label = nameLabel.Get()) {
        // The slot's panel is the label's parent and is shown when the slot is filled.
        if (platform::Transform* parent = label->GetTransform().Parent()) parent->Object().SetActive(true);
        label->SetText(name);
    }
    if (rank) SetLabel(rankLabel, *rank);
}

void ArenaMain::FillAllySlotsFromMembers(bool withRank) {
    MultiplayerClient& client = Client();
    const platform::net::Room* room = client.CurrentRoom();
    if (!room) return;
    const int me = client.LocalPlayer().ActorNumber();
    int slot = 1;
    for (const auto& member : room->Players()) {
        // Skips the own player and the other team. The first teammate found takes slot 1 and later
        // ones slot 2, so a third teammate would overwrite the second.
        if (member->ActorNumber() == me || MemberInt(*member, "Team") != myTeam) continue;
        const std::string rank = Caption::Get("RankTitle_" + std::to_string(MemberInt(*member, "RankLevel")));
        FillAllySlot(slot, "User" + std::to_string(member->ActorNumber()), member->NickName(),
                     withRank ? &rank : nullptr);
        slot = 2;
    }
}

// Gives an offline player up to two computer-controlled allies: the stage's singer first, unless
// the player is one, then random picks from battleAlly. Nothing is created directly here; each
// ally is requested through Arena_SpawnNPC with a fresh scene view id, and its slot is labelled
// with the same id.
void ArenaMain::SpawnAllies() {
    MultiplayerClient& client = Client();
    if (!stageInfo) return;
    const std::string rank = Caption::Get("RankTitle_1");
    bool singer = false;
    if (myClass != kSingerClass) {
        if (stageInfo->singerAlly != 0) {
            const int view = client.AllocateSceneViewID();
            ArenaCalls::Send<"Arena_SpawnNPC">(*this, int32_t{stageInfo->singerAlly}, int32_t{1},
                                               int32_t{view});
            FillAllySlot(1, "NPC" + std::to_string(view), Caption::GetNPCName(stageInfo->singerAlly), &rank);
            singer = true;
        } else {
            platform::Log::Warning("No Singer Ally !!!");
        }
    }
    std::vector<int>& allies = stageInfo->battleAlly;
    // Shuffling and then reading from the front picks at random without taking the same list entry
    // twice.
    MiscUtilities::RandomShuffle(allies);
    const size_t limit = singer ? 1 : 2;
    for (size_t i = 0; i < allies.size() && i < limit; ++i) {
        const int view = client.AllocateSceneViewID();
        ArenaCalls::Send<"Arena_SpawnNPC">(*this, int32_t{allies[i]}, int32_t{1}, int32_t{view});
        // With a singer in slot 1, the single pick (i = 0) goes to slot 2. Without one, i = 0 goes
        // to slot 1 and i = 1 to slot 2.
        const int slot = i == (singer ? 0u : 1u) ? 2 : 1;
        FillAllySlot(slot, "NPC" + std::to_string(view), Caption::GetNPCName(allies[i]), &rank);
    }
}

// ---- Spawning

platform::SceneObject* ArenaMain::SpawnPlayer(int viewID, const std::string& avatarMap) {
    // Shared by the own fighter and those of other members, so both are built and checked the same
    // way. The caller gets null when nothing usable was made.
    platform::SceneObject* fighter = AvatarController::CreateAvatar(avatarMap, nullptr, 1);
    if (!fighter) return nullptr;
    auto* view = fighter->GetComponent<platform::net::SyncedView>();
    auto* network = fighter->GetComponent<ArenaPlayerNetwork>();
    // A fighter lacking either component could not be synchronized, so it is destroyed instead of
    // being left in the scene half set up.
    if (!view || !network) {
        platform::Log::Error("The battle fighter has no network view or no network component");
        platform::Scenes().Destroy(fighter);
        return nullptr;
    }
    // The fighter's stream is its network component's packet.
    if (view->ObservedComponents().empty()) view->AddObserved(network);
    // The observed component and the id are in place before Init runs on the network component.
    view->SetViewID(viewID);
    network->Init();
    return fighter;
}

void ArenaMain::Arena_SpawnPlayer(int32_t newViewID, std::string statusJson,
                                  const platform::net::MessageInfo& info) {
    // Another member's id and map: the id must be one of the sender's own, and a second fighter on a
    // taken id would steal the first one's stream.
    const int sender = info.sender ? info.sender->ActorNumber() : 0;
    // Integer division turns an id into its owner's number. Were the block 1000 ids wide, 2001 /
    // 1000 = 2 would be accepted from actor 2 alone.
    if (newViewID <= 0 || newViewID / platform::net::kViewIdsPerActor != sender) {
        platform::Log::Warning("Arena_SpawnPlayer from actor " + std::to_string(sender) + " refused: view " +
                               std::to_string(newViewID) + " is not the sender's");
        return;
    }
    if (Client().FindView(newViewID)) {
        platform::Log::Warning("Arena_SpawnPlayer refused: view " + std::to_string(newViewID) + " exists");
        return;
    }
    // One fighter per member: a second one under the same name would take the first one's hits.
    if (platform::Scenes().Find("User" + std::to_string(sender))) {
        platform::Log::Warning("Arena_SpawnPlayer from actor " + std::to_string(sender) +
                               " refused: its fighter exists");
        return;
    }
    // Tests the syntax before anything is created. A map that parses but builds no avatar is
    // caught later, when SpawnPlayer returns null.
    if (!platform::ParseJson(statusJson)) {
        platform::Log::Warning("Arena_SpawnPlayer from actor " + std::to_string(sender) +
                               " refused: the avatar map does not parse");
        return;
    }
    if (!SpawnPlayer(newViewID, statusJson))
        platform::Log::Warning("Arena_SpawnPlayer from actor " + std::to_string(sender) + " spawned nothing");
}

void ArenaMain::Arena_SpawnNPC(int32_t newNPCID, int32_t newRespawnID, int32_t newViewID,
                               const platform::net::MessageInfo&) {
    // An id without a table row ends the call silently; the failures further down are logged.
    const NPCData::NPCDataInfo* row = NPCData::GetInstance().GetNPCDataInfo(newNPCID);
    if (!row) return;
    if (Client().FindView(newViewID)) {
        platform::Log::Warning("Arena_SpawnNPC refused: view " + std::to_string(newViewID) + " exists");
        return;
    }
    FileManager::TemplatePtr model = FileManager::LoadNPC(row->prefabName);
    PoolManager* pool = PoolManager::GetInstance();
    // The model comes from the pool and may have been used before, which is why the view id, the
    // network component and the AI are all set again below.
    PoolingObject* copy = model && pool ? pool->GetObject(model.get()) : nullptr;
    if (!copy) {
        platform::Log::Warning("Arena_SpawnNPC: no model \"" + row->prefabName + "\"");
        return;
    }
    platform::SceneObject& npc = copy->Object();
    auto* view = npc.GetComponent<platform::net::SyncedView>();
    auto* network = npc.GetComponent<ArenaNPCNetwork>();
    if (!view || !network) {
        platform::Log::Error("The computer-controlled fighter \"" + row->prefabName +
                             "\" has no network view or no network component");
        return;
    }
    view->SetViewID(newViewID);
    network->Init(newNPCID);
    if (auto* ai = npc.GetComponent<ActionAI>()) ai->Init(row->aiID);
    // The host alone draws the position, because PlaceAt is random within the anchor's box and
    // each client would otherwise pick a different spot.
    if (Client().IsRoomHost()) PlaceAt(npc.GetTransform(), "Respawn" + std::to_string(newRespawnID));
    if (!row->appearFX.empty())
        if (auto fx = FileManager::LoadFX(row->appearFX))
            if (PoolingObject* effect = pool->GetObject(fx.get())) {
                // Read after the placement above, so on the host the effect appears at the drawn
                // spot and not where the pooled object last stood.
                effect->GetTransform().SetLocalPosition(npc.GetTransform().LocalPosition());
                effect->GetTransform().SetLocalRotation(npc.GetTransform().LocalRotation());
            }
    const ArenaGameState state = GameState();
    auto* fighter = npc.GetComponent<ActionActor>();
    // The boss shot needs all three: an object named after the respawn point ("Camera3" for id 3),
    // a boss row, and a fight already running. Otherwise a fighter spawned in a state numbered
    // above Ready plays its Appear action; during warm-up it does not, so the order of
    // ArenaGameState matters here.
    const bool bossShot = platform::Scenes().Find("Camera" + std::to_string(newRespawnID)) && row->isBoss &&
                          state == ArenaGameState::GameStart;
    if (bossShot)
        RunTask(BossCamera(fighter ? fighter->HandleOf<ActionActor>() : platform::Handle<ActionActor>(),
                                  newRespawnID));
    else if (fighter && static_cast<int>(state) > static_cast<int>(ArenaGameState::Ready))
        fighter->CurrentActionState(ActionActor::Appear);
}

void ArenaMain::Arena_SpawnSceneObject(std::string objectPrefabName, const platform::net::MessageInfo&) {
    if (auto object = FileManager::LoadSceneObject(objectPrefabName)) platform::Scenes().CloneObject(*object);
}

// ---- Readiness and the start

void ArenaMain::BeReady() {
    ArenaCalls::Send<"Arena_BeReady">(*this);
}

void ArenaMain::Arena_BeReady(const platform::net::MessageInfo& info) {
    // Each member counts once: a repeated call would start the countdown before the others are in.
    const int actor = info.sender ? info.sender->ActorNumber() : 0;
    if (std::find(beReadyActors_.begin(), beReadyActors_.end(), actor) != beReadyActors_.end()) {
        platform::Log::Warning("Arena_BeReady from actor " + std::to_string(actor) + " dropped: counted already");
        return;
    }
    beReadyActors_.push_back(actor);
    BeReadyPlayerNum += 1;
    // Shows how many members are still awaited: with three members and one report, 2.
    if (MsgBoxPanel* box = msgBox2Panel.Get())
        box->Show("", Caption::Get("ArenaReady", {std::to_string(MemberCount() - BeReadyPlayerNum)}));
    // The test is >= because a member who leaves after reporting lowers MemberCount below the
    // number already counted. isReadyToGo keeps a later report from starting a second countdown.
    if (BeReadyPlayerNum >= MemberCount() && !isReadyToGo) RunTask(ReadyToGo());
}

platform::Task ArenaMain::ReadyToGo() {
    // Set before the first wait, so that reports arriving while the countdown is suspended already
    // see it. Measured from here, the tip shows after 1 second, the radio event follows at 2 and
    // the start call at 2.5.
    isReadyToGo = true;
    if (MsgBoxPanel* box = msgBox2Panel.Get()) box->Show("", Caption::Get("ArenaCountDown"));
    co_await platform::DelaySeconds{1};
    if (MsgBoxPanel* box = msgBox2Panel.Get())
        UIUtility::Tip("出擊", "MISSION START", box->Object().GetTransform().Parent());
    co_await platform::DelaySeconds{1};
    // Looked up after the waits, since the fighter may have gone in the meantime. It stays null
    // for a client without a fighter, and the event is sent regardless.
    ActionActor* own = nullptr;
    if (platform::SceneObject* mine = myGameObject.Get()) own = mine->GetComponent<ActionActor>();
    Radio::SendEvent(Radio::EventType::MISSION_START, own);
    co_await platform::DelaySeconds{0.5};
    // Whoever is master when the countdown ends opens the fight.
    if (Client().IsRoomHost()) ArenaCalls::Send<"Arena_GameStart">(*this);
}

void ArenaMain::Arena_GameStart(const platform::net::MessageInfo&) {
    platform::Log::Info("Game Start!!!");
    if (MsgBoxPanel* box = msgBox2Panel.Get()) box->Close();
    // From this state on, an NPC that spawns plays its Appear action or gets the boss shot in
    // Arena_SpawnNPC.
    SetGameState(ArenaGameState::GameStart);
}
