// The five skill slots: their set-up at start, combos, skill points, cooldowns and remote replays.
#include <cstdint>
#include <limits>
#include <set>

#include "game/arena/ArenaMain.h"
#include "game/arena/SyncPanel.h"
#include "game/arena/UIGameRoom.h"
#include "game/data/assets/FileManager.h"
#include "game/data/tables/BuffData.h"
#include "game/data/tables/SkillData.h"
#include "game/data/tables/SongData.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/DamageVolume.h"
#include "game/fighters/DetectActorState.h"
#include "game/fighters/SkillSlotTable.h"
#include "game/fighters/ui/PlayerBoard.h"
#include "game/lobby/LobbyMain.h"
#include "game/realtime/ArenaNetwork.h"
#include "game/realtime/ArenaPlayerNetwork.h"
#include "game/services/Caption.h"
#include "game/services/PoolManager.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "platform/core/Log.h"
#include "platform/engine/Animation.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/MultiplayerClient.h"

using Step = SkillComponentData::SkillComponentDataInfo;

namespace {

// Gives the letter's place in kSkillSlots, or -1 when none of the five entries has it. UseSkill
// and GetCDTime test for -1 before they index the table.
int SlotIndex(const std::string& letter) {
    for (int i = 0; i < 5; ++i)
        if (letter == kSkillSlots[i].letter) return i;
    return -1;
}

// Null when no step has this id, which is also what an empty slot's -1 leads to, so a caller has
// to test the result before reading from it.
const Step* StepRow(int id) {
    return SkillComponentData::GetInstance().GetSkillComponentInfo(id);
}

// The song of a step: its power's whole part names the song row; none below 1.
const SongData::SongDataInfo* SongOf(const Step* step) {
    if (!step) return nullptr;
    // The cast cuts the fraction off instead of rounding: a power of 7.9 gives song row 7.
    int songID = static_cast<int>(step->power);
    if (songID < 1) return nullptr;
    return SongData::GetInstance().GetSongInfo(songID);
}

}  // namespace

void ActionActor::DeclareSkillOperations(platform::OperationTable&) {}

int32_t ActionActor::LocalPlayerTeam() {
    int32_t team = 0;
    platform::net::MultiplayerClient::Get().LocalPlayer().TryGetProperty("Team", team);
    return team;
}

// The buff sum is a percentage added to 100, and the integer division drops the remainder: 7
// points at +20 cost 7 * 120 / 100 = 8. The product is taken in 64 bits so that a large useSP
// cannot overflow before the clamp.
int ActionActor::SkillPrice(int useSP) const {
    int64_t price = static_cast<int64_t>(useSP) *
                    (100 + static_cast<int64_t>(SumBuffParameter(BuffType::SP_CONSUME_REDUTION_BUFF))) / 100;
    // A discount beyond the whole price makes the step free, never a gain.
    return static_cast<int>(std::clamp<int64_t>(price, 0, std::numeric_limits<int>::max()));
}

// Factor for a full cooldown, from the same kind of percentage sum: -40 gives 0.6. There is no
// lower clamp, so a sum of -100 or less yields 0 or a negative factor, which leaves the slot ready
// at once.
float ActionActor::CDR_Value() {
    return static_cast<float>(100 + SumBuffParameter(BuffType::COOLDOWN_REDUTION_BUFF)) / 100.0f;
}

// Asks whether the step is affordable without taking anything. A computer-controlled fighter with
// no status table, or with a MaxSP of 0, has no skill points to manage and passes even for an
// unknown step. For others a missing table counts as a balance of 0.
bool ActionActor::CheckConsumeSP(int skill_id) {
    auto* net = Object().GetComponent<ArenaNetwork>();
    if (isNPC && (!net || net->Status("MaxSP") <= 0)) return true;
    const Step* step = StepRow(skill_id);
    if (!step) return false;
    return (net ? net->Status("SP") : 0) >= SkillPrice(step->useSP);
}

