// Whole character models from the avatar map. The map comes from other players, so every value is read
// as a whole number before use, an id only ever selects a table row, and a name only ever selects an
// asset inside a pack.
#include "game/data/assets/FileManager.h"
#include "game/data/tables/ArmorData.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/avatar/AvatarController.h"
#include "game/realtime/ArenaPlayerNetwork.h"
#include "game/realtime/LobbyPlayerNetwork.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/engine/CharacterMover.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/SyncedView.h"

namespace {

// Ties a map key to a body-part flag. The flag matters when SetAvatar restores a base part; for an
// id with an armour row the row's own `type` picks the part, so a hat id under "CB_Cloth" changes
// the hat.
struct Slot {
    const char* key;
    int part;
};

// The armour slots dressed from the map, in dressing order.
constexpr Slot kSlots[] = {{"CB_Hat", AvatarController::HAT},
                           {"CB_Cloth", AvatarController::CLOTH},
                           {"CB_Leggings", AvatarController::LEGGINGS},
                           {"CB_Hands", AvatarController::HANDS},
                           {"CB_Boots", AvatarController::BOOTS}};

constexpr float kLobbyMoverRadius = 0.3f;

}  // namespace

// What the builders read of a map, every value checked.
struct AvatarController::Look {
    int gender = 0;
    // Entry i holds the id read for kSlots[i]; sizing it from the table keeps the two in step when
    // a slot is added.
    int armour[std::size(kSlots)] = {};
    // 0: no weapon ("CB_Weapon" is "0").
    int weapon = 0;
    int hair = 0;
    int hairColor = 0;
    int eyes = 0;
};

// All or nothing: one missing or malformed key gives nullopt, so the builders never see a
// half-read look. Keys it does not ask for are ignored.
std::optional<AvatarController::Look> AvatarController::ReadLook(const std::string& json) {
    platform::Result<platform::Json> parsed = platform::ParseJson(json);
    if (!parsed || !parsed->is_object()) {
        platform::Log::Warning("Avatar map refused: not a JSON object");
        return std::nullopt;
    }
    const platform::Json& map = *parsed;
    bool ok = true;
    // Once `ok` is false, later calls return without reading, so the log names just the first bad
    // key. The value has to be text: "5" passes, the JSON number 5 is refused.
    auto read = [&](const char* key, int& out) {
        auto it = map.find(key);
        if (!ok) return;
        if (it == map.end() || !it->is_string() || !platform::ParseInt32(it->get<std::string>(), out)) {
            platform::Log::Warning(std::string("Avatar map refused: ") + key + " is not a whole number");
            ok = false;
        }
    };
    Look look;
    read("CB_Gender", look.gender);
    if (ok && look.gender != 0 && look.gender != 1) {
        platform::Log::Warning("Avatar map refused: no base body for CB_Gender " +
                               std::to_string(look.gender));
        ok = false;
    }
    for (size_t i = 0; i < std::size(kSlots); ++i)
        read(kSlots[i].key, look.armour[i]);
    read("CB_Weapon", look.weapon);
    read("CB_Hair", look.hair);
    read("CB_HairColor", look.hairColor);
    read("CB_Eyes", look.eyes);
    if (!ok) return std::nullopt;
    return look;
}

// Clones the base body under `parent` and fits its components to the mode. A battle mode matches
// neither branch and keeps the template's components as they are. Gives null when there is no
// template or the clone fails.
platform::SceneObject* AvatarController::CopyBaseBody(int gender, int mode, platform::SceneObject* parent) {
    AvatarController* base = FileManager::LoadAvatarController(gender, mode);
    if (!base) {
        platform::Log::Warning("No base body for gender " + std::to_string(gender));
        return nullptr;
    }
    // The template carries the gender into its copy.
    base->Gender = gender;
    platform::SceneObject* copy = base->Object().Manager().CloneObject(base->Object(), parent);
    if (!copy) return nullptr;
    auto* view = copy->GetComponent<platform::net::SyncedView>();
    auto* mover = copy->GetComponent<platform::CharacterMover>();
    auto* arenaNetwork = copy->GetComponent<ArenaPlayerNetwork>();
    if (mode == kLobbyMode) {
        if (arenaNetwork) copy->Manager().Destroy(arenaNetwork);
        auto* lobbyNetwork = copy->AddComponent<LobbyPlayerNetwork>();
        if (view) {
            // The observed list is emptied before the lobby component joins it, since the copied
            // entry refers to the arena component destroyed above.
            view->ClearObserved();
            view->AddObserved(lobbyNetwork);
            view->SetSynchronization(platform::net::ViewSynchronization::UnreliableOnChange);
        }
        if (mover) mover->radius = kLobbyMoverRadius;
    } else if (mode == kDisplayMode) {
        if (view) view->SetEnabled(false);
        if (mover) mover->SetEnabled(false);
        if (arenaNetwork) copy->Manager().Destroy(arenaNetwork);
    }
    return copy;
}

