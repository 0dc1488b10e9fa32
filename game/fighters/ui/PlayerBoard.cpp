/*
 * Builds, places and retires the name and health boards that float over fighters, in the battle
 * and in the lobby. A board is taken from the pool, tied to a host and its aim point, then set up
 * with name, colours and visibility. From then on AfterUpdate refreshes the bars and projects a
 * point above the host into the UI, or parks the board off screen when the host is too far away,
 * hidden by scenery or behind the camera. Several methods tell battle from lobby by whether
 * ArenaMain exists. A lost or inactive host retires the board.
 */
#include "game/fighters/ui/PlayerBoard.h"

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/arena/UIGameRoom.h"
#include "game/data/assets/FileManager.h"
#include "game/data/player/ClientData.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/avatar/AvatarController.h"
#include "game/lobby/LobbyMain.h"
#include "game/lobby/LobbyMode.h"
#include "game/realtime/ArenaNetwork.h"
#include "game/realtime/RelayManager.h"
#include "game/services/Caption.h"
#include "game/services/PoolManager.h"
#include "game/services/PoolingObject.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Collider.h"
#include "platform/core/Log.h"
#include "platform/engine/DistortionAndBloom.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/SyncedView.h"
#include "platform/ui/WidgetCamera.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/AtlasImage.h"

using platform::SceneObject;
using platform::Vector3;

namespace {

constexpr platform::Color kEnemyName{1, 0.7f, 0.7f, 1};
constexpr platform::Color kEnemyBG{1, 0.1f, 0.1f, 1};
constexpr float kLobbyReach = 20;
constexpr float kOcclusionReach = 21;

void Show(SceneObject* object, bool shown) {
    if (object && object->ActiveSelf() != shown) object->SetActive(shown);
}

template <typename W>
SceneObject* ObjectOf(const platform::Handle<W>& widget) {
    W* w = widget.Get();
    return w ? &w->Object() : nullptr;
}

// The local player's avatar in the scene, "User" + its actor number.
SceneObject* LocalAvatar() {
    int actor = platform::net::MultiplayerClient::Get().LocalPlayer().ActorNumber();
    return platform::Scenes().Find("User" + std::to_string(actor));
}

// A pooled copy of the template under `parent`, parked far away until its first placement.
PlayerBoard* TakeBoard(const char* templateName, SceneObject* parent, ActionActor& host) {
    FileManager::TemplatePtr original = FileManager::LoadUI(templateName);
    PoolManager* pool = PoolManager::GetInstance();
    if (!original || !pool) return nullptr;
    PoolingObject* copy = pool->GetObject(original.get());
    if (!copy) return nullptr;
    auto* board = copy->Object().GetComponent<PlayerBoard>();
    if (!board) return nullptr;
    platform::Transform& t = copy->Object().GetTransform();
    if (parent) t.SetParent(&parent->GetTransform(), false);
    t.SetLocalScale(Vector3::One());
    t.SetPosition({10000, 0, 0});
    board->Host = host.HandleOf<ActionActor>();
    // AfterUpdate retires a board without a follow object, so this must be set before the first
    // frame.
    board->followObject = host.GetTargetTransform()->Object().GetHandle();
    // No timed return: the board stays out until Retire marks it dead.
    copy->Lifetime = PoolingObject::kUntilGivenBack;
    if (platform::TextLabel* name = board->NameLabel.Get()) name->SetText("");
    Show(ObjectOf(board->SkillNameLabel), false);
    return board;
}

}  // namespace

// Remembers the template's colours before SetUp can tint them for an enemy; SetUp puts them back
// when the pool hands the board to another host.
void PlayerBoard::WhenWoken() {
    if (platform::TextLabel* name = NameLabel.Get()) nameColor_ = name->GetColor();
    if (platform::AtlasImage* bg = BG.Get()) bgColor_ = bg->GetColor();
}