// Takes the price from the status table and reports whether the cast may go on. The balance stays
// untouched when false is returned, so callers can stop without undoing anything.
bool ActionActor::ConsumeSP(int skill_id) {
    auto* net = Object().GetComponent<ArenaNetwork>();
    if (isNPC && (!net || net->Status("MaxSP") <= 0)) return true;
    const Step* step = StepRow(skill_id);
    if (!step || !net) return false;
    int price = SkillPrice(step->useSP);
    int sp = net->Status("SP");
    if (sp < price) {
        // A remote player's copy replays what its owner's client already allowed.
        if (isNPC || isControllable) return false;
        net->actorStatus["SP"] = 0;
        return true;
    }
    net->actorStatus["SP"] = sp - price;
    return true;
}

// Starts the cooldown of the used slot and of other slots among Q, W, E and R that hold the same
// step id. Slots take their own full cooldown times the factor, so slots sharing a step can still
// end at different times. Slot T neither passes its cooldown on nor receives one.
void StartSharedCooldown(ActionActor& self, int index, float factor) {
    const SkillSlot& slot = kSkillSlots[index];
    self.*slot.cd = self.*slot.cdMax * factor;
    if (index == kSlotT) return;
    for (int i = 0; i < kSlotT; ++i)
        if (i != index && self.*kSkillSlots[i].id == self.*slot.id)
            self.*kSkillSlots[i].cd = self.*kSkillSlots[i].cdMax * factor;
}

// Runs one press of a slot's button: choose the step, check readiness, pay, then either start
// singing or play, send and apply the step. Returns before the payment change nothing, so a
// refused press has no effect on state, cooldown or lastInput.
void ActionActor::UseSkill(const std::string& letter) {
    int index = SlotIndex(letter);
    if (index < 0) return;
    const SkillSlot& slot = kSkillSlots[index];
    const Step* step = StepRow(this->*slot.id);
    bool ready = this->*slot.cd <= 0;
    // A combo continues when the same slot was used last, the fighter is in PostAttack and the
    // slot's level reaches the gate. It overrides the running cooldown, which the step before has
    // just started.
    if (currentSkill && lastInput == letter && CurrentActionState() == PostAttack &&
        currentSkill->nextSkillID != -1 && this->*slot.level >= currentSkill->nextLearnLevel) {
        step = StepRow(currentSkill->nextSkillID);
        ready = true;
    }
    if (this->*slot.id < 0 || !ready || !step) return;
    // Payment comes after the other checks, because nothing below this line gives the points back.
    if (!ConsumeSP(step->id)) return;

    // A song leaves currentSkill and lastInput alone: the step is not applied here, so a song
    // opens no combo.
    if (this->*slot.isSong) {
        BeginSinging(index);
        if (index == kSlotT)
            CD_T = CD_Max_T * CDR_Value();
        else
            StartSharedCooldown(*this, index, CDR_Value());
        StartMusicGame();
        return;
    }

    CurrentActionState(PreAttack);
    AvatarController* model = AC.Get();
    auto* net = Object().GetComponent<ArenaPlayerNetwork>();
    if (index == kSlotT) {
        // Slot T shows its first step's clip for every step of its chain.
        if (model) model->PlayAnimationOnce(T, false);
        if (net) (net->*slot.send)(GetTransform(), step->id, 0);
        CD_T = CD_Max_T;
    } else {
        if (model) {
            if (lastInput != letter)
                model->PlayAnimationOnce(step->animationName, false);
            else
                model->PlayAnimation(step->animationName);
        }
        if (net) (net->*slot.send)(GetTransform(), step->id, 0);
        // The time comes from the slot's full cooldown, not from the chosen step. A combo step
        // with a longer time of its own therefore restarts the slot at the first step's time.
        StartSharedCooldown(*this, index, CDR_Value());
    }
    if (ApplySkill(step->id)) SkillDirectionAid();
    // Set last, since the clip choice above still compares against the slot used before this one.
    lastInput = letter;
}

