// The AI cycle: conditions, strategies, targets and casting.
#include "game/fighters/ai/ActionAI.h"

#include <algorithm>
#include <array>
#include <string>

#include "game/arena/ArenaReferee.h"
#include "game/fighters/ActionActor.h"
#include "game/realtime/ArenaNPCNetwork.h"
#include "game/realtime/ArenaPlayerNetwork.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/multiplayer/MultiplayerClient.h"

namespace {

// The value of myClass that both singer searches look for, among the skill's candidates and on the
// fighter's own side.
constexpr int kSingerClass = 4;

platform::RandomGenerator& Random() {
    return platform::Engine::Require().Random();
}

// Whole-percent share, truncated toward zero; 0 when there is no maximum to divide by.
int Percent(int value, int max) {
    if (max <= 0) return 0;
    // The product is widened to 64 bits because value * 100 leaves the range of a 32-bit int above
    // about 21.4 million. Truncation makes 199 of 200 give 99, and 1 of 200 give 0.
    return static_cast<int>(static_cast<int64_t>(value) * 100 / max);
}

float LocalDistance(const ActionActor& a, const ActionActor& b) {
    // SetTargetPos and the cast's range check use local positions too, so a distance measured here
    // is comparable with theirs.
    return platform::Vector3::Distance(a.GetTransform().LocalPosition(), b.GetTransform().LocalPosition());
}

bool IsEnemySkill(const AIData::AIDataSkill& skill) {
    return skill.team == AIData::AIDataSkillTeam::Enemy;
}

bool Higher(int a, int b) {
    return a > b;
}
bool Lower(int a, int b) {
    return a < b;
}

// The candidate whose score beats every other's; the first of equals.
template <typename Score>
ActionActor* Best(const std::vector<ActionActor*>& candidates, Score score, bool (*better)(int, int)) {
    ActionActor* best = nullptr;
    int bestScore = 0;
    for (ActionActor* c : candidates) {
        int value = score(c);
        // The first candidate is taken whatever its score, so the initial 0 never competes. With
        // Lower, scores of -50 and then -80 pick the second; had 0 taken part under Higher,
        // negative scores could never win.
        if (!best || better(value, bestScore)) {
            best = c;
            bestScore = value;
        }
    }
    return best;
}

}  // namespace

// ---- ActorStatus ----

ActionAI::ActorStatus::ActorStatus(ActionActor* fighter) {
    // With a null fighter the handle stays empty, and the readings come out as 0 percent HP, 100
    // percent SP and no buffs.
    if (fighter) actionActor = fighter->HandleOf<ActionActor>();
}

ArenaNetwork* ActionAI::ActorStatus::arenaNetwork() const {
    // The handle is resolved on each call, since the fighter may have gone since the last one.
    // isNPC decides which of the two network components is asked for, and the result can be null.
    ActionActor* fighter = actionActor.Get();
    if (!fighter) return nullptr;
    if (fighter->isNPC) return fighter->GetComponent<ArenaNPCNetwork>();
    return fighter->GetComponent<ArenaPlayerNetwork>();
}

int ActionAI::ActorStatus::Read(const char* key) const {
    ArenaNetwork* net = arenaNetwork();
    return net ? net->Status(key) : 0;
}

int ActionAI::ActorStatus::hp() const {
    return Read("HP");
}
int ActionAI::ActorStatus::maxHP() const {
    return Read("MaxHP");
}
int ActionAI::ActorStatus::sp() const {
    return Read("SP");
}
int ActionAI::ActorStatus::maxSP() const {
    return Read("MaxSP");
}

int ActionAI::ActorStatus::hpPercent() const {
    return Percent(hp(), maxHP());
}

int ActionAI::ActorStatus::spPercent() const {
    int max = maxSP();
    // Without a maximum the fighter counts as full, whereas HP falls to 0. In MatchAICondition a
    // reading of 100 is refused by a ceiling such as 30, but passes one of 100 or one of 0 or
    // less.
    return max <= 0 ? 100 : Percent(sp(), max);
}

