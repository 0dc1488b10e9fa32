// Singing, the song slots and song casts.
#include <string>
#include <vector>

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/arena/ConvertRatePanel.h"
#include "game/arena/SyncPanel.h"
#include "game/data/tables/BasicAdditionData.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/avatar/AvatarController.h"
#include "game/fighters/ui/Clicker.h"
#include "game/realtime/ArenaNetwork.h"
#include "game/realtime/ArenaPlayerNetwork.h"
#include "game/services/MusicManager.h"
#include "platform/core/Log.h"
#include "platform/engine/NamedOperations.h"
#include "platform/multiplayer/MultiplayerClient.h"

namespace {

using Step = SkillComponentData::SkillComponentDataInfo;
using Song = SongData::SongDataInfo;

// One slot as a row of member pointers, so that a single index picks the skill ID, song clip, cast
// clip and network call belonging together.
struct SongSlot {
    int ActionActor::*skillID;
    platform::AudioClipPtr ActionActor::*song;
    std::string ActionActor::*clip;
    void (ArenaNetwork::*send)(platform::Transform&, int, int);
};
// The row order is the slot number: 0 is Q, 4 is T. It has to agree with the switch in IsSongSlot
// and with the upper bound in ValidIndex.
constexpr SongSlot kSongSlots[] = {
    {&ActionActor::SkillID_Q, &ActionActor::SkillSong_Q, &ActionActor::Q, &ArenaNetwork::CB_Q},
    {&ActionActor::SkillID_W, &ActionActor::SkillSong_W, &ActionActor::W, &ArenaNetwork::CB_W},
    {&ActionActor::SkillID_E, &ActionActor::SkillSong_E, &ActionActor::E, &ArenaNetwork::CB_E},
    {&ActionActor::SkillID_R, &ActionActor::SkillSong_R, &ActionActor::R, &ArenaNetwork::CB_R},
    {&ActionActor::SkillID_T, &ActionActor::SkillSong_T, &ActionActor::T, &ArenaNetwork::CB_T},
};

// Must pass before kSongSlots is indexed. CastSlot does no check of its own and relies on its
// callers having made this one.
bool ValidIndex(int singIndex) {
    return singIndex >= 0 && singIndex <= 4;
}

const platform::net::NetPlayer& LocalPlayer() {
    return platform::net::MultiplayerClient::Get().LocalPlayer();
}

int LocalTeam() {
    int32_t team = 0;
    LocalPlayer().TryGetProperty("Team", team);
    return team;
}

std::string LocalFighterName() {
    return "User" + std::to_string(LocalPlayer().ActorNumber());
}

// The song of a slot's step, by the whole part of the step's power; none below 1 or without a row.
const Song* SongOfSlot(const ActionActor& f, int singIndex) {
    if (!ValidIndex(singIndex)) return nullptr;
    const Step* step =
        SkillComponentData::GetInstance().GetSkillComponentInfo(f.*kSongSlots[singIndex].skillID);
    if (!step) return nullptr;
    // The cast drops the fraction: a power of 7.9 names song 7, while 0.9 becomes 0 and counts as
    // no song.
    int songID = static_cast<int>(step->power);
    return songID < 1 ? nullptr : SongData::GetInstance().GetSongInfo(songID);
}

// Goes through the arena object's view to all clients, the sender included, so callers show
// nothing themselves. Without an arena or a view nothing is sent.
void SendSingFX(const std::string& fighterName, const std::string& charge) {
    ArenaMain* arena = ArenaMain::Instance();
    if (auto* view = arena ? arena->Object().GetComponent<platform::net::SyncedView>() : nullptr)
        view->RPC("Arena_SingFX", platform::net::RemoteCallTarget::All, fighterName, charge);
}

// Plays the slot's cast clip, sends the slot's skill call with the power and applies the skill.
void CastSlot(ActionActor& f, int singIndex, int power, ArenaNetwork* net) {
    const SongSlot& slot = kSongSlots[singIndex];
    if (AvatarController* model = f.AC.Get()) model->PlayAnimationOnce(f.*slot.clip, false);
    if (net) (net->*slot.send)(f.GetTransform(), f.*slot.skillID, power);
    f.ApplySkill(f.*slot.skillID);
}

bool SingsTheSong(const ActionActor& f) {
    const AvatarController* model = f.AC.Get();
    // The state alone is not enough: another animation can replace "Sing" while the state is still
    // Singing, and an NPC interrupted that way neither gathers power nor casts.
    return f.CurrentActionState() == ActionActor::Singing && model && model->GetLastAnimationName() == "Sing";
}

}  // namespace

void ActionActor::DeclareSongOperations(platform::OperationTable& ops) {
    // Animation clip events call by this name, so it must match the functionName written in the
    // cast clips.
    ops.Add("SingSkill", &ActionActor::SingSkill);
}

bool ActionActor::IsSongSlot(int singIndex) const {
    switch (singIndex) {
        case 0:
            return isSong_Q;
        case 1:
            return isSong_W;
        case 2:
            return isSong_E;
        case 3:
            return isSong_R;
        case 4:
            return isSong_T;
        default:
            return false;
    }
}

