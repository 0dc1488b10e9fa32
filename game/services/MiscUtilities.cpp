/*
 * Keeps the per-engine state behind scene switching, icons and player-data refresh, with the tasks
 * and lookups that use it. OpenEquipmentScene and LoadEQAsyncScene work as a pair: the first
 * records what to show and decides whether to load, release or reactivate the scene, the second
 * starts the load and publishes its handle, then the scene reference. Icon requests go from a kind
 * to a table row or setting, and from there to an atlas and a sprite name. The collection helpers
 * turn gifts into names without repeats and empty the shared mailbox into a caller's list.
 */
#include "game/services/MiscUtilities.h"

#include <algorithm>

#include "game/data/assets/FileManager.h"
#include "game/data/tables/ArmorData.h"
#include "game/data/tables/CardData.h"
#include "game/data/tables/ConfigStringData.h"
#include "game/data/tables/ItemData.h"
#include "game/data/tables/SerialDataInfo.h"
#include "game/data/tables/WeaponData.h"
#include "game/services/CoroutineHub.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/ui/AtlasImage.h"

namespace {

// The class-wide state, kept per engine.
struct MiscUtilitiesState {
    std::vector<std::string> userDataAdditionUpdateList;
    int eqType = 0;
    // Empty unless the last OpenEquipmentScene call was given a record.
    std::optional<APIData::UserDataResponse> eqUserDataResponse;
    platform::SceneRef equipmentScene;
    // Set as soon as a load starts, while equipmentScene is filled only once that load is done.
    platform::SceneLoadOperationPtr equipmentSceneAsyncLoad;
    // Atlas name to the loaded atlas, or to null when the load found nothing.
    std::map<std::string, platform::ImageAtlasPtr> atlasTable;
};

MiscUtilitiesState& State() {
    return platform::Engine::Require().Single<MiscUtilitiesState>();
}

// The text kind of a data kind; "" for the kinds without an icon here.
std::string KindText(ClientDataType type, int id) {
    // Only Unknown consults the id; an explicit kind is taken at its word, even if the id belongs
    // to another.
    if (type == ClientDataType::Unknown) type = SerialDataInfo::GetDataTypeByID(id);
    switch (type) {
        case ClientDataType::Item:
            return "item";
        case ClientDataType::Card:
            return "card";
        case ClientDataType::Armor:
            return "armor";
        case ClientDataType::Weapon:
            return "weapon";
        case ClientDataType::Gold:
            return "gold";
        case ClientDataType::Gem:
            return "gem";
        default:
            return "";
    }
}

struct Icon {
    std::string atlasName;
    std::string spriteName;
};

// The row's (or the settings') atlas and sprite names; empty for a missing row or another kind.
Icon IconOf(const std::string& type, int id) {
    // Generic over the row type, so the four tables share it; a row type needs only atlasName and
    // iconName.
    auto fromRow = [](const auto* row) { return row ? Icon{row->atlasName, row->iconName} : Icon{}; };
    if (type == "item") return fromRow(ItemData::GetInstance().GetItemInfo(id));
    if (type == "card") return fromRow(CardData::GetInstance().GetCardDataInfo(id));
    if (type == "armor") return fromRow(ArmorData::GetInstance().GetArmorDataInfo(id));
    if (type == "weapon") return fromRow(WeaponData::GetInstance().GetWeaponDataInfo(id));
    const ConfigStringData& config = ConfigStringData::GetInstance();
    // Currencies have no row of their own: the names come from the settings and the id is ignored.
    if (type == "gold") return {config.GetConfig("goldAtlasName"), config.GetConfig("goldIconName")};
    if (type == "gem") return {config.GetConfig("gemAtlasName"), config.GetConfig("gemIconName")};
    return {};
}

bool IsIconKind(const std::string& type) {
    return type == "item" || type == "card" || type == "armor" || type == "weapon" || type == "gold" ||
           type == "gem";
}

platform::ImageAtlasPtr CachedAtlas(const std::string& atlasName) {
    if (atlasName.empty()) return nullptr;
    auto& table = State().atlasTable;
    // A null found here is an earlier failed load and is returned as it is, so the file is not
    // tried again.
    if (auto it = table.find(atlasName); it != table.end()) return it->second;
    return table[atlasName] = FileManager::LoadIcon(atlasName);
}

}  // namespace

std::vector<std::string>& MiscUtilities::UserDataAdditionUpdateList() {
    return State().userDataAdditionUpdateList;
}
int& MiscUtilities::EQType() {
    return State().eqType;
}
std::optional<APIData::UserDataResponse>& MiscUtilities::EQUserDataResponse() {
    return State().eqUserDataResponse;
}
platform::SceneRef& MiscUtilities::EquipmentScene() {
    return State().equipmentScene;
}
platform::SceneLoadOperationPtr& MiscUtilities::EquipmentSceneAsyncLoad() {
    return State().equipmentSceneAsyncLoad;
}

// The name is taken by value so that the coroutine keeps its own copy during the wait.
platform::Task MiscUtilities::SwitchScene(std::string name) {
    co_await platform::DelaySeconds{kSceneSwitchDelaySeconds};
    platform::Scenes().LoadScene(name, platform::LoadSceneMode::Single);
}

platform::Task MiscUtilities::GoTitleScene() {
    return SwitchScene("0_Title");
}
platform::Task MiscUtilities::GoAvatarScene() {
    return SwitchScene("1_Download");
}
platform::Task MiscUtilities::GoLobbyScene() {
    return SwitchScene("5_MyRoom");
}