void ActionAI::ActorStatus::buffs(std::vector<int>& out) const {
    // Refilling the caller's vector keeps its capacity, which ThinkStrategy relies on when it
    // passes the same buffer at each think.
    out.clear();
    if (ActionActor* fighter = actionActor.Get())
        for (const BuffRecord& buff : fighter->buffPool)
            out.push_back(buff.ID);
}

std::vector<int> ActionAI::ActorStatus::buffs() const {
    std::vector<int> out;
    buffs(out);
    return out;
}

// ---- AIStrategy ----

void ActionAI::AIStrategy::SetTargetPos() {
    // The side of the chosen skill decides which handle is followed. If that handle no longer
    // resolves, the last known position stays, so a move or cast already under way still has a
    // point to work with.
    if (IsEnemySkill(aiSkill)) {
        if (ActionActor* t = target.Get()) targetPosition = t->GetTransform().LocalPosition();
    } else if (ActionActor* ally = targetAlly.Get()) {
        targetPosition = ally->GetTransform().LocalPosition();
    }
}

void ActionAI::AIStrategy::CheckTargetDie() {
    ActionActor* t = target.Get();
    // Needed because a condition with aim set keeps its target from one think to the next;
    // clearing the handle makes the next think select again. The ally handle is not touched.
    if (t && ActorStatus(t).hpPercent() <= 0) target = nullptr;
}

// ---- Component hooks ----

void ActionAI::WhenWoken() {
    ActionActor* fighter = GetComponent<ActionActor>();
    // The fighter component is added when the object has none, because Start and Update do nothing
    // without this handle.
    if (!fighter) fighter = Object().AddComponent<ActionActor>();
    actionActor = fighter->HandleOf<ActionActor>();
}

void ActionAI::Start() {
    ActionActor* fighter = actionActor.Get();
    if (!fighter) return;
    actorStatus = ActorStatus(fighter);
    aiRoutine = StartAIRoutine2();
}

void ActionAI::Update() {
    ArenaReferee* referee = ArenaReferee::Instance();
    // Decisions are made only during the running match; without a referee, or in another game
    // state, the routine is not advanced.
    if (!referee || referee->GameState != ArenaGameState::GameStart) return;
    ActionActor* fighter = actionActor.Get();
    if (!fighter) return;
    // A client that neither controls this fighter nor hosts the room leaves its decisions alone.
    if (!fighter->isControllable && !platform::net::MultiplayerClient::Get().IsRoomHost()) return;
    // In any state but these four the routine is not stepped. It stays suspended where it was and
    // carries on from there, without thinking anew.
    switch (fighter->CurrentActionState()) {
        case ActionActor::Idle:
        case ActionActor::PostAttack:
        case ActionActor::Moving:
        case ActionActor::Singing:
            break;
        default:
            return;
    }
    // A finished cycle is replaced at once by a fresh one, so the fighter keeps thinking for as
    // long as Update gets this far.
    if (!aiRoutine.Step()) aiRoutine = StartAIRoutine2();
}

void ActionAI::Init(int aiID) {
    // The row is copied, so a later Setup of the table does not reach this fighter until Init is
    // called again. The condition in force changes at the next think.
    aiInfo = AIData::GetInstance().Find(aiID);
}

// ---- The cycle ----

float ActionAI::DrawActionSeconds() const {
    // The first bound comes from the lower rate and is therefore the longer wait: 6 and 1.2
    // seconds for the default condition.
    return Random().Range(aiCondition.secPerActMin(), aiCondition.secPerActMax());
}