// Makes the step current and replaces the self effects of the step before it. The return value is
// the step's auto-focus flag, which UseSkill uses to decide on the turn; an unknown id clears
// currentSkill and gives false.
bool ActionActor::ApplySkill(int skill_id) {
    currentSkill = StepRow(skill_id);
    platform::SceneManager& scenes = Object().Manager();
    // Old effects are recognised by their DetectActorState. The search can also return one on the
    // fighter itself, and destroying its object would remove the fighter, hence the comparison.
    for (DetectActorState* watcher : Object().GetComponentsInChildren<DetectActorState>(false))
        if (&watcher->Object() != &Object()) scenes.Destroy(&watcher->Object());
    if (!currentSkill) return false;
    const Step& step = *currentSkill;
    if (!step.SelfApplyPrefabName.empty())
        if (FileManager::TemplatePtr effect = FileManager::LoadFX(step.SelfApplyPrefabName))
            if (platform::SceneObject* made = scenes.CloneObjectAsChild(Object(), *effect))
                made->AddComponent<DetectActorState>()->AA = HandleOf<ActionActor>();
    // A negative id means the step has no damage volume.
    if (step.damageVolumeID >= 0) CreateDamageVolume(step.damageVolumeID);
    for (int buff : step.selfBuffStart)
        AddBuff(buff, 1);
    return step.isAutoFocus;
}

// Turns the player's own fighter toward a target: the locked one if there is one, otherwise the
// nearest standing fighter of another team within reach. Copies and computer-controlled fighters
// are left as they are.
void ActionActor::SkillDirectionAid() {
    if (!isControllable) return;
    platform::Vector3 here = GetTransform().Position();
    platform::Vector3 direction;
    bool found = false;
    if (platform::SceneObject* locked = isCameraLockOn ? CameraLockOnTransform.Get() : nullptr) {
        direction = locked->GetTransform().Position() - here;
        found = true;
    } else {
        // Ranked by the squared distance squared, under 40000: a reach of about 14.14.
        float best = 40000;
        for (const platform::Handle<ActionActor>& handle : ActionActorList()) {
            ActionActor* other = handle.Get();
            if (!other || other == this || other->myTeam == myTeam || other->CurrentActionState() == Down)
                continue;
            platform::Vector3 to = other->GetTransform().Position() - here;
            float rank = to.SqrMagnitude() * to.SqrMagnitude();
            // The strict comparison keeps the first of two equally near fighters and leaves out
            // one exactly at the limit.
            if (rank < best) {
                best = rank;
                direction = to;
                found = true;
            }
        }
    }
    if (!found) return;
    // Height counted in the ranking above but is dropped for the turn, so the fighter stays
    // upright.
    direction.y = 0;
    // A target straight above or below leaves no horizontal direction to look along.
    if (direction.SqrMagnitude() == 0) return;
    GetTransform().SetRotation(platform::Quaternion::LookRotation(direction.Normalized()));
}

// Share of the cooldown still to run, as the button's fill shows it: 1 is full and 0 ready. It
// goes below 0 when the remaining time does, and above 1 when a buff raised the cooldown factor
// over 1.
float ActionActor::GetCDTime(const std::string& letter) {
    int index = SlotIndex(letter);
    if (index < 0) return 0;
    const SkillSlot& slot = kSkillSlots[index];
    int32_t state = CurrentActionState();
    // An affordable combo step shows as ready already in PreAttack, earlier than UseSkill accepts
    // it. The check takes no points, so this can be asked repeatedly.
    if (currentSkill && lastInput == letter && (state == PreAttack || state == PostAttack) &&
        currentSkill->nextSkillID != -1 && this->*slot.level >= currentSkill->nextLearnLevel &&
        CheckConsumeSP(currentSkill->nextSkillID))
        return 0;
    // A slot without a full cooldown is always ready.
    if (this->*slot.cdMax == 0) return 0;
    return this->*slot.cd / this->*slot.cdMax;
}