platform::Task MiscUtilities::OpenEquipmentScene(bool preload,
                                                 std::optional<APIData::UserDataResponse> userDataResponse,
                                                 int type) {
    // A record overrides the caller's type. Both values are set before the wait, so they already
    // hold when the scene opens; a call without a record also clears the previous one.
    EQType() = userDataResponse ? kEQOtherPlayer : type;
    EQUserDataResponse() = std::move(userDataResponse);
    if (!preload) co_await platform::DelaySeconds{kSceneSwitchDelaySeconds};
    platform::SceneManager& scenes = platform::Scenes();
    // Looked up after the wait, so a load that another call started in the meantime is seen here.
    const platform::SceneLoadOperationPtr& load = EquipmentSceneAsyncLoad();
    auto unloadedSince = [&] {
        platform::Scene* scene = scenes.Resolve(EquipmentScene());
        return !scene || !scene->IsLoaded();
    };
    // The scene is checked only for a finished load. During a pending one the reference is not
    // filled in yet, and asking it would start a second load of the same scene.
    if (!load || (load->IsDone() && unloadedSince())) {
        // Handed to the hub and not awaited, so this task ends while the load goes on.
        CoroutineHub::GetInstance()->RunTask(LoadEQAsyncScene(!preload));
    } else if (!preload) {
        if (load->IsDone())
            scenes.SetActiveScene(EquipmentScene());
        else
            load->SetAllowSceneActivation(true);
    }
}

platform::Task MiscUtilities::LoadEQAsyncScene(bool isOpen) {
    platform::SceneManager& scenes = platform::Scenes();
    platform::SceneLoadOperationPtr load =
        scenes.LoadSceneAsync(kEquipmentScene, platform::LoadSceneMode::Additive);
    // Published before the first suspension, so that an OpenEquipmentScene call during the load
    // finds it pending. A null result is stored too, which lets the next call try again.
    EquipmentSceneAsyncLoad() = load;
    if (!load) co_return;
    load->SetAllowSceneActivation(isOpen);
    while (!load->IsDone())
        co_await platform::NextFrame{};
    platform::Scene* scene = scenes.GetSceneByName(kEquipmentScene);
    // Stays an empty reference when no scene of that name is found.
    EquipmentScene() = scene ? scenes.RefOf(*scene) : platform::SceneRef();
    if (isOpen) scenes.SetActiveScene(EquipmentScene());
}

void MiscUtilities::ReplaceSprite(const std::string& type, int id, platform::AtlasImage* sprite) {
    if (!sprite) return;
    sprite->SetAtlas(GetSpriteAtlas(type, id));
    // Without an atlas the sprite name is left as it was.
    if (sprite->Atlas()) sprite->SetSpriteName(GetSpriteName(type, id));
}

platform::ImageAtlasPtr MiscUtilities::GetSpriteAtlas(const std::string& type, int id) {
    if (!IsIconKind(type)) return nullptr;
    const std::string atlasName = IconOf(type, id).atlasName;
    // Bypasses the atlas cache used by the data-kind overload.
    return atlasName.empty() ? nullptr : FileManager::LoadIcon(atlasName);
}

std::string MiscUtilities::GetSpriteName(const std::string& type, int id) {
    return IsIconKind(type) ? IconOf(type, id).spriteName : "";
}

void MiscUtilities::ReplaceSprite(platform::AtlasImage* sprite, ClientDataType type, int id) {
    if (!sprite) return;
    sprite->SetAtlas(GetSpriteAtlas(type, id));
    if (sprite->Atlas()) sprite->SetSpriteName(GetSpriteName(type, id));
}

platform::ImageAtlasPtr MiscUtilities::GetSpriteAtlas(ClientDataType type, int id) {
    const std::string kind = KindText(type, id);
    // For Gold, KindText gives "gold", IconOf reads the atlas name from the settings, and
    // CachedAtlas loads it once; a missing row gives an empty name and so null.
    return kind.empty() ? nullptr : CachedAtlas(IconOf(kind, id).atlasName);
}

std::string MiscUtilities::GetSpriteName(ClientDataType type, int id) {
    const std::string kind = KindText(type, id);
    return kind.empty() ? "" : IconOf(kind, id).spriteName;
}

std::string MiscUtilities::GetCollectionListByType(const std::string& type) {
    if (type == "item") return "Item";
    if (type == "weapon") return "Weapon";
    if (type == "armor") return "Armor";
    if (type == "card") return "Card";
    if (type == "gem" || type == "gold") return "Currency";
    return "";
}

std::vector<std::string> MiscUtilities::GetUpdateCollectionList(const std::vector<GiftDataObject>& list) {
    std::vector<std::string> collections;
    for (const auto& gift : list) {
        std::string collection = GetCollectionListByType(gift.type);
        // Gifts of kinds gem, card and gold give "Currency", "Card": gold maps to a name already
        // listed.
        if (std::find(collections.begin(), collections.end(), collection) == collections.end())
            collections.push_back(std::move(collection));
    }
    return collections;
}

void MiscUtilities::MergeUserDataAdditionUpdateList(std::vector<std::string>& collectionList) {
    auto& mailbox = UserDataAdditionUpdateList();
    // The search covers names added in this loop, so repeats within the mailbox collapse as well:
    // a list with "Item" and a mailbox of "Item", "Card", "Card" give "Item", "Card".
    for (auto& name : mailbox)
        if (std::find(collectionList.begin(), collectionList.end(), name) == collectionList.end())
            collectionList.push_back(name);
    // Emptied so that the same names are not delivered twice. The caller's list must not be the
    // mailbox itself, or it would be emptied here.
    mailbox.clear();
}