platform::Task ActionAI::StartAIRoutine2() {
    // One cycle runs think, idle wait, move, aim and cast. Thinking comes first because the later
    // phases read the condition, skill, ranges and target it stores in aiCondition and aiStrategy.
    ThinkStrategy();
    aiStrategy.SetTargetPos();

    float w = DrawActionSeconds();
    if (ActionActor* fighter = actionActor.Get()) fighter->NpcIdle();
    platform::Task wait = WaitSeconds(w);
    while (wait.Step())
        co_await platform::NextFrame{};

    // The target may have moved or gone during the wait, so its position is taken again. With
    // neither an enemy nor an ally the cycle ends here, and Update starts the next with a new
    // think.
    aiStrategy.SetTargetPos();
    if (!aiStrategy.target && !aiStrategy.targetAlly) co_return;

    platform::Task move = NewMoveTask();
    platform::Task reAim = WaitSeconds(DrawActionSeconds());
    platform::Task phase = WaitSeconds(Random().Range(6.0f, 10.0f));
    // Moving ends when the move routine finishes or when the phase of 6 to 10 seconds runs out,
    // whichever comes first. Each time reAim elapses, the position is refreshed, a new delay is
    // drawn and the move is built afresh. All three tasks are stepped once per pass, with one
    // frame between passes.
    for (;;) {
        if (!move.Step()) break;
        if (!phase.Step()) break;
        if (!reAim.Step()) {
            aiStrategy.SetTargetPos();
            reAim = WaitSeconds(DrawActionSeconds());
            move = NewMoveTask();
        }
        co_await platform::NextFrame{};
    }

    if (ActionActor* fighter = actionActor.Get()) fighter->NpcIdle();
    // The cast measures its distance to the stored position, so that is refreshed once more after
    // the movement.
    aiStrategy.SetTargetPos();
    if (!aiStrategy.target) co_await platform::NextFrame{};

    platform::Task cast = CastSkillStrategy();
    while (cast.Step())
        co_await platform::NextFrame{};

    // Checked after the cast, so that a target brought to 0 percent is not carried into the next
    // think by aim.
    aiStrategy.CheckTargetDie();
}

platform::Task ActionAI::NewMoveTask() {
    // The routine is stored as a member pointer and each call makes a new task from its beginning;
    // before a think has set one, the fighter stands by.
    return aiStrategy.moveRoutine ? (this->*aiStrategy.moveRoutine)() : MoveStrategyStandby();
}

