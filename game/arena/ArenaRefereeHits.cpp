// The referee's hit resolution: the damage formula of an ordinary skill hit and the song hit, each
// applied to the target on this client. Integers wrap at 32 bits and divide toward zero; the channel
// factors are single precision, converted where the formula converts, so every client computes the
// same change.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/arena/UIDamageText.h"
#include "game/data/tables/BasicAdditionData.h"
#include "game/data/tables/BuffData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/data/tables/PassiveData.h"
#include "game/data/tables/SkillComponentData.h"
#include "game/data/tables/StageInfoData.h"
#include "game/fighters/ActionActor.h"
#include "game/realtime/ArenaNPCNetwork.h"
#include "game/realtime/ArenaNetwork.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/SyncedView.h"

namespace {

using Skill = SkillComponentData::SkillComponentDataInfo;

// Keeps the low 32 bits: 2147483648 becomes −2147483648. The arithmetic is done in 64 bits and cut
// here because signed overflow in 32 bits is undefined in C++ and could differ between builds.
int32_t Wrap(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}
int32_t Add(int32_t a, int32_t b) {
    return Wrap(int64_t{a} + b);
}
int32_t Mul(int32_t a, int32_t b) {
    return Wrap(int64_t{a} * b);
}
// Toward zero; the one quotient that does not fit wraps as the machine's would.
int32_t Div(int32_t a, int32_t b) {
    // b must not be 0; both callers divide by 100.
    return b == -1 ? Wrap(-int64_t{a}) : a / b;
}
// The lowest integer has no positive counterpart and comes back unchanged, so the result can be
// negative in that one case.
int32_t Abs(int32_t a) {
    return a < 0 ? Wrap(-int64_t{a}) : a;
}
// A float truncated toward zero; out of range (or not a number) gives the lowest integer, as the
// processor's own conversion does.
int32_t Truncate(float f) {
    // Floats near −2^31 are 256 apart, and −2147483904 is the first one below it, so whatever lies
    // above this bound fits. Written as a negated "in range" test because a comparison with
    // not-a-number is false and must end up in this branch.
    if (!(f > -2147483904.0f && f < 2147483648.0f)) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(f);
}

// The order of the fields is relied on by the braced list in StatsOf, which fills them by
// position.
struct Stats {
    int32_t atk = 0, atkAlpha = 0, atkBeta = 0, atkGamma = 0;
    int32_t def = 0, defAlpha = 0, defBeta = 0, defGamma = 0;
};

// A player's from the integer properties of its view's owner, a computer-controlled fighter's from its
// network component's terms; none when a value is missing.
std::optional<Stats> StatsOf(const std::string& name, ArenaNetwork& network) {
    Stats s;
    // The name's prefix chooses the source of the terms, not the type of the component, so an
    // "NPC" name with another component is refused here.
    if (name.starts_with("NPC")) {
        auto* npc = dynamic_cast<ArenaNPCNetwork*>(&network);
        if (!npc) {
            platform::Log::Warning("Hit on or by " + name + ": not a computer-controlled fighter's component");
            return std::nullopt;
        }
        s = {npc->Atk, npc->AtkAlpha, npc->AtkBeta, npc->AtkGamma,
             npc->Def, npc->DefAlpha, npc->DefBeta, npc->DefGamma};
        return s;
    }
    const platform::net::SyncedView* view = network.View();
    auto owner = view ? view->Owner() : nullptr;
    struct Key {
        const char* key;
        // A pointer to member lets one loop fill all the fields; a new term needs its field in
        // Stats, its row in the table and its place in the braced list above.
        int32_t Stats::*field;
    };
    static constexpr Key kKeys[] = {
        {"Arena_Atk", &Stats::atk},      {"Arena_AtkAlpha", &Stats::atkAlpha}, {"Arena_AtkBeta", &Stats::atkBeta},
        {"Arena_AtkGamma", &Stats::atkGamma}, {"Arena_Def", &Stats::def},      {"Arena_DefAlpha", &Stats::defAlpha},
        {"Arena_DefBeta", &Stats::defBeta},   {"Arena_DefGamma", &Stats::defGamma},
    };
    // One absent property rejects the whole set, since a hit computed with a 0 in its place would
    // differ from that of the other clients. A view without an owner fails at the first key.
    for (const Key& k : kKeys)
        if (!owner || !owner->TryGetProperty(k.key, s.*k.field)) {
            platform::Log::Warning("Hit on or by " + name + ": no integer property \"" + k.key + "\"");
            return std::nullopt;
        }
    return s;
}

// (100 + S1) × x / 100 + S2 over the fighter's buffs of the kind; none when a record's row is missing.
std::optional<int32_t> Scale(const ActionActor* fighter, BuffType kind, int32_t x) {
    // S1 is a percentage and S2 a flat amount, both multiplied by the stacks. With S1 = 20, S2 = 5
    // and x = 50 the result is 120 × 50 / 100 + 5 = 65. A null fighter counts as one without
    // buffs.
    int32_t s1 = 0, s2 = 0;
    if (fighter)
        for (const BuffRecord& record : fighter->buffPool) {
            if (record.Type != static_cast<int>(kind)) continue;
            const BuffData::BuffDataInfo* row = BuffData::GetInstance().GetBuffInfo(record.ID);
            if (!row) return std::nullopt;
            s1 = Add(s1, Mul(row->parameter1, record.Stack));
            s2 = Add(s2, Mul(row->parameter2, record.Stack));
        }
    // Multiplying before dividing keeps the fraction until the end: 150 × 3 / 100 is 4. The
    // product wraps like the rest, so even without buffs an x above 21474836 does not come back as
    // itself.
    return Add(Div(Mul(Add(100, s1), x), 100), s2);
}

// Looks in the scene and not in the roster, so it can also find a fighter that is no longer
// registered. Callers must be ready for null.
ActionActor* FighterObject(const std::string& name) {
    platform::SceneObject* object = platform::Scenes().Find(name);
    return object ? object->GetComponent<ActionActor>() : nullptr;
}

// The floating number of an HP change: healing green, damage red on the own fighter, white elsewhere.
void ShowHPNumber(ActionActor& target, int32_t delta) {
    // Callers leave out a change of 0, which would otherwise be shown as damage.
    if (delta >= 1)
        target.DamageBoard(delta, UIDamageText::Green);
    else
        target.DamageBoard(Wrap(-int64_t{delta}), target.isControllable ? UIDamageText::Red : UIDamageText::White);
}

// The shield's skill filter: empty lets every skill through, else the id's text must occur in it.
bool PassesFilter(const BuffData::BuffDataInfo& shield, int skillID) {
    return shield.sparameter1.empty() || shield.sparameter1.find(std::to_string(skillID)) != std::string::npos;
}

// Damage past the threshold is multiplied by the whole quotient of the pierce.
int32_t Pierce(const BuffData::BuffDataInfo& shield, int32_t delta) {
    // Damage is a negative change, so the threshold is negative too: with parameter5 = −200 and
    // parameter3 = 250, a change of −300 becomes 2 × −300 = −600, while −200 itself stays as it
    // is. Healing passes untouched.
    if (delta < 0 && delta < shield.parameter5) return Mul(Div(shield.parameter3, 100), delta);
    return delta;
}

// Every record of the kind gets the full amount; it is not shared out among them.
void AddPassiveGain(ActionActor& fighter, PassiveType kind, int amount) {
    for (PassiveRecord& p : fighter.passivePool)
        if (p.passiveDataInfo.type == static_cast<int>(kind)) p.Extend += static_cast<float>(amount);
}

// A missing property also reads as 0, so only the flag tells the two apart.
int32_t LocalProperty(const char* key, bool& present) {
    int32_t value = 0;
    present = platform::net::MultiplayerClient::Get().LocalPlayer().TryGetProperty(key, value);
    return value;
}

// The team's damage taken, for the stars that count it.
void CountHurt(const ActionActor* target, int32_t delta) {
    ArenaMain* arena = ArenaMain::Instance();
    // Counts only losses of team 0 in a battle that has stage data; healing does not lower the
    // counters.
    if (!arena || !arena->stageInfo || delta >= 0 || !target || target->myTeam != 0) return;
    // The counter and the condition are matched by position, so the second condition feeds
    // StarConditionCount2. A change of −90 adds 90 to each counter whose condition is TotalHurt.
    int* counters[] = {&arena->StarConditionCount1, &arena->StarConditionCount2, &arena->StarConditionCount3};
    const auto& conditions = arena->stageInfo->starCondition;
    for (size_t k = 0; k < 3 && k < conditions.size(); ++k)
        if (conditions[k] == StageInfoData::StarConditionType::TotalHurt)
            *counters[k] = Add(*counters[k], Wrap(-int64_t{delta}));
}

}  // namespace