// A copy replays a cast its owner's client already checked: it pays what it can and always plays.
static void ReplayCast(ActionActor& self, int index, int skillID, int power) {
    // The lookup comes before any change, so a cast of an unknown step leaves state, points and
    // cooldowns as they were.
    const Step* step = StepRow(skillID);
    if (!step) {
        platform::Log::Warning(std::string("Dropped remote cast of slot ") + kSkillSlots[index].letter +
                               ": no skill step " + std::to_string(skillID));
        return;
    }
    // A song shows its power to the singer's own team and does not put the copy into PreAttack.
    if (self.*kSkillSlots[index].isSong) {
        if (self.myTeam == ActionActor::LocalPlayerTeam()) SyncPanel::Show(power);
    } else {
        self.CurrentActionState(ActionActor::PreAttack);
    }
    // The result is ignored on purpose: a failed payment must not stop the replay.
    self.ConsumeSP(skillID);
    if (index != kSlotT) StartSharedCooldown(self, index, self.CDR_Value());
    self.Sing_Index = index;
    self.Sing_Power = power;
    // Plays the clip of the step that was sent, for slot T too, where UseSkill shows the first
    // step's clip.
    if (AvatarController* model = self.AC.Get()) model->PlayAnimationOnce(step->animationName, false);
    self.ApplySkill(skillID);
}

// The five callbacks differ in the index they pass, which has to match the letter's place in
// kSkillSlots.
void ActionActor::CB_Q(int skillID, int power) {
    ReplayCast(*this, 0, skillID, power);
}
void ActionActor::CB_W(int skillID, int power) {
    ReplayCast(*this, 1, skillID, power);
}
void ActionActor::CB_E(int skillID, int power) {
    ReplayCast(*this, 2, skillID, power);
}
void ActionActor::CB_R(int skillID, int power) {
    ReplayCast(*this, 3, skillID, power);
}
void ActionActor::CB_T(int skillID, int power) {
    ReplayCast(*this, 4, skillID, power);
}

// Returns to idle and switches off the damage volumes of the cancelled step. They are disabled
// before the list is cleared, because the list holds the handles needed to reach them; a volume
// that is already gone is skipped.
void ActionActor::CB_CancelSkill() {
    CB_Idle();
    if (!myDamageVolumeList) return;
    for (const platform::Handle<DamageVolume>& volume : *myDamageVolumeList)
        if (DamageVolume* damage = volume.Get()) damage->isEnable = false;
    myDamageVolumeList->clear();
}

// Null for an index outside 0 to 4, an empty slot, a step without a song row or a clip that does
// not load. The last case is the one that logs a warning.
platform::AudioClipPtr ActionActor::GetSong(int singIndex) {
    if (singIndex < 0 || singIndex > 4) return nullptr;
    const SongData::SongDataInfo* song = SongOf(StepRow(this->*kSkillSlots[singIndex].id));
    if (!song) return nullptr;
    platform::AudioClipPtr clip = FileManager::LoadBGM(song->audioName);
    if (!clip) platform::Log::Warning("Missing Song : " + song->audioName);
    return clip;
}

void ActionActor::PreloadChargePrefab(int skillID) {
    if (LobbyMain::Instance()) return;
    // The field holds one row, so with several song slots the last one prepared stays.
    NPC_ssDataInfo = SongOf(StepRow(skillID));
    if (!NPC_ssDataInfo || !NPC_ssDataInfo->songSkill) return;
    PoolManager* pool = PoolManager::GetInstance();
    for (const SongData::SongSkillDataInfo& entry : *NPC_ssDataInfo->songSkill)
        if (FileManager::TemplatePtr charge = FileManager::LoadFX(entry.chargePrefabName))
            if (pool) pool->PreLoadObject(charge.get(), 1, true);
}