void ActionAI::ThinkStrategy() {
    // The steps below depend on each other: the condition gives the move and the skill list, the
    // chosen skill gives ranges, side and selection rule, and the selection reads the skill's side
    // through GetAllActorInCondition. Choosing a target before the skill would search by the
    // previous skill's side.
    int hp = actorStatus.hpPercent();
    int sp = actorStatus.spPercent();
    actorStatus.buffs(buffNow_);
    // Copied into the kept condition, whose lists keep their room: a think allocates nothing.
    if (const AIData::AIDataCondition* matched = aiInfo.MatchAICondition(hp, sp, buffNow_))
        aiCondition = *matched;
    else
        aiCondition = AIData::AIDataInfo::genDefault();

    using Move = AIData::AIDataConditionMove;
    switch (aiCondition.move) {
        case Move::Close:
            aiStrategy.moveRoutine = &ActionAI::MoveStrategyClose;
            break;
        case Move::KeepAtkDistance:
            aiStrategy.moveRoutine = &ActionAI::MoveStrategyKeepAtkDistance;
            break;
        case Move::Follow:
            aiStrategy.moveRoutine = &ActionAI::MoveStrategyFollow;
            break;
        case Move::Standby:
            aiStrategy.moveRoutine = &ActionAI::MoveStrategyStandby;
            break;
        case Move::Flee:
            aiStrategy.moveRoutine = &ActionAI::MoveStrategyFlee;
            break;
        case Move::FollowAllySinger:
            aiStrategy.moveRoutine = &ActionAI::MoveStrategyFollowAllySinger;
            break;
        // A condition without a move key arrives here with 0, as does any number outside the enum;
        // the fighter then stands by.
        default:
            platform::Log::Warning("not found setting aiCondition.move(" +
                                   std::to_string(static_cast<int>(aiCondition.move)));
            aiStrategy.moveRoutine = &ActionAI::MoveStrategyStandby;
            break;
    }

    const std::vector<AIData::SkillSlot>& usable = GetAvailibleSkills();
    // The entries point into aiCondition.skills, so they hold only until that condition is next
    // assigned. The chosen skill is copied out below.
    std::vector<const AIData::AIDataSkill*>& candidates = skillCandidates_;
    candidates.clear();
    for (const AIData::AIDataSkill& skill : aiCondition.skills)
        if (std::find(usable.begin(), usable.end(), skill.id) != usable.end()) candidates.push_back(&skill);
    if (!candidates.empty()) {
        // The upper bound has to be exclusive for the index to stay inside the list: three
        // candidates give 0, 1 or 2.
        aiStrategy.aiSkill = *candidates[Random().Range(0, static_cast<int>(candidates.size()))];
    } else if (!aiCondition.skills.empty()) {
        // When no listed slot passes its check, the first listed skill still supplies the side,
        // target rule and ranges, so the fighter goes on moving with a purpose.
        aiStrategy.aiSkill = aiCondition.skills.front();
    } else {
        // Nothing to cast: a blank entry on an impossible slot, so that the cast phase presses nothing.
        platform::Log::Warning("ai condition without skills");
        aiStrategy.aiSkill = AIData::AIDataSkill{};
        aiStrategy.aiSkill.id = static_cast<AIData::SkillSlot>(-1);
        aiStrategy.aiSkill.team = AIData::AIDataSkillTeam::Enemy;
        aiStrategy.aiSkill.target = AIData::AIDataSkillTarget::Nearest;
    }

    // These bounds are compared with the distance at cast time. They are written only when the
    // slot has a skill row; otherwise they keep their values.
    if (const auto* row = GetSkillDataInfo(aiStrategy.aiSkill.id)) {
        aiStrategy.castRangeMin = row->minDistance();
        aiStrategy.castRangeMax = row->maxDistance();
    }

    using Target = AIData::AIDataSkillTarget;
    switch (aiStrategy.aiSkill.target) {
        case Target::Stage:
            aiStrategy.targetSelectFunc = &ActionAI::GetTargetStageSetting;
            break;
        case Target::DamageMost:
            aiStrategy.targetSelectFunc = &ActionAI::GetTargetDamageMost;
            break;
        case Target::HighHp:
            aiStrategy.targetSelectFunc = &ActionAI::GetTargetHighHp;
            break;
        case Target::LowHp:
            aiStrategy.targetSelectFunc = &ActionAI::GetTargetLowHp;
            break;
        case Target::Nearest:
            aiStrategy.targetSelectFunc = &ActionAI::GetNearestTarget;
            break;
        case Target::Singer:
            aiStrategy.targetSelectFunc = &ActionAI::GetTargetSinger;
            break;
        case Target::HealMost:
            aiStrategy.targetSelectFunc = &ActionAI::GetTargetHealMost;
            break;
        // A skill without a target key carries 0 and lands here, where the nearest candidate is
        // used.
        default:
            platform::Log::Warning("not found skill.target(" +
                                   std::to_string(static_cast<int>(aiStrategy.aiSkill.target)));
            aiStrategy.targetSelectFunc = &ActionAI::GetNearestTarget;
            break;
    }

    bool enemy = IsEnemySkill(aiStrategy.aiSkill);
    // With aim set, an enemy skill stays on the enemy already held and only its position is
    // updated. An ally skill, or an empty enemy handle, goes on to select.
    if (aiCondition.aim && aiStrategy.target && enemy) {
        aiStrategy.SetTargetPos();
        return;
    }
    ActionActor* picked = (this->*aiStrategy.targetSelectFunc)();
    platform::Handle<ActionActor> chosen =
        picked ? picked->HandleOf<ActionActor>() : platform::Handle<ActionActor>();
    // Only the handle of the skill's own side is replaced, possibly by an empty one; the other
    // side's handle keeps what it held. SetTargetPos then reads the matching side.
    if (enemy)
        aiStrategy.target = chosen;
    else
        aiStrategy.targetAlly = chosen;
    aiStrategy.SetTargetPos();
}

// ---- Slots ----

