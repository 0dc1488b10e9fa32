/*
 * Sets up a battle fighter from the properties its owner published, in steps where a failed one
 * ends the rest. The view decides control and yields the owner, whose number becomes the name; the
 * status table is then filled and the actor registered with the referee under that name. Only
 * afterwards are the fighter's own fields, voice and class extras read, since the last two depend
 * on those fields.
 */
#include "game/realtime/ArenaPlayerNetwork.h"

#include "game/arena/ArenaReferee.h"
#include "game/data/player/ClientData.h"
#include "game/fighters/ActionActor.h"
#include "platform/core/Log.h"

namespace {

constexpr int kSinger = static_cast<int>(ClientData::WeaponType::SINGER);
constexpr int kSingerStart = 100;

}  // namespace

void ArenaPlayerNetwork::Init() {
    ActionActor* fighter = actionActorScript.Get();
    if (!fighter) {
        platform::Log::Error("ArenaPlayerNetwork.Init on \"" + Object().Name() + "\", which has no fighter");
        return;
    }
    platform::net::SyncedView* view = View();
    // Set before the owner check, so a fighter without a view or owner ends up not controllable
    // instead of keeping an older value.
    fighter->isControllable = view && view->IsMine();
    auto owner = view ? view->Owner() : nullptr;
    if (!owner) return;

    actorName = "User" + std::to_string(owner->ActorNumber());
    Object().SetName(actorName);
    // Each value is read just before it is used, so a missing one leaves the rest as it was.
    auto read = [&](const char* key, int32_t& out) {
        if (owner->TryGetProperty(key, out)) return true;
        platform::Log::Error("ArenaPlayerNetwork.Init of " + actorName + ": the property \"" + key +
                             "\" is missing or not an integer");
        return false;
    };

    int32_t maxHP = 0, maxSP = 0;
    if (!read("CB_MaxHP", maxHP) || !read("CB_MaxSP", maxSP)) return;
    // Replaces the whole table, so entries from an earlier call vanish. HP starts full and SP at
    // half, rounded down: a CB_MaxSP of 75 gives 37.
    actorStatus = {{"MaxHP", maxHP}, {"HP", maxHP}, {"MaxSP", maxSP}, {"SP", maxSP / 2}, {"MaxShield", 0}};

    if (ArenaReferee* referee = ArenaReferee::Instance()) {
        referee->RegisterActor(actorName, this);
    } else {
        platform::Log::Error("ArenaPlayerNetwork.Init of " + actorName + ": no referee");
        return;
    }

    struct Field {
        const char* key;
        int ActionActor::*field;
    };
    static constexpr Field kFields[] = {
        {"Team", &ActionActor::myTeam},         {"Class", &ActionActor::myClass},
        {"Gender", &ActionActor::myGender},     {"SkillID_Q", &ActionActor::SkillID_Q},
        {"SkillID_W", &ActionActor::SkillID_W}, {"SkillID_E", &ActionActor::SkillID_E},
        {"SkillID_R", &ActionActor::SkillID_R}, {"SkillID_T", &ActionActor::SkillID_T},
        {"SkillLV_Q", &ActionActor::SkillLV_Q}, {"SkillLV_W", &ActionActor::SkillLV_W},
        {"SkillLV_E", &ActionActor::SkillLV_E}, {"SkillLV_R", &ActionActor::SkillLV_R},
        {"SkillLV_T", &ActionActor::SkillLV_T}, {"MoveSpeed", &ActionActor::moveSpeed},
    };
    // Table order matters on failure: a missing "Gender" leaves team and class copied, skills
    // untouched and the actor still registered.
    for (const Field& f : kFields) {
        int32_t value = 0;
        if (!read(f.key, value)) return;
        fighter->*f.field = value;
    }
    int32_t voice = 0;
    if (!read("Voice", voice)) return;
    // Needs myGender from the loop above, because the voice file is chosen by gender and number
    // together.
    fighter->VoicePrefabName = ClientData::AvatarData::GetCVFile(
        static_cast<ClientData::AvatarGender>(fighter->myGender), std::to_string(voice));

    // These three entries must follow the table assignment above, which would otherwise wipe them.
    if (fighter->myClass == kSinger)
        for (const char* key : {"Alpha", "Beta", "Gamma"})
            actorStatus[key] = kSingerStart;

    if (fighter->isControllable) return;
    AddMiniMapMarker();
}