// Derives everything the slots need from their ids and levels, which must be set before this runs.
// It fills cooldowns, clips, songs and captions, then records the level and power type of the
// steps the fighter can reach.
void ActionActor::SetUpSkillSlots() {
    AvatarController* model = AC.Get();
    platform::Animation* animation = model ? model->animationComponent : nullptr;
    if (animation)
        if (platform::AnimationClipDataPtr sing = FileManager::LoadAnimation("Sing"))
            animation->AddClip(sing, "Sing");
    SkillComponentLV.emplace();
    SkillComponentPowerType.emplace();
    auto& levels = *SkillComponentLV;
    auto& powerTypes = *SkillComponentPowerType;
    const auto& skills = SkillData::GetInstance().GetSkillInfos();

    for (int index = 0; index < 5; ++index) {
        const SkillSlot& slot = kSkillSlots[index];
        int id = this->*slot.id;
        const Step* c = StepRow(id);
        if (!c) continue;
        // The table counts in milliseconds, the slots in seconds: 2000 becomes 2.
        this->*slot.cdMax = static_cast<float>(c->cdTimeMs) * 0.001f;
        this->*slot.isSong = c->isSong;
        if (c->isSong) {
            this->*slot.song = GetSong(index);
            PreloadChargePrefab(id);
        }
        this->*slot.clip = c->animationName;
        loadSkillAnimation(id, animation);

        const SkillData::SkillDataInfo* learnable = nullptr;
        if (skills)
            for (const auto& row : *skills)
                if (row.skillID == id) {
                    learnable = &row;
                    break;
                }
        if (learnable) this->*slot.caption = Caption::GetSkillName(learnable->id);
        int level = this->*slot.level;
        int powerType = learnable ? learnable->powerType : 0;

        if (c->isSong)
            if (const SongData::SongDataInfo* song = SongOf(c); song && song->songSkill)
                for (const SongData::SongSkillDataInfo& entry : *song->songSkill) {
                    // try_emplace keeps an existing entry, so a step reached from two slots has
                    // the values of the first.
                    levels.try_emplace(entry.skillID, level);
                    powerTypes.try_emplace(entry.skillID, powerType);
                }

        // Follows the combo chain while the slot's level opens the next step. The set catches
        // tables whose steps lead back to an earlier one; without it such a chain would loop
        // forever.
        std::set<int> seen;
        while (c) {
            if (!seen.insert(c->id).second) {
                platform::Log::Warning("Skill chain returns to step " + std::to_string(c->id));
                break;
            }
            levels.try_emplace(c->id, level);
            powerTypes.try_emplace(c->id, index == kSlotT ? 0 : powerType);
            // The same level gate as in UseSkill, so a step behind a closed gate gets no entry
            // from this slot.
            if (c->nextSkillID == -1 || level < c->nextLearnLevel) break;
            c = StepRow(c->nextSkillID);
        }
    }

    // Comes last because the room is handed a fighter whose slots are already filled.
    if (UIGameRoom* room = UIGameRoom::GetInstance()) {
        if (isControllable) {
            room->SetSkill(this);
        } else if (animation) {
            for (const std::string* clip : {&Q, &W, &E, &R})
                if (platform::AnimationState* state = animation->GetState(*clip)) state->speed = 1;
        }
    }
}

// Gives fighters other than the player's own a board. In the lobby it hangs beside the message box
// and is tied to the local player's "User" object; elsewhere it goes on the room's battle page.
// Without a board the handle is left empty.
void ActionActor::CreatePlayerBoard() {
    if (isControllable) return;
    PlayerBoard* board = nullptr;
    if (LobbyMain* lobby = LobbyMain::Instance()) {
        MsgBoxPanel* box = lobby->msgBoxPanel.Get();
        int actor = platform::net::MultiplayerClient::Get().LocalPlayer().ActorNumber();
        platform::SceneObject* user = Object().Manager().Find("User" + std::to_string(actor));
        board = PlayerBoard::CreatePlayerBoard2(box ? box->Object().Parent() : nullptr, *this, user);
    } else {
        UIGameRoom* room = UIGameRoom::GetInstance();
        board = PlayerBoard::CreatePlayerBoard(room ? room->BattlePage.Get() : nullptr, *this);
    }
    playerBoard = board ? board->HandleOf<PlayerBoard>() : platform::Handle<PlayerBoard>();
}