// The factor is 1 − x / (k + |x|): x = 100 with k = 300 gives 0.75, and x = −100 gives 1.25, so a
// negative defence raises the damage. The setting's name is used only in the warning.
float ArenaReferee::Reduction(int x, int k, const char* setting) {
    const int32_t divisor = Add(k, Abs(x));
    if (divisor == 0) {
        // A setting that is missing (read as -1) or zero against this value: no reduction rather than a
        // division by zero.
        if (!zeroDivisorWarned_)
            platform::Log::Warning(std::string("Damage reduction skipped: \"") + setting + "\" + |" +
                                   std::to_string(x) + "| is 0");
        // One flag serves both settings, so a battle does not log this on every hit; the first
        // warning also silences the other setting's.
        zeroDivisorWarned_ = true;
        return 1.0f;
    }
    // Both integers become floats before the division; dividing them as integers would give 0 for
    // nearly every defence.
    return 1.0f - static_cast<float>(x) / static_cast<float>(divisor);
}

int ArenaReferee::Arena_BeHitted(const std::string& sourceName, const std::string& targetName, int skillID) {
    return ResolveHit(sourceName, targetName, skillID, false);
}

// Gives back the same formula's change, but leaves the target's HP, the passives, the gauges and
// the buffs alone.
int ArenaReferee::Arena_BeHittedLate(const std::string& sourceName, const std::string& targetName, int skillID) {
    return ResolveHit(sourceName, targetName, skillID, true);
}