int ActionActor::GetBPM(int singIndex) {
    const Song* song = SongOfSlot(*this, singIndex);
    return song ? song->BPM : 0;
}

// Starts the song for the singer and passes the slot to the network component; CB_Sing sets the
// same state without sending. StartMusicGame reads Sing_Index and so needs this call first.
void ActionActor::BeginSinging(int singIndex) {
    CurrentActionState(Singing);
    if (AvatarController* model = AC.Get()) model->PlayAnimationOnce("Sing", false);
    if (auto* net = Object().GetComponent<ArenaPlayerNetwork>()) net->CB_Sing(GetTransform(), singIndex);
    Sing_Index = singIndex;
}

// Switches the player over to the beat game for the slot in Sing_Index. The fight UI and gauges
// hidden here are shown again by CastSongSkill, not by CastSingSkill when it closes the panel.
void ActionActor::StartMusicGame() {
    MusicManager::getMusicPlayer()->stopMusic(1);
    ArenaMain* arena = ArenaMain::Instance();
    if (arena) arena->HandleFightUI(false);
    if (Clicker* panel = arena ? arena->MusicGameMain.Get() : nullptr) {
        panel->Object().SetActive(true);
        if (platform::SoundSource* source = panel->BGM.Get()) {
            source->SetClip(GetSong(Sing_Index));
            source->SetTime(0);
            source->Play();
        }
        panel->BPM = static_cast<float>(GetBPM(Sing_Index));
        panel->Reset();
    }
    if (ValidIndex(Sing_Index))
        if (ArenaReferee* referee = ArenaReferee::Instance())
            referee->SingReset(LocalFighterName(), this->*kSongSlots[Sing_Index].skillID);
    if (ConvertRatePanel* gauges = ConvertRatePanel::GetInstance()) gauges->Object().SetActive(false);
}

// Closes the beat game and casts with the gathered power. The hits come later: the cast clip's
// event calls SingSkill, which sends Sing_Index and Sing_Power, so both must keep their values
// until then.
void ActionActor::CastSingSkill() {
    ArenaMain* arena = ArenaMain::Instance();
    if (Clicker* panel = arena ? arena->MusicGameMain.Get() : nullptr) panel->Object().SetActive(false);
    ArenaReferee* referee = ArenaReferee::Instance();
    int power = referee ? static_cast<int>(referee->SingPower) : 0;
    if (ValidIndex(Sing_Index))
        CastSlot(*this, Sing_Index, power, Object().GetComponent<ArenaPlayerNetwork>());
    Sing_Power = power;
}

// Picks the one client that sends the cast: the one controlling the fighter, or the room host for
// an NPC. Other copies send nothing, yet still bring the stage music back on the singer's team.
void ActionActor::SingSkill() {
    if (isControllable) {
        if (auto* net = Object().GetComponent<ArenaPlayerNetwork>())
            net->CB_CastSongSkill(Sing_Index, Sing_Power);
    } else if (isNPC && platform::net::MultiplayerClient::Get().IsRoomHost()) {
        if (auto* net = Object().GetComponent<ArenaNetwork>()) net->CB_CastSongSkill(Sing_Index, Sing_Power);
    }
    if (myTeam == LocalTeam()) {
        StopSong();
        // StopSong returns early outside GameStart, before it reaches the panel, so the panel is
        // hidden here whatever the game state.
        SyncPanel::Show(-1);
    }
}

void ActionActor::CB_CastSongSkill(int singIndex, int power) {
    if (myTeam == LocalTeam()) SyncPanel::Show(-1);
    CastSongSkill(singIndex, power);
}