// Host must already be set, since UpdateShowOrNot at the end reads it rather than the parameter.
// For an NPC the side comes from the host itself, for a player from the owner's "Team" property.
void PlayerBoard::SetUp(ActionActor& host, bool battle) {
    // A pooled board may come from another host: its shield bar and tint start afresh.
    Show(ObjectOf(SPLabel), true);
    if (platform::TextLabel* name = NameLabel.Get()) name->SetColor(nameColor_);
    if (platform::AtlasImage* bg = BG.Get()) bg->SetColor(bgColor_);
    // Forgotten so that AfterUpdate looks for the local avatar again instead of measuring against
    // the last one.
    UserPlayerTransform = {};
    UserPlayerActionActor = {};
    HostTransform = {};
    // Nor does it keep the last host's rank title: a host without a rank shows none.
    if (platform::TextLabel* title = RankLevelLabel.Get(); title && !battle) title->SetText("");

    bool enemy = false;
    std::string name;
    if (host.isNPC) {
        name = Caption::GetNPCName(host.NPCID);
        enemy = host.myTeam != ActionActor::LocalPlayerTeam();
    } else if (auto* view = host.Object().GetComponent<platform::net::SyncedView>()) {
        if (std::shared_ptr<const platform::net::NetPlayer> owner = view->Owner()) {
            name = owner->NickName();
            int32_t team = 0;
            owner->TryGetProperty("Team", team);
            enemy = team != ActionActor::LocalPlayerTeam();
            int32_t rank = 0;
            if (!battle && owner->TryGetProperty("RankLevel", rank))
                if (platform::TextLabel* title = RankLevelLabel.Get())
                    title->SetText(Caption::Get("RankTitle_" + std::to_string(rank)));
        }
    }
    if (platform::TextLabel* label = NameLabel.Get()) label->SetText(name);
    // Lobby boards end here and keep the template's colours; the visibility settings apply to
    // battles.
    if (!battle) return;
    if (enemy) {
        if (platform::TextLabel* label = NameLabel.Get()) label->SetColor(kEnemyName);
        if (platform::AtlasImage* bg = BG.Get()) bg->SetColor(kEnemyBG);
    }
    const SystemSetting& settings = ClientData::instance().SystemSetting();
    UpdateShowOrNot(settings.isShowEnemyName, settings.isShowEnemyHP, settings.isShowAllyName,
                    settings.isShowAllyNPCHP);
}

PlayerBoard* PlayerBoard::CreatePlayerBoard(SceneObject* parent, ActionActor& host) {
    PlayerBoard* board = TakeBoard("PlayerBoard", parent, host);
    if (board) board->SetUp(host, true);
    return board;
}

// The lobby form: no enemy tint, but a rank title if the owner publishes a rank. The avatar is
// optional, because AfterUpdate can find it later by name.
PlayerBoard* PlayerBoard::CreatePlayerBoard2(SceneObject* parent, ActionActor& host,
                                             SceneObject* userPlayerGO) {
    PlayerBoard* board = TakeBoard("PlayerBoard2", parent, host);
    if (!board) return nullptr;
    board->SetUp(host, false);
    if (userPlayerGO) board->RememberLocalAvatar(*userPlayerGO);
    return board;
}

// An avatar without an ActionActor still serves the distance check, but the scenery check is then
// left out, as that needs its chest.
void PlayerBoard::RememberLocalAvatar(SceneObject& avatar) {
    UserPlayerTransform = avatar.GetHandle();
    if (auto* fighter = avatar.GetComponent<ActionActor>())
        UserPlayerActionActor = fighter->HandleOf<ActionActor>();
    if (ActionActor* host = Host.Get()) HostTransform = host->Object().GetHandle();
}

void PlayerBoard::UpdateShowOrNot(bool isShowEnemyName, bool isShowEnemyHP, bool isShowAllyName,
                                  bool isShowAllyNPCHP) {
    ActionActor* host = Host.Get();
    if (!host || !ArenaMain::Instance()) return;
    bool enemy = host->myTeam != ActionActor::LocalPlayerTeam();
    // An enemy NPC shows its bars if it is a boss and enemy HP is on; an allied NPC follows its
    // own setting; a player shows them if on the enemy side with enemy HP on, so an allied player
    // has none.
    bool bars =
        host->isNPC ? (enemy ? isShowEnemyHP && host->IsBoss : isShowAllyNPCHP) : enemy && isShowEnemyHP;
    bool name = enemy ? isShowEnemyName : isShowAllyName;
    // Switches the parent, which holds the shield bar as well, so both vanish together.
    if (platform::AtlasImage* hp = HPLabel.Get()) Show(hp->Object().Parent(), bars);
    Show(ObjectOf(NameLabel), name);
}

void PlayerBoard::Retire() {
    if (auto* marker = Object().GetComponent<PoolingObject>()) marker->IsDead = true;
    Object().SetActive(false);
    followObject = {};
}