// The roster comes first; only a name noted in fallen_ may be looked up in the scene, so an
// unknown name does not count as a fighter merely because an object is called that.
ArenaNetwork* ArenaReferee::FindForHit(const std::string& actorName) const {
    if (ArenaNetwork* network = Find(actorName)) return network;
    if (!fallen_.count(actorName)) return nullptr;
    platform::SceneObject* object = platform::Scenes().Find(actorName);
    return object ? object->GetComponent<ArenaNetwork>() : nullptr;
}

// Works in three stages: look up the fighters, skill and terms; compute the change from them; then
// apply it. The returns of 0 all belong to the first stage or the buff check, before anything has
// been changed, so a rejected hit leaves no half-applied state. A negative result is damage, a
// positive one healing.
int ArenaReferee::ResolveHit(const std::string& sourceName, const std::string& targetName, int skillID,
                             bool late) {
    ArenaNetwork* source = FindForHit(sourceName);
    ArenaNetwork* target = FindForHit(targetName);
    if (!source || !target) return 0;
    // Gone from this client's roster: only its tally is left to keep.
    late = late || !Find(targetName);
    const Skill* skill = SkillComponentData::GetInstance().GetSkillComponentInfo(skillID);
    ActionActor* attacker = source->actionActorScript.Get();
    // The attacker must own the skill in both tables, level and power type; a skill known only to
    // the data table does not hit.
    if (!skill || !attacker || !attacker->SkillComponentLV || !attacker->SkillComponentPowerType) return 0;
    auto level = attacker->SkillComponentLV->find(skillID);
    auto powerType = attacker->SkillComponentPowerType->find(skillID);
    if (level == attacker->SkillComponentLV->end() || powerType == attacker->SkillComponentPowerType->end())
        return 0;
    const int skillLevel = level->second;

    // Both sets are read before either is judged, so a hit with two bad fighters logs a warning
    // for each.
    std::optional<Stats> from = StatsOf(sourceName, *source);
    std::optional<Stats> to = StatsOf(targetName, *target);
    if (!from || !to) return 0;
    // May be null: Scale then leaves the target's terms without buffs.
    ActionActor* defender = target->actionActorScript.Get();

    // Attacker's scalings first, then the target's; resistances only in stage battles.
    std::optional<int32_t> atk = Scale(attacker, BuffType::ATTACK_BUFF, from->atk);
    std::optional<int32_t> atkAlpha = Scale(attacker, BuffType::ALPHA_ATTACK_BUFF, from->atkAlpha);
    std::optional<int32_t> atkBeta = Scale(attacker, BuffType::BETA_ATTACK_BUFF, from->atkBeta);
    std::optional<int32_t> atkGamma = Scale(attacker, BuffType::GAMMA_ATTACK_BUFF, from->atkGamma);
    std::optional<int32_t> D = Scale(defender, BuffType::DEFENSE_BUFF, to->def);
    // Holds zeros and not empty values, so that the check below does not reject a PVP hit, in
    // which resistances are never scaled.
    std::optional<int32_t> R[3] = {0, 0, 0};
    if (!isPVP) {
        R[0] = Scale(defender, BuffType::ALPHA_DEFENSE_BUFF, to->defAlpha);
        R[1] = Scale(defender, BuffType::BETA_DEFENSE_BUFF, to->defBeta);
        R[2] = Scale(defender, BuffType::GAMMA_DEFENSE_BUFF, to->defGamma);
    }
    if (!atk || !atkAlpha || !atkBeta || !atkGamma || !D || !R[0] || !R[1] || !R[2]) {
        platform::Log::Warning("Hit of " + sourceName + " on " + targetName + ": a buff has no row");
        return 0;
    }
    // The common attack goes into each channel: an attack of 100 with 20 alpha and nothing else
    // gives 120, 100 and 100.
    const int32_t C[3] = {Add(*atk, *atkAlpha), Add(*atk, *atkBeta), Add(*atk, *atkGamma)};

    const float P =
        skill->power + BasicAdditionData::GetInstance().CalculateSkillAddition(powerType->second, skill->power,
                                                                                skillLevel);
    int32_t T[3] = {};
    // Negative power heals and meets neither defence nor resistance. With P = −0.5 the channels
    // 120, 100 and 100 give −60, −50 and −50, and the negated sum is a change of +160.
    if (P < 0) {
        for (int k = 0; k < 3; ++k)
            T[k] = Truncate(P * static_cast<float>(C[k]));
    } else {
        ConfigIntData& config = ConfigIntData::GetInstance();
        const float defence = Reduction(*D, config.GetConfig("defenseConstant"), "defenseConstant");
        const int Kr = isPVP ? 0 : config.GetConfig("resisatantConstant");
        // Keep the order of the multiplications: single precision rounds after each one, and
        // another order could cut to a different integer. A channel of 120 with resistance factor
        // 0.5 and defence factor 0.75 is 45, and P = 1.5 makes that 67.5, cut to 67.
        for (int k = 0; k < 3; ++k) {
            float v = static_cast<float>(C[k]);
            if (!isPVP) v = v * Reduction(*R[k], Kr, "resisatantConstant");
            v = v * defence;
            T[k] = Truncate(P * v);
        }
    }
    // Each channel is cut before the sum, so three of 67.5 make 201 and not 202. The sum is taken
    // in 64 bits and wrapped once.
    int32_t delta = Wrap(-(int64_t{T[0]} + T[1] + T[2]));

    ActionActor* targetObject = FighterObject(targetName);
    if (targetObject && targetObject->HasShield())
        if (std::optional<BuffData::BuffDataInfo> shield = targetObject->GetShieldDataInfo()) {
            // Only the total change is pierced; the shield's share below comes from the channels
            // as they were computed.
            delta = Pierce(*shield, delta);
            int32_t absorbed = 0;
            // Bits 1, 2 and 4 of parameter1 select alpha, beta and gamma; a value of 5 absorbs the
            // first and the third. Bit 8 belongs to the song hit.
            for (int k = 0; k < 3; ++k)
                if (shield->parameter1 & (1 << k)) absorbed = Add(absorbed, T[k]);
            if (!PassesFilter(*shield, skillID)) absorbed = 0;
            Arena_ChangeShield(targetName, Wrap(-int64_t{absorbed}));
            targetObject->DamageBoard(absorbed, UIDamageText::Blue);
        }
    // The last point before the ordinary effects: a late hit has its damage counted and logged and
    // goes no further.
    if (late) {
        CountHurt(targetObject, delta);
        AddDamageLog({"Hit", sourceName, targetName, skillID, delta});
        return delta;
    }
    if (delta != 0 && targetObject) ShowHPNumber(*targetObject, delta);
    if (delta != 0) Arena_ChangeHP(targetName, delta);

    AddPassiveGain(*attacker, PassiveType::GAIN_ALPHA, skill->alpha);
    AddPassiveGain(*attacker, PassiveType::GAIN_BETA, skill->beta);
    AddPassiveGain(*attacker, PassiveType::GAIN_GAMMA, skill->gamma);
    // The gain takes the size of the loss, hence the sign change; healing gives none.
    if (targetObject && delta < 0) AddPassiveGain(*targetObject, PassiveType::HP_HURT, Wrap(-int64_t{delta}));
    CountHurt(targetObject, delta);

    bool hasClass = false, hasTeam = false;
    const int32_t localClass = LocalProperty("Class", hasClass);
    const int32_t localTeam = LocalProperty("Team", hasTeam);
    // Only the client whose local player is the singer changes gauges here, and only those of its
    // own fighter.
    if (hasClass && localClass == 4)
        if (ArenaNetwork* singer = Find(LocalFighterName())) {
            auto grow = [&](const char* gauge, int32_t by) {
                singer->SetStatus(gauge, Add(singer->Status(gauge), by));
            };
            // Any attacker of the local team feeds the gauges, the singer included; a skill value
            // below 1 adds nothing.
            if (attacker->myTeam == localTeam) {
                if (skill->alpha >= 1) grow("Alpha", skill->alpha);
                if (skill->beta >= 1) grow("Beta", skill->beta);
                if (skill->gamma >= 1) grow("Gamma", skill->gamma);
            }
            // A teammate being hit gives a point of "Beta", whether the change is damage, 0 or a
            // small heal. Healing gives one for each full hundred: +250 gives 2.
            if (targetObject && targetObject->myTeam == localTeam) grow("Beta", delta > 99 ? delta / 100 : 1);
        }

    // Buffs are added after the change is computed, so a hit is never strengthened by the buffs it
    // brings. They are given even if the change was 0.
    for (int id : skill->selfBuffHit)
        attacker->AddBuff(id, skillLevel);
    if (targetObject)
        for (int id : skill->buff)
            targetObject->AddBuff(id, skillLevel);

    AddDamageLog({"Hit", sourceName, targetName, skillID, delta});
    return delta;
}