// Reads the map before cloning, so a refused map leaves no object behind.
platform::SceneObject* AvatarController::CreateAvatar(const std::string& json, platform::SceneObject* parent,
                                                      int mode) {
    std::optional<Look> look = ReadLook(json);
    if (!look) return nullptr;
    platform::SceneObject* copy = CopyBaseBody(look->gender, mode, parent);
    auto* ac = copy ? copy->GetComponent<AvatarController>() : nullptr;
    // Covers two cases: null when the clone failed, or the undressed copy when it has no
    // AvatarController.
    if (!ac) return copy;
    if (mode == kDisplayMode)
        if (auto* fighter = copy->GetComponent<ActionActor>()) {
            fighter->isNPC = false;
            fighter->myGender = look->gender;
            fighter->LoadSocialAnimation();
            // Disabled in the same call that made the copy, before a frame can start the fighter,
            // so what a display needs is set and loaded first.
            fighter->SetEnabled(false);
        }
    // A slot without a row is skipped here because a fresh copy already wears the base part;
    // SetAvatar has to put it back itself.
    for (size_t i = 0; i < std::size(kSlots); ++i)
        if (const ArmorData::ArmorDataInfo* row = ArmorData::GetInstance().Get(look->armour[i]))
            ac->ChangeAvatarPart(row->prefabName, row->type, row->texPrefix);
    if (look->weapon != 0) {
        ChangeWeapon(look->weapon, ac, mode);
    } else {
        // Without a weapon there is no weapon class to choose clips, so the class 1 idle is used,
        // "PF_1_idle" for a girl.
        ac->LoadAnimation(ac->ClipPrefix() + "_1_idle");
        ac->PlayAnimation(ac->ClipPrefix() + "_1_idle");
    }
    ac->ChangeHair(look->hair, look->hairColor);
    ac->ChangeEyes(look->eyes);
    return copy;
}

platform::SceneObject* AvatarController::LoadBasicAvatar(int gender, int mode) {
    platform::SceneObject* copy = CopyBaseBody(gender, mode, nullptr);
    if (copy && mode == kDisplayMode)
        if (auto* fighter = copy->GetComponent<ActionActor>()) fighter->SetEnabled(false);
    return copy;
}

// Looks at `AC` again after waiting and before using it, because the model may be destroyed while
// the task is suspended. `json` is taken by value so that the task owns its text.
platform::Task AvatarController::SetAvatar(platform::Handle<AvatarController> AC, std::string json,
                                           int mode) {
    std::optional<Look> look = ReadLook(json);
    if (!look || !AC) co_return;
    const std::string base = look->gender == 1 ? FileManager::kBoyBaseBody : FileManager::kGirlBaseBody;
    for (size_t i = 0; i < std::size(kSlots); ++i) {
        const ArmorData::ArmorDataInfo* row = ArmorData::GetInstance().Get(look->armour[i]);
        // A slot without a row goes back to the base body's own part.
        platform::Task part = row ? AC->ChangeAvatarPartAsync(row->prefabName, row->type, row->texPrefix)
                                  : AC->ChangeAvatarPartAsync(base, kSlots[i].part, "000");
        co_await std::move(part);
        // One frame per slot at the least: five slots make five frames, and the two waits after
        // the weapon step bring the minimum to seven.
        co_await platform::NextFrame{};
        if (!AC) co_return;
    }
    if (look->weapon != 0) {
        co_await ChangeWeaponAsync(look->weapon, AC, mode);
    } else {
        AC->LoadAnimation(AC->ClipPrefix() + "_1_idle");
        AC->PlayAnimation(AC->ClipPrefix() + "_1_idle");
    }
    co_await platform::NextFrame{};
    if (!AC) co_return;
    AC->ChangeHair(look->hair, look->hairColor);
    AC->ChangeEyes(look->eyes);
    co_await platform::NextFrame{};
}