void ActionActor::CastSongSkill(int singIndex, int power) {
    // Runs ahead of the early returns below, so the singer gets the controls back on a client that
    // decides no hits and also when the song hits nobody.
    if (isControllable) {
        if (ArenaMain* arena = ArenaMain::Instance()) arena->HandleFightUI(true);
        if (ConvertRatePanel* gauges = ConvertRatePanel::GetInstance()) gauges->Object().SetActive(true);
    }
    const auto& client = platform::net::MultiplayerClient::Get();
    // Only the master client (or a client outside any room) turns a song into hits.
    if (client.InRoom() && !client.IsRoomHost()) return;
    if (!ValidIndex(singIndex)) return;
    const Song* song = SongOfSlot(*this, singIndex);
    if (!song) {
        // The slot and power come from another client.
        platform::Log::Warning("Song cast of " + Object().Name() + " slot " + std::to_string(singIndex) +
                               ": no song");
        return;
    }
    ArenaReferee* referee = ArenaReferee::Instance();
    ArenaMain* arena = ArenaMain::Instance();
    if (!referee || !arena || !song->songSkill) return;

    // The names are copied so that no iterator into actorNetwork is held while hits are sent. Each
    // is looked up again, and one that is gone by then is not hit.
    std::vector<std::string> names;
    names.reserve(referee->actorNetwork.size());
    for (const auto& [name, network] : referee->actorNetwork)
        names.push_back(name);
    const platform::Vector3 position = GetTransform().Position();
    for (const SongData::SongSkillDataInfo& entry : *song->songSkill) {
        // Comes before the threshold test, so that an entry that is not direct is skipped but
        // never ends the walk.
        if (!entry.isDirect) continue;
        // Stops instead of skipping, which relies on direct entries being listed by rising
        // threshold: a lower one placed after an unreachable one would not be applied.
        if (entry.threshold > power) break;
        const Step* step = SkillComponentData::GetInstance().GetSkillComponentInfo(entry.skillID);
        if (!step) {
            platform::Log::Warning("Song entry of song " + std::to_string(song->id) + ": no skill " +
                                   std::to_string(entry.skillID));
            continue;
        }
        auto levelOf = [&](const std::optional<std::map<int, int>>& table) {
            if (!table) return 0;
            auto it = table->find(entry.skillID);
            return it == table->end() ? 0 : it->second;
        };
        const float S = step->power;
        const float A = BasicAdditionData::GetInstance().CalculateSkillAddition(
            levelOf(SkillComponentPowerType), S, levelOf(SkillComponentLV));
        // Only the formula's function gives a value; an entry of any other function is still sent, with 0.
        int value = 0;
        if (entry.functionID == 1) {
            const float added = entry.functionParam.empty() ? 0.0f : entry.functionParam[0];
            // With power 120, S 1.5, A 0.75 and a parameter of 5 this gives 275; the cast to int
            // drops any fraction.
            value = static_cast<int>(static_cast<float>(power) * (S + A) + added);
        }

        for (const std::string& name : names) {
            ArenaNetwork* target = referee->Find(name);
            ActionActor* fighter = target ? target->actionActorScript.Get() : nullptr;
            // Target 0 is the enemies, 1 the singer's team including the singer, anything else the
            // singer alone. A name without a fighter fails all three tests, since null never
            // equals this.
            bool hit = entry.target == 0   ? fighter && fighter->myTeam != myTeam
                       : entry.target == 1 ? fighter && fighter->myTeam == myTeam
                                           : fighter == this;
            if (hit) arena->BeSingHitted(Object().Name(), name, position, entry.skillID, value);
        }
    }
}

void ActionActor::StopSong() {
    ArenaReferee* referee = ArenaReferee::Instance();
    if (!referee || referee->GameState != ArenaGameState::GameStart) return;
    SyncPanel::Show(-1);
    if (ArenaMain* arena = ArenaMain::Instance(); arena && arena->BGMAudioClip)
        MusicManager::play(arena->BGMAudioClip, 0, 0);
}

void ActionActor::CB_Sing(int rSingIndex) {
    CurrentActionState(Singing);
    if (AvatarController* model = AC.Get()) model->PlayAnimationOnce("Sing", false);
    Sing_Index = rSingIndex;
    if (myTeam == LocalTeam()) SyncPanel::Show(0);
    PlaySong(Sing_Index);
}

void ActionActor::PlaySong(int singIndex) {
    if (myTeam != LocalTeam() || !ValidIndex(singIndex)) return;
    if (const platform::AudioClipPtr& clip = this->*kSongSlots[singIndex].song)
        MusicManager::play(clip, 0, 0);
}

void ActionActor::StartNPCMusicGame() {
    NPC_SingPower = 0;
    NPC_ssDataInfo = SongOfSlot(*this, Sing_Index);
    PlaySong(Sing_Index);
    if (!NPC_ssDataInfo || !NPC_ssDataInfo->songSkill) return;
    // NpcSingHit reports only thresholds strictly above the current power, so starting from 0 it
    // would never show a stage at 0. Those are sent here instead.
    for (const SongData::SongSkillDataInfo& entry : *NPC_ssDataInfo->songSkill)
        if (entry.threshold < 1) SendSingFX(Object().Name(), entry.chargePrefabName);
}

void ActionActor::NpcSingHit(float addValue) {
    if (!SingsTheSong(*this)) return;
    if (NPC_ssDataInfo && NPC_ssDataInfo->songSkill)
        for (const SongData::SongSkillDataInfo& entry : *NPC_ssDataInfo->songSkill) {
            float threshold = static_cast<float>(entry.threshold);
            // The range excludes the old power and includes the new one, so growing power shows a
            // stage once. Going from 0 to 120 shows the stages at 50 and 100 in one call.
            if (NPC_SingPower < threshold && threshold <= NPC_SingPower + addValue)
                SendSingFX(Object().Name(), entry.chargePrefabName);
        }
    NPC_SingPower += addValue;
    if (ArenaMain* arena = ArenaMain::Instance())
        arena->SyncSingPower(myTeam, static_cast<int>(NPC_SingPower));
}

void ActionActor::NpcCastSingSkill() {
    if (!SingsTheSong(*this)) return;
    int power = static_cast<int>(NPC_SingPower);
    if (ValidIndex(Sing_Index)) {
        ArenaNetwork* net = isNPC ? Object().GetComponent<ArenaNetwork>()
                                  : static_cast<ArenaNetwork*>(Object().GetComponent<ArenaPlayerNetwork>());
        CastSlot(*this, Sing_Index, power, net);
    }
    Sing_Power = power;
}