void PlayerBoard::Recycle() {
    if (Object().GetComponent<PoolingObject>()) {
        Retire();
        return;
    }
    // Not the pool's: nothing would ever take it again. Its follow object is the host's aim point, which
    // stays with the host.
    followObject = {};
    Object().Manager().Destroy(&Object());
}

void PlayerBoard::ViewHost() {
    ActionActor* host = Host.Get();
    if (!host || host->isNPC || ArenaMain::Instance()) return;
    auto* view = host->Object().GetComponent<platform::net::SyncedView>();
    std::shared_ptr<const platform::net::NetPlayer> owner = view ? view->Owner() : nullptr;
    if (!owner) return;
    std::string uid;
    // The property is the peer's to publish: one that is missing or no text opens nothing.
    if (!owner->TryGetProperty("UID", uid)) {
        platform::Log::Warning("The board of " + host->Object().Name() + " names no player UID");
        return;
    }
    if (LobbyMode* lobby = LobbyMode::instance()) lobby->OpenFriendToolBoxPanel(uid);
}

void PlayerBoard::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("ViewHost", &PlayerBoard::ViewHost);
}

// Takes one of three paths: outside a battle both bars are emptied and hidden; without an entry at
// the referee they are emptied but not hidden; otherwise they show HP and shield as shares of
// their maximum.
void PlayerBoard::RefreshBars(ActionActor& host) {
    platform::AtlasImage* hp = HPLabel.Get();
    platform::AtlasImage* shield = SPLabel.Get();
    if (!ArenaMain::Instance()) {
        for (platform::AtlasImage* bar : {hp, shield})
            if (bar) {
                bar->SetFillAmount(0);
                Show(&bar->Object(), false);
            }
        return;
    }
    ArenaReferee* referee = ArenaReferee::Instance();
    ArenaNetwork* net = referee ? referee->Find(host.Object().Name()) : nullptr;
    if (!net) {
        if (hp) hp->SetFillAmount(0);
        if (shield) shield->SetFillAmount(0);
        return;
    }
    int32_t maxHP = net->Status("MaxHP");
    // No maximum: an empty bar rather than a division by zero.
    if (hp)
        hp->SetFillAmount(maxHP == 0 ? 0 : static_cast<float>(net->Status("HP")) / static_cast<float>(maxHP));
    if (!shield || !shield->Object().ActiveInHierarchy()) return;
    // Looked up in the table itself: a missing entry and one below 1 both mean the host has no
    // shield.
    auto maxShield = net->actorStatus.find("MaxShield");
    if (maxShield == net->actorStatus.end() || maxShield->second < 1) {
        // It stays off, as the check above then returns early, until SetUp shows it again for a
        // new host.
        shield->Object().SetActive(false);
        return;
    }
    float points = 0;
    // An NPC's points stand in its status, a player's in the Extend value of the shield buff, cut
    // to a whole number. 150 points with a maximum of 300 fill half the bar.
    if (host.Object().Name().starts_with("NPC")) {
        points = static_cast<float>(net->Status("Shield"));
    } else if (BuffRecord* buff = host.HasShield() ? host.GetShield() : nullptr) {
        points = static_cast<float>(static_cast<int>(buff->Extend));
    } else {
        return;
    }
    shield->SetFillAmount(points / static_cast<float>(maxShield->second));
}