int ArenaReferee::Arena_BeSingHitted(const std::string& sourceName, const std::string& targetName, int skillID,
                                     int singPower) {
    return ResolveSingHit(sourceName, targetName, skillID, singPower, false);
}

int ArenaReferee::Arena_BeSingHittedLate(const std::string& sourceName, const std::string& targetName,
                                         int skillID, int singPower) {
    return ResolveSingHit(sourceName, targetName, skillID, singPower, true);
}

// The song's power is the damage as it stands: no attack, defence or level enters, and the
// source's name serves only the log.
int ArenaReferee::ResolveSingHit(const std::string& sourceName, const std::string& targetName, int skillID,
                                 int singPower, bool late) {
    // A fighter that fell here and has left the roster since: only its tally is left to keep.
    const bool registered = Find(targetName) != nullptr;
    // Unlike an ordinary hit, an unregistered target that did not fall here is not late; it takes
    // the normal path as far as the registered check.
    late = late || (!registered && fallen_.count(targetName) > 0);
    if (late && !FindForHit(targetName)) return 0;
    int32_t delta = Wrap(-int64_t{singPower});
    ActionActor* targetObject = FighterObject(targetName);
    if (targetObject && targetObject->HasShield())
        if (std::optional<BuffData::BuffDataInfo> shield = targetObject->GetShieldDataInfo()) {
            // The pierced change is also what the shield absorbs here: a power of 300 with
            // parameter5 = −100 and parameter3 = 200 makes −600 for both. The share is already
            // negative, so it goes to the shield as it is and is turned round only for the number
            // shown.
            delta = Pierce(*shield, delta);
            int32_t absorbed = (shield->parameter1 & 8) ? delta : 0;
            if (!PassesFilter(*shield, skillID)) absorbed = 0;
            Arena_ChangeShield(targetName, absorbed);
            targetObject->DamageBoard(Wrap(-int64_t{absorbed}), UIDamageText::Blue);
        }
    if (late) {
        AddDamageLog({"SingHit", sourceName, targetName, skillID, delta});
        return delta;
    }
    if (delta != 0) {
        Arena_ChangeHP(targetName, delta);
        if (targetObject) ShowHPNumber(*targetObject, delta);
    }
    // Buffs and the log only for a registered fighter; the numbers above show on any fighter object.
    if (!registered) return delta;
    // A skill without a row costs only the buffs; the damage stands and is still logged. The buffs
    // come at level 1 because no skill level is looked up for a song.
    if (const Skill* skill = SkillComponentData::GetInstance().GetSkillComponentInfo(skillID); skill && targetObject)
        for (int id : skill->buff)
            targetObject->AddBuff(id, 1);
    AddDamageLog({"SingHit", sourceName, targetName, skillID, delta});
    return delta;
}