const std::vector<AIData::SkillSlot>& ActionAI::GetAvailibleSkills() {
    // The result is a member buffer that the next call overwrites, so callers must be done with it
    // before asking again.
    std::vector<AIData::SkillSlot>& usable = usable_;
    usable.clear();
    ActionActor* fighter = actionActor.Get();
    if (!fighter) return usable;
    if (fighter->NpcCheckSkillQ()) usable.push_back(AIData::SkillSlot::Q);
    if (fighter->NpcCheckSkillW()) usable.push_back(AIData::SkillSlot::W);
    if (fighter->NpcCheckSkillE()) usable.push_back(AIData::SkillSlot::E);
    if (fighter->NpcCheckSkillR()) usable.push_back(AIData::SkillSlot::R);
    if (fighter->NpcCheckSkillT()) usable.push_back(AIData::SkillSlot::T);
    return usable;
}

int ActionAI::GetSkillInfoID(AIData::SkillSlot slot) {
    ActionActor* fighter = actionActor.Get();
    if (!fighter) return -1;
    switch (slot) {
        case AIData::SkillSlot::Q:
            return fighter->SkillID_Q;
        case AIData::SkillSlot::W:
            return fighter->SkillID_W;
        case AIData::SkillSlot::E:
            return fighter->SkillID_E;
        case AIData::SkillSlot::R:
            return fighter->SkillID_R;
        case AIData::SkillSlot::T:
            return fighter->SkillID_T;
    }
    // Slots outside Q to T, such as the blank entry's -1, get the same answer as a missing
    // fighter.
    return -1;
}

const SkillComponentData::SkillComponentDataInfo* ActionAI::GetSkillDataInfo(AIData::SkillSlot slot) {
    return SkillComponentData::GetInstance().GetSkillComponentInfo(GetSkillInfoID(slot));
}

bool ActionAI::IsSong(AIData::SkillSlot slot) {
    const auto* row = GetSkillDataInfo(slot);
    return row && row->isSong;
}

int ActionAI::GetSkillComboCount(AIData::SkillSlot slot) {
    // Counts the steps of the chain that starts at the slot's skill, following nextSkillID until
    // it is negative, has no row or was seen before. A chain 10, 11, 12 that points back to 11
    // counts 3; a slot without a row counts 0.
    const auto* row = GetSkillDataInfo(slot);
    if (!row) return 0;
    const SkillComponentData& table = SkillComponentData::GetInstance();
    // A chain that comes back to one of its steps ends there instead of going round for ever. Chains are
    // short: their first steps are remembered without the heap, which this runs on every decision.
    std::array<int, 16> near{};
    std::vector<int> far;
    size_t steps = 0;
    auto seen = [&](int id) {
        // Only the filled part of the array is searched. The unused entries are 0 and would
        // otherwise make skill id 0 look already visited.
        const auto end = near.begin() + static_cast<std::ptrdiff_t>(std::min(steps, near.size()));
        return std::find(near.begin(), end, id) != end || std::find(far.begin(), far.end(), id) != far.end();
    };
    auto remember = [&](int id) {
        if (steps < near.size())
            near[steps] = id;
        else
            far.push_back(id);
        ++steps;
    };
    remember(row->id);
    int count = 1;
    while (row->nextSkillID >= 0) {
        // Tested before the row is fetched and counted, so the repeated step does not add to the
        // count.
        if (seen(row->nextSkillID)) break;
        row = table.GetSkillComponentInfo(row->nextSkillID);
        if (!row) break;
        remember(row->id);
        ++count;
    }
    return count;
}

// ---- Targets ----

bool ActionAI::Nearer(float a, float b) {
    // The difference is truncated to whole units, so a candidate must be at least one unit closer
    // to displace the current one: 4 against 5 wins, 4.5 against 5 does not. Between near-equals
    // the earlier in the list stays.
    return static_cast<int>(a - b) < 0;
}