// The order matters: a lost host ends the board before anything reads from it, the cheap distance
// check comes before the ray, and the projection runs last. Past the retirement check each way out
// sets a position, so the board does not linger where it was.
void PlayerBoard::AfterUpdate() {
    ActionActor* host = Host.Get();
    SceneObject* follow = followObject.Get();
    if (!follow || !host || !host->Object().ActiveInHierarchy()) {
        Retire();
        return;
    }
    RefreshBars(*host);

    bool lobby = RelayManager::stageType() == RelayManager::StageType::Lobby;
    // The search repeats frame by frame until the avatar is found, since a board can be made
    // before it.
    if (lobby && !UserPlayerTransform && platform::net::MultiplayerClient::Get().IsConnected())
        if (SceneObject* avatar = LocalAvatar()) RememberLocalAvatar(*avatar);

    platform::Transform& board = Object().GetTransform();
    SceneObject* user = UserPlayerTransform.Get();
    if (user && Vector3::Distance(user->GetTransform().LocalPosition(),
                                  host->GetTransform().LocalPosition()) > kLobbyReach) {
        board.SetPosition(OutOfScreen);
        return;
    }

    Vector3 followPosition = follow->GetTransform().Position();
    Vector3 anchor = followPosition + Vector3::Up() * 0.75f;

    ActionActor* userFighter = UserPlayerActionActor.Get();
    SceneObject* chest = userFighter ? userFighter->ChestTarget.Get() : nullptr;
    // The direction runs from the follow point to the chest but starts at the raised anchor, so
    // the ray passes parallel to that line, 0.75 higher.
    if (lobby && user && chest &&
        BehindScenery(anchor, chest->GetTransform().Position() - followPosition, kOcclusionReach, hits_)) {
        board.SetPosition(OutOfScreen);
        return;
    }

    platform::Camera* camera = platform::Camera::Main();
    if (!camera) {
        board.SetPosition(Vector3::Zero());
        return;
    }
    Vector3 screen = camera->WorldToScreenPoint(anchor);
    // Divides the screen point by the factor: with 0.5, a point at x 400 becomes 800. A factor of
    // 0 is left out, as it cannot be divided by.
    if (auto* effect = camera->Object().GetComponent<platform::DistortionAndBloom>();
        effect && effect->resolutionFactor != 0)
        screen = screen * (1 / effect->resolutionFactor);
    platform::WidgetCamera* ui = platform::WidgetCamera::Current();
    if (!ui) ui = platform::WidgetCamera::FindCameraFor(Object());
    if (!ui) {
        board.SetPosition(Vector3::Zero());
        return;
    }
    Vector3 world = ui->ScreenToWorldPoint(screen);
    // Behind the camera the point mirrors onto the screen: keep the board out of sight instead.
    if (world.z > 0)
        board.SetPosition({world.x, world.y, 0});
    else
        board.SetPosition(OutOfScreen);
}

// True when a solid collider that belongs to no avatar lies nearer than the length of toward. With
// a chest 10 away, a wall at 6 hides the board; a wall at 12 or an avatar at 6 does not.
bool PlayerBoard::BehindScenery(Vector3 anchor, Vector3 toward, float rayLength,
                                std::vector<platform::RayHit>& hits) {
    const float reach = toward.Magnitude();
    // A zero vector has no direction to cast along.
    if (reach <= 0) return false;
    hits.clear();
    // The nearest hit would not be enough: an avatar may stand in front of a wall, and the wall
    // still counts.
    platform::Physics::World().RaycastAll({anchor, toward.Normalized()}, hits, rayLength,
                                          platform::Physics::kDefaultRaycastLayers, true);
    for (const platform::RayHit& hit : hits) {
        platform::Collider* collider = hit.collider;
        if (!collider || collider->isTrigger || hit.distance >= reach) continue;
        if (!collider->Object().GetComponent<AvatarController>()) return true;
    }
    return false;
}

void PlayerBoard::RegisterTemplateType(platform::TemplateComponents& types) {
    types.Register("PlayerBoard",
                   [](SceneObject& object, const platform::Json& properties,
                      const platform::AssetResolver&) -> platform::Status {
                       auto rank = properties.find("rank");
                       // Checked before the component is added, so a bad value leaves the object
                       // untouched.
                       if (rank != properties.end() && !rank->is_boolean())
                           return platform::Status::Failure("rank: expected boolean");
                       platform::SceneManager& scenes = object.Manager();
                       auto* board = object.AddComponent<PlayerBoard>();
                       auto sprite = [&](const char* name, SceneObject* parent) {
                           auto* made = scenes.CreateObject(name, parent)->AddComponent<platform::AtlasImage>();
                           made->type = platform::AtlasImageType::Filled;
                           made->fillDirection = platform::UIFillDirection::Horizontal;
                           return made->HandleOf<platform::AtlasImage>();
                       };
                       auto label = [&](const char* name) {
                           return scenes.CreateObject(name, &object)
                               ->AddComponent<platform::TextLabel>()
                               ->HandleOf<platform::TextLabel>();
                       };
                       board->BG = sprite("BG", &object);
                       board->NameLabel = label("Name");
                       board->SkillNameLabel = label("SkillName");
                       // A common parent for both bars, because UpdateShowOrNot hides them by
                       // switching the parent of HPLabel.
                       SceneObject* bars = scenes.CreateObject("Bars", &object);
                       board->HPLabel = sprite("HP", bars);
                       board->SPLabel = sprite("Shield", bars);
                       // Without it RankLevelLabel stays empty, and SetUp then skips the title.
                       if (rank != properties.end() && rank->get<bool>())
                           board->RankLevelLabel = label("RankLevel");
                       return platform::Success();
                   });
}
