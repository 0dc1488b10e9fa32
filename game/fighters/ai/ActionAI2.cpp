/*
 * Each frame of a running match, the master client finds the players' fighters, picks the nearest
 * one that isn't down, moves towards or around it and may cast a skill. Update measures the line
 * and distance to that player once and hands them to both the move and the skill step. Only Idle
 * and Moving let the fighter walk, while PostAttack still lets it cast. Close to the player,
 * `stupidTime`, `stupidFind` and `stupidThing` carry the circling and the bouts from frame to
 * frame.
 */
#include "game/fighters/ai/ActionAI2.h"

#include <algorithm>
#include <charconv>

#include "game/arena/ArenaReferee.h"
#include "game/data/tables/SkillComponentData.h"
#include "game/fighters/ActionActor.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/multiplayer/MultiplayerClient.h"

using platform::Quaternion;
using platform::Vector3;

namespace {

constexpr float kCloseDistance = 5;
constexpr int kChaseSpeed = 7;
constexpr float kBoutSeconds = 1;
constexpr float kCircleSeconds = 10;
constexpr float kSliceDegrees = 20;

bool Acts(int32_t state) {
    return state == ActionActor::Idle || state == ActionActor::PostAttack || state == ActionActor::Moving;
}

void Face(ActionActor& self, Vector3 v) {
    // Standing on the player leaves no way to face; keep the last one.
    if (v.SqrMagnitude() == 0) return;
    self.GetTransform().SetRotation(Quaternion::LookRotation(v, Vector3::Up()));
}

// Walks, bouts and casts all draw from this one generator, so adding, dropping or reordering a
// draw changes what a given seed leads to.
platform::RandomGenerator& Draw() {
    return platform::Engine::Require().Random();
}

}  // namespace

void ActionAI2::RegisterTemplateType(platform::TemplateComponents& types) {
    types.Register("ActionAI2",
                   [](platform::SceneObject& object, const platform::Json&,
                      const platform::AssetResolver&) -> platform::Status {
                       object.AddComponent<ActionAI2>();
                       return platform::Success();
                   });
}

void ActionAI2::WhenWoken() {
    ActionActor* fighter = Object().GetComponent<ActionActor>();
    if (!fighter) fighter = Object().AddComponent<ActionActor>();
    actionActor = fighter->HandleOf<ActionActor>();
}

void ActionAI2::Update() {
    ArenaReferee* referee = ArenaReferee::Instance();
    if (!referee || referee->GameState != ArenaGameState::GameStart) return;
    ActionActor* self = actionActor.Get();
    if (!self || !Acts(self->CurrentActionState())) return;
    if (!platform::net::MultiplayerClient::Get().IsRoomHost()) return;

    FindPlayers();
    ActionActor* player = NearestPlayer(*self);
    if (!player) {
        // Sends a fighter that was still Moving back to Idle once no player stands.
        self->NpcIdle();
        return;
    }
    Vector3 v = player->GetTransform().LocalPosition() - self->GetTransform().LocalPosition();
    float distance = v.Magnitude();
    int32_t state = self->CurrentActionState();
    if (state == ActionActor::Idle || state == ActionActor::Moving) MoveBy(*self, *player, v, distance);
    MaybeUseSkill(*self, v, distance);
}

void ActionAI2::FindPlayers() {
    const platform::net::Room* room = platform::net::MultiplayerClient::Get().CurrentRoom();
    if (!room) return;
    for (const auto& member : room->Players()) {
        int actor = member->ActorNumber();
        // A found member isn't looked up again; one whose fighter isn't in the scene yet is tried
        // again next frame.
        if (std::find(playerIDList.begin(), playerIDList.end(), actor) != playerIDList.end()) continue;
        char name[16] = "User";
        auto end = std::to_chars(name + 4, name + sizeof name, actor).ptr;
        platform::SceneObject* object = platform::Scenes().Find(std::string_view(name, end - name));
        ActionActor* fighter = object ? object->GetComponent<ActionActor>() : nullptr;
        if (!fighter) continue;
        playerIDList.push_back(actor);
        playerActors.push_back(fighter->HandleOf<ActionActor>());
    }
}

ActionActor* ActionAI2::NearestPlayer(ActionActor& self) {
    ActionActor* nearest = nullptr;
    float best = 0;
    Vector3 at = self.GetTransform().LocalPosition();
    for (const auto& handle : playerActors) {
        ActionActor* p = handle.Get();
        if (!p || p->CurrentActionState() == ActionActor::Down) continue;
        float d = Vector3::Distance(p->GetTransform().LocalPosition(), at);
        // On a tie the later one wins.
        if (!nearest || d <= best) {
            nearest = p;
            best = d;
        }
    }
    return nearest;
}