ActionActor* ActionAI::PickNearest(const std::vector<ActionActor*>& candidates) {
    ActionActor* self = actionActor.Get();
    ActionActor* best = nullptr;
    float bestDistance = 0;
    for (ActionActor* c : candidates) {
        // The fighter is dereferenced without a check, so candidates may be non-empty only while
        // it exists. The lists passed in here keep to that, being empty when the fighter is gone.
        float d = LocalDistance(*self, *c);
        if (!best || Nearer(d, bestDistance)) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

const std::vector<ActionActor*>& ActionAI::GetAllActorInCondition() {
    std::vector<ActionActor*>& out = inCondition_;
    out.clear();
    ActionActor* self = actionActor.Get();
    if (!self) return out;
    // The chosen skill's side steers the search, so aiSkill must be set before any of the target
    // selectors runs.
    bool enemy = IsEnemySkill(aiStrategy.aiSkill);
    for (const platform::Handle<ActionActor>& handle : ActionActor::ActionActorList()) {
        ActionActor* c = handle.Get();
        if (!c || c == self || c->CurrentActionState() == ActionActor::Down) continue;
        // For an enemy skill the teams must differ, for any other they must match. Two different
        // teams give true, which equals enemy only in the first case. The fighter itself was
        // already excluded, so an ally skill never selects its caster here.
        if ((c->myTeam != self->myTeam) == enemy) out.push_back(c);
    }
    return out;
}

ActionActor* ActionAI::GetNearestTarget() {
    if (!actionActor) return nullptr;
    return PickNearest(GetAllActorInCondition());
}

ActionActor* ActionAI::GetTargetStageSetting() {
    return GetNearestTarget();
}

ActionActor* ActionAI::GetTargetHighHp() {
    // Equal percentages leave the earlier fighter in list order, and an empty candidate list gives
    // null.
    return Best(
        GetAllActorInCondition(), [](ActionActor* c) { return ActorStatus(c).hpPercent(); }, Higher);
}

ActionActor* ActionAI::GetTargetLowHp() {
    return Best(
        GetAllActorInCondition(), [](ActionActor* c) { return ActorStatus(c).hpPercent(); }, Lower);
}

// The tallies hold the damage dealt as a negative sum: the most damage is the lowest value.
ActionActor* ActionAI::GetTargetDamageMost() {
    // Tallies are looked up by the object's name. Without a referee all score 0, and the first
    // candidate is chosen.
    ArenaReferee* referee = ArenaReferee::Instance();
    return Best(
        GetAllActorInCondition(),
        [referee](ActionActor* c) { return referee ? referee->GetTotalDamage(c->Object().Name()) : 0; },
        Lower);
}

ActionActor* ActionAI::GetTargetHealMost() {
    ArenaReferee* referee = ArenaReferee::Instance();
    return Best(
        GetAllActorInCondition(),
        [referee](ActionActor* c) { return referee ? referee->GetTotalHeal(c->Object().Name()) : 0; },
        Higher);
}

ActionActor* ActionAI::GetTargetSinger() {
    // The first singer in list order is taken, whatever its distance; null when the skill's side
    // has none.
    for (ActionActor* c : GetAllActorInCondition())
        if (c->myClass == kSingerClass) return c;
    return nullptr;
}

const std::vector<ActionActor*>& ActionAI::OwnSide() {
    std::vector<ActionActor*>& out = ownSide_;
    out.clear();
    // Unlike GetAllActorInCondition, this ignores the chosen skill, so allies can be found even
    // while an enemy skill is selected. Fighters that are down are left out.
    ActionActor* self = actionActor.Get();
    if (!self) return out;
    for (const platform::Handle<ActionActor>& handle : ActionActor::ActionActorList()) {
        ActionActor* c = handle.Get();
        if (c && c != self && c->myTeam == self->myTeam && c->CurrentActionState() != ActionActor::Down)
            out.push_back(c);
    }
    return out;
}

ActionActor* ActionAI::GetNearestAllyTarget() {
    const std::vector<ActionActor*>& allies = OwnSide();
    std::vector<ActionActor*>& players = players_;
    players.clear();
    for (ActionActor* c : allies)
        if (!c->isNPC) players.push_back(c);
    // Players come before computer fighters whatever the distance: a player 20 units away is
    // chosen over a computer ally at 3. Only without a player are all allies compared.
    if (!players.empty()) return PickNearest(players);
    return PickNearest(allies);
}

ActionActor* ActionAI::GetAllySinger() {
    for (ActionActor* c : OwnSide())
        if (c->myClass == kSingerClass) return c;
    return nullptr;
}

// ---- Casting ----

platform::Task ActionAI::CastSkillStrategy() {
    ActionActor* fighter = actionActor.Get();
    if (!fighter) co_return;
    // Position and skill are copied into locals, so the turn, the presses and the song all work
    // from the same choice across the frames this task spans.
    platform::Vector3 targetPosition = aiStrategy.targetPosition;
    float distance = platform::Vector3::Distance(fighter->GetTransform().LocalPosition(), targetPosition);
    AIData::AIDataSkill skill = aiStrategy.aiSkill;
    AIData::SkillSlot skillSolt = skill.id;

    // Both bounds are exclusive: with a range of 2 to 10, a distance of 5 casts, while exactly 2
    // or 10 does not. Out of range the fighter idles and the cast ends without a press.
    if (!(aiStrategy.castRangeMin < distance && distance < aiStrategy.castRangeMax)) {
        fighter->NpcIdle();
        co_return;
    }

    // The turn is completed before the first press.
    platform::Task turn = TowardTo(targetPosition);
    while (turn.Step())
        co_await platform::NextFrame{};

    // For a chain of three the draw is 0 to 3. The first press below does not depend on it, so 0
    // and 1 both mean a single press, and 3 adds up to two follow-ups.
    int count = Random().Range(0, GetSkillComboCount(skillSolt) + 1);
    float mxaComboSec = 3;
    NpcUseSkill(skillSolt);
    int i = 1;
    while (i < count) {
        // Each follow-up press has its own window of three seconds, not a share of one common
        // window.
        platform::Task wait = WaitSeconds(mxaComboSec);
        bool pressed = false;
        for (;;) {
            // Resolved again on every pass, because the fighter may be gone after a frame has been
            // given up.
            fighter = actionActor.Get();
            if (!fighter) co_return;
            // A follow-up is pressed only once the fighter has reached PostAttack. The state is
            // tested before the timer, so a fighter that gets there on the last frame still
            // continues the combo.
            if (fighter->CurrentActionState() == ActionActor::PostAttack) {
                NpcUseSkill(skillSolt);
                ++i;
                pressed = true;
                break;
            }
            if (!wait.Step()) break;
            co_await platform::NextFrame{};
        }
        // A window that runs out ends the combo, and the remaining presses are dropped.
        if (!pressed) break;
    }

    const auto* row = GetSkillDataInfo(skillSolt);
    if (!row || !row->isSong) co_return;
    float songPowerPerSec = skill.songPowerPerSec();
    // Song power is fed once per full second sung. With 3 seconds and a power of 100 that is three
    // hits of about 33.3, after which the song is cast; with 0 seconds there are no hits and the
    // cast follows directly.
    for (int second = 0; second < skill.songSec; ++second) {
        platform::Task wait = WaitSeconds(1);
        while (wait.Step())
            co_await platform::NextFrame{};
        fighter = actionActor.Get();
        if (!fighter) co_return;
        fighter->NpcSingHit(songPowerPerSec);
    }
    // The last look-up may find no fighter; the assignment inside the condition covers that and
    // also the path where the loop never ran.
    if ((fighter = actionActor.Get())) fighter->NpcCastSingSkill();
}

void ActionAI::NpcUseSkill(AIData::SkillSlot slot) {
    ActionActor* fighter = actionActor.Get();
    if (!fighter) return;
    switch (slot) {
        case AIData::SkillSlot::Q:
            fighter->NpcUseSkillQ();
            return;
        case AIData::SkillSlot::W:
            fighter->NpcUseSkillW();
            return;
        case AIData::SkillSlot::E:
            fighter->NpcUseSkillE();
            return;
        case AIData::SkillSlot::R:
            fighter->NpcUseSkillR();
            return;
        case AIData::SkillSlot::T:
            fighter->NpcUseSkillT();
            return;
    }
    // Reached by values outside Q to T, such as the -1 of the blank entry that ThinkStrategy sets
    // for a condition without skills; nothing is pressed.
    platform::Log::Info("no skill ? (" + std::to_string(static_cast<int>(slot)));
}