void ActionAI2::MoveBy(ActionActor& self, ActionActor& player, Vector3 v, float distance) {
    v = v.Normalized();
    Face(self, v);
    // Past 5, bout mode and the close time are cleared, so after catching up the fighter has to
    // find its place again.
    if (distance > kCloseDistance) {
        self.NpcMove(v, kChaseSpeed);
        stupidFind = false;
        stupidTime = 0;
        return;
    }
    platform::Transform& t = self.GetTransform();
    // Face has just turned the fighter to the player, so this is 0 when the player looks straight
    // away from it and 180 when they look at each other.
    float angle = Vector3::Angle(t.Forward(), player.GetTransform().Forward());
    stupidTime += platform::Engine::Require().GetTime().DeltaTime();
    std::optional<int> n = NameNumber();

    if (stupidFind) {
        if (stupidTime >= kBoutSeconds) {
            stupidTime = 0;
            // A walk or a 3 is followed by 0. After 0, a number from 0 to 11 is drawn and 3 to 11
            // all become 3, so 1 and 2 come up once in twelve each.
            stupidThing = stupidThing != 0 ? 0 : std::min(Draw().Range(0, 12), 3);
            return;
        }
        if (stupidThing == 1)
            self.NpcMove(t.Right(), 1);
        else if (stupidThing == 2)
            self.NpcMove(-t.Right(), 1);
        else
            self.NpcIdle();
        return;
    }
    // Both ends are excluded: number 3 takes angles between 2 x 20 = 40 and 3 x 20 = 60. For 8 the
    // bounds are 140 and 0, which no angle meets.
    if (n && (*n - 1) % 8 * kSliceDegrees < angle && angle < *n % 8 * kSliceDegrees) {
        stupidFind = true;
        self.NpcIdle();
        return;
    }
    if (stupidTime > kCircleSeconds) {
        stupidFind = true;
        self.NpcIdle();
    }
    // Of a hundred frames, about 10 step forward, 9 back and 81 sideways, which makes the circle.
    if (Draw().Range(0, 10) == 0) {
        self.NpcMove(t.Forward(), 1);
    } else if (Draw().Range(0, 10) == 0) {
        self.NpcMove(-t.Forward(), 1);
    } else {
        bool odd = n && *n % 2 != 0;
        self.NpcMove(odd ? t.Right() : -t.Right(), 3);
    }
}

void ActionAI2::MaybeUseSkill(ActionActor& self, Vector3 v, float distance) {
    // Only 0 and 1 pass, about one frame in 50 000, or 14 minutes at 60 frames a second.
    if (!Acts(self.CurrentActionState()) || Draw().Range(0, 100000) > 1) return;
    Face(self, v);
    if (Draw().Range(0, 6) < 5) {
        int chosen = -1;
        // Unusable slots give -1 and can't beat this start, so with none usable nothing is cast.
        // The strict comparison leaves a tie with the earlier slot.
        float best = -1;
        for (int i = 0; i < 4; ++i) {
            float p = GetSkillPower(i, distance);
            if (p > best) {
                chosen = i;
                best = p;
            }
        }
        switch (chosen) {
            case 0:
                self.NpcUseSkillQ();
                break;
            case 1:
                self.NpcUseSkillW();
                break;
            case 2:
                self.NpcUseSkillE();
                break;
            case 3:
                self.NpcUseSkillR();
                break;
            default:
                break;
        }
    } else if (GetSkillPower(2, distance) > 0) {
        self.NpcUseSkillE();
    }
}

float ActionAI2::GetSkillPower(int index, float distance) const {
    const ActionActor* self = actionActor.Get();
    if (!self || index < 0 || index > 3) return -1;
    const float cooldowns[] = {self->CD_Q, self->CD_W, self->CD_E, self->CD_R};
    const int ids[] = {self->SkillID_Q, self->SkillID_W, self->SkillID_E, self->SkillID_R};
    if (cooldowns[index] > 0) return -1;
    const auto* row = SkillComponentData::GetInstance().GetSkillComponentInfo(ids[index]);
    if (!row) return -1;
    // With power 3 and a range of 2 to 4, distance 4 gives 3 and 4.1 gives -1. A result of 0 still
    // means a usable slot.
    if (distance >= row->minDistance() && distance <= row->maxDistance()) return row->power;
    return -1;
}

std::optional<int> ActionAI2::NameNumber() const {
    const std::string& name = Object().Name();
    if (name.size() <= 3) return std::nullopt;
    int n = 0;
    const char* first = name.data() + 3;
    const char* last = name.data() + name.size();
    auto [end, error] = std::from_chars(first, last, n);
    // The whole rest must be a number: "NPC12" gives 12, "NPC3b" and "Boss" give none. The prefix
    // itself isn't checked.
    if (error != std::errc() || end != last) return std::nullopt;
    return n;
}
