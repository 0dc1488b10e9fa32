/*
 * Runs the equipment scene, where a player changes the worn loadout (weapon, armour, cards,
 * skills, name) or looks at another player's. MiscUtilities::EQType() decides whose data is read
 * and whether the selectors open. An edit is written into the worn loadout in ClientData first,
 * then the model and the sheet are drawn from it, and then the whole loadout is sent. The reply
 * ends in one of three ways: a retry box, a refusal that reloads the loadouts from the server, or
 * success, which also leaves the scene if isQuit is set. Callbacks that can outlive the scene hold
 * a handle to it and do nothing once it is gone.
 */
#include "game/screens/status/EditMode.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>
#include <vector>

#include "game/arena/ArenaMain.h"
#include "game/data/assets/FileManager.h"
#include "game/data/tables/SkillData.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/avatar/AvatarController.h"
#include "game/lobby/LobbyMain.h"
#include "game/lobby/LobbyMode.h"
#include "game/screens/equipment/BattleSkillOverview.h"
#include "game/screens/equipment/CardOverview.h"
#include "game/screens/equipment/UIItem.h"
#include "game/screens/equipment/UIStatus.h"
#include "game/server/ServerAPI.h"
#include "game/server/ServerResponseObject.h"
#include "game/services/Caption.h"
#include "game/services/MiscUtilities.h"
#include "game/services/VoiceProfile.h"
#include "game/services/ui/LoadingPanel.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "platform/core/JsonRecord.h"
#include "platform/core/Log.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/TextInput.h"

namespace {

// Kept through the engine's Single<>, not in a static, so that several clients in one process each
// have their own scene instance.
struct EditModeState {
    platform::Handle<EditMode> ins;
};

constexpr int kSkillSlots = 4;
constexpr int kNoSkill = -1;
// Control names and armour types share these numbers, which is what lets a control's name pick an
// armour piece.
constexpr int kBodyParts[] = {AvatarController::HAT,   AvatarController::CLOTH, AvatarController::LEGGINGS,
                              AvatarController::HANDS, AvatarController::BOOTS, AvatarController::BACK,
                              AvatarController::EXTRA};
// The uid a backpack item carries when the choice is to take the worn piece off. It is compared as
// text and is not to be stored in a loadout.
constexpr const char* kTakeOff = "-1";

// Digits only, within an int: the slot a control's name carries.
std::optional<int> SlotOf(const platform::SceneObject* control) {
    if (!control) return std::nullopt;
    const std::string& name = control->Name();
    int value = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), value);
    // from_chars would accept a minus sign and stop quietly at the first other character, so both
    // are tested: "3" gives 3, while "", "-1", "3a" and "99999999999" give nothing.
    if (name.empty() || name.front() == '-' || ec != std::errc() || end != name.data() + name.size())
        return std::nullopt;
    return value;
}

std::optional<int> BodyPartOf(const platform::SceneObject* control) {
    // A number that parses but is no listed body part is refused as well, so callers can use the
    // result as an armour type without a further test.
    std::optional<int> part = SlotOf(control);
    if (part && std::find(std::begin(kBodyParts), std::end(kBodyParts), *part) == std::end(kBodyParts))
        return std::nullopt;
    return part;
}

void WarnSlot(const char* what, const platform::SceneObject* control) {
    platform::Log::Warning(std::string("EditMode: no ") + what + " named \"" +
                           (control ? control->Name() : "") + "\"");
}

template <typename Record>
const Record* ByUUID(const std::optional<std::vector<Record>>& list, const std::string& uuid) {
    // An empty uuid means nothing is worn there, so it must not match a record whose own uuid is
    // empty. The result points into the list and lasts only as long as the list is unchanged.
    if (!list || uuid.empty()) return nullptr;
    auto it = std::find_if(list->begin(), list->end(), [&](const Record& r) { return r.uuid == uuid; });
    return it == list->end() ? nullptr : &*it;
}

// The uuid of the first worn armour piece of that body part, by the records that say the parts.
const std::string* WornArmorOfPart(const ClientData::SuitSet& suit,
                                   const std::optional<std::vector<ClientData::Armor>>& owned, int part) {
    // The loadout stores bare uuids, so the part comes from the owned records. A worn uuid without
    // a record is passed over, and null means nothing is worn on that part.
    if (!suit.armor) return nullptr;
    for (const std::string& uuid : *suit.armor)
        if (const ClientData::Armor* record = ByUUID(owned, uuid); record && record->GetType() == part)
            return &uuid;
    return nullptr;
}

// An empty text counts as blank. The ideographic space, usual in Chinese and Japanese input, is
// three bytes in UTF-8 and has to be removed whole; stripping single bytes would cut characters
// apart.
bool IsBlank(std::string_view text) {
    constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";
    while (!text.empty()) {
        if (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r' ||
            text.front() == '\v' || text.front() == '\f') {
            text.remove_prefix(1);
        } else if (text.starts_with(kIdeographicSpace)) {
            text.remove_prefix(kIdeographicSpace.size());
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

EditMode* EditMode::GetInstance() {
    // Null when no engine is current or the scene has not started, so callers have to test the
    // result.
    platform::Engine* engine = platform::Engine::Current();
    return engine ? engine->Single<EditModeState>().ins.Get() : nullptr;
}

void EditMode::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("OpenWeaponSelector", &EditMode::OpenWeaponSelector);
    ops.Add("OpenArmorSelector", &EditMode::OpenArmorSelector);
    ops.Add("OpenCardSelector", &EditMode::OpenCardSelector);
    ops.Add("OpenBattleSkillPanel_Q", &EditMode::OpenBattleSkillPanel_Q);
    ops.Add("OpenBattleSkillPanel_W", &EditMode::OpenBattleSkillPanel_W);
    ops.Add("OpenBattleSkillPanel_E", &EditMode::OpenBattleSkillPanel_E);
    ops.Add("OpenBattleSkillPanel_R", &EditMode::OpenBattleSkillPanel_R);
    ops.Add("OpenInformation", &EditMode::OpenInformation);
    ops.Add("OpenCardInformation", &EditMode::OpenCardInformation);
    ops.Add("OpenCardOverview", &EditMode::OpenCardOverview);
    ops.Add("OpenSuitSet", &EditMode::OpenSuitSet);
    ops.Add("ChangeSuitSetName", &EditMode::ChangeSuitSetName);
    ops.Add("ExitEditMode", &EditMode::ExitEditMode);
    ops.Add("GetUserDataAgain", &EditMode::GetUserDataAgain);
    ops.Add("BackPackClose", &EditMode::BackPackClose);
}

// ---- Life

void EditMode::WhenWoken() {
    // The scene's own camera is switched off and on again, so that it is the last one enabled.
    for (platform::Camera* camera : platform::Camera::AllCameras())
        if (camera->Object().CompareTag(platform::Camera::kMainCameraTag) &&
            camera->Object().GetScene() == Object().GetScene()) {
            // Only a camera with the main tag in this object's own scene is taken, because the
            // lobby or arena scene may be loaded beside this one with its own. The break ends the
            // walk at once, before it could go on through a list that the switching may have
            // changed.
            camera->Object().SetActive(false);
            camera->Object().SetActive(true);
            break;
        }
}

void EditMode::Start() {
    // Registered first, so that code reached from the steps below already finds this instance.
    platform::Engine::Require().Single<EditModeState>().ins = HandleOf<EditMode>();
    CreateAvatar();
    Refresh();
    // The arena goes before the lobby. The host scene owns the backpack panel and this scene
    // borrows a handle to it; with neither host the handle stays as it was, and OpenBackpack does
    // nothing if it is empty.
    if (ArenaMain* arena = ArenaMain::Instance()) {
        arena->CreateBackpackPanel();
        backpackPanel = arena->backpackPanel;
    } else if (LobbyMode* lobby = LobbyMode::instance()) {
        // The router raised it when it asked for the scene.
        if (LoadingPanel* busy = lobby->loadingPanel.Get()) busy->Close();
        lobby->CreateBackpackPanel();
        backpackPanel = lobby->backpackPanel;
    }
}

// ---- Reading the loadouts

ClientData::SuitSet* EditMode::WornSuitSet() {
    // The result points into ClientData itself, so a change through it is in the local cache at
    // once, before the server has agreed. Fetch it again after a reload instead of keeping it, as
    // the list may have been replaced.
    ClientData& data = ClientData::instance();
    // The index comes from data that can be out of step with the list, so it is checked on each
    // call: with 3 loadouts, 0 to 2 pass, and -1 or 3 gives null.
    if (!data.suitSet || data.wearingSuitSet < 0 ||
        data.wearingSuitSet >= static_cast<int>(data.suitSet->size())) {
        platform::Log::Warning("EditMode: no worn loadout at " + std::to_string(data.wearingSuitSet));
        return nullptr;
    }
    return &(*data.suitSet)[static_cast<size_t>(data.wearingSuitSet)];
}

const ClientData::SuitSet* EditMode::OtherWornSuitSet() const {
    // The same range check on the other player's reply, but const, since that data is for viewing.
    const auto& other = MiscUtilities::EQUserDataResponse();
    if (!other || !other->suitSet || other->wearingSuitSet < 0 ||
        other->wearingSuitSet >= static_cast<int>(other->suitSet->size()))
        return nullptr;
    return &(*other->suitSet)[static_cast<size_t>(other->wearingSuitSet)];
}

// ---- The model and the sheet

void EditMode::CreateAvatar() {
    // Builds the new model from the avatar JSON of whoever is shown and puts it in the place of
    // the current one. The current model serves as the placeholder for parent and pose, so without
    // one nothing is built.
    const int mode = MiscUtilities::EQType();
    std::string json;
    if (OwnMode(mode)) {
        json = ClientData::instance().GetAvatarJson();
    } else if (mode == MiscUtilities::kEQOtherPlayer && MiscUtilities::EQUserDataResponse()) {
        json = MiscUtilities::EQUserDataResponse()->GetAvatarJson();
    } else {
        return;
    }
    AvatarController* current = AC.Get();
    if (!current) {
        platform::Log::Warning("EditMode: no model to take the place of");
        return;
    }
    platform::Transform& from = current->GetTransform();
    platform::SceneObject* parent = from.Parent() ? &from.Parent()->Object() : nullptr;
    platform::SceneObject* made =
        AvatarController::CreateAvatar(json, parent, AvatarController::kDisplayMode);
    auto* model = made ? made->GetComponent<AvatarController>() : nullptr;
    // If no usable model came out, the half-made object is removed and the old model stays on
    // show.
    if (!model) {
        if (made) platform::Scenes().Destroy(made);
        return;
    }
    platform::Transform& to = made->GetTransform();
    // Local values are copied, which is right because the new model was made under the same
    // parent. The old model is destroyed only afterwards, as from refers to its transform.
    to.SetLocalPosition(from.LocalPosition());
    to.SetLocalScale(from.LocalScale());
    to.SetLocalRotation(from.LocalRotation());
    platform::Scenes().Destroy(&current->Object());
    AC = model->HandleOf<AvatarController>();
}

void EditMode::Refresh() {
    UIStatus* sheet = Status.Get();
    if (!sheet) return;
    const int mode = MiscUtilities::EQType();
    if (OwnMode(mode)) {
        const ClientData& data = ClientData::instance();
        // Without a valid worn loadout the sheet keeps its former loadout name, but its values are
        // still set from the avatar JSON.
        if (const ClientData::SuitSet* worn = WornSuitSet())
            sheet->UpdateSuitSet(data.wearingSuitSet, worn->name);
        sheet->Setup(data.GetAvatarJson());
    } else if (mode == MiscUtilities::kEQOtherPlayer && MiscUtilities::EQUserDataResponse()) {
        const APIData::UserDataResponse& other = *MiscUtilities::EQUserDataResponse();
        if (const ClientData::SuitSet* worn = OtherWornSuitSet())
            sheet->UpdateSuitSet(other.wearingSuitSet, worn->name);
        sheet->Setup(other.GetAvatarJson());
    }
}

// ---- The backpack

const ClientData::SuitSet* EditMode::EditableWornSuitSet() {
    // The gate for the armour and card selectors: only kEQOwnFromRoom may edit, and a weapon has
    // to be chosen first. Null tells the caller to stop; the player has already been shown the
    // notice if the weapon was the reason.
    if (MiscUtilities::EQType() != MiscUtilities::kEQOwnFromRoom) return nullptr;
    const ClientData::SuitSet* worn = WornSuitSet();
    if (worn && worn->weapon.empty()) {
        ShowNotice("EquipmentSelectWeaponFirst");
        return nullptr;
    }
    return worn;
}

// The common end of a weapon, armour or card choice, called once the loadout has been changed.
// Cards pass false and keep the model as it is.
void EditMode::Changed(bool rebuildModel) {
    CloseBackpack();
    if (rebuildModel) CreateAvatar();
    Refresh();
    // An edit means the player is staying, so a reply to this send must not close the scene even
    // if an earlier exit attempt left isQuit set.
    isQuit = false;
    ChangeSuitSetToServer(nullptr);
}

void EditMode::OpenBackpack() {
    if (BackpackPanel* backpack = backpackPanel.Get())
        backpack->Open(
            backpackTabs, 0, [](BackpackPanel*) {}, BackpackPanel::kKeepDepth, "");
}

void EditMode::CloseBackpack() {
    if (BackpackPanel* backpack = backpackPanel.Get()) backpack->Close();
}

template <typename F>
static UISelector::ButtonClickCallback Forward(platform::Handle<EditMode> self, F method) {
    // The backpack belongs to the host scene and can outlive this one, so a late click has to find
    // a dead handle, not a dead pointer.
    return [self, method](UIItem* item) {
        if (EditMode* mode = self.Get(); mode && item) (mode->*method)(item);
    };
}

// ---- The weapon

void EditMode::OpenWeaponSelector() {
    // Unlike armour and cards, this does not ask for a worn weapon, since it is the way to give
    // one to a loadout that has none.
    if (MiscUtilities::EQType() != MiscUtilities::kEQOwnFromRoom) return;
    backpackTabs = {{ClientDataType::Weapon,
                     {UISelector::PageType::EquipWeapon,
                      Forward(HandleOf<EditMode>(), &EditMode::SelectWeaponCallback), 0}}};
    OpenBackpack();
}

void EditMode::SelectWeaponCallback(UIItem* item) {
    ClientData::SuitSet* worn = WornSuitSet();
    if (!worn) return;
    ClientData& data = ClientData::instance();
    const ClientData::Weapon* chosen = ByUUID(data.weapon, item->GetUID());
    if (!chosen) {
        platform::Log::Warning("EditMode: no owned weapon " + item->GetUID());
        return;
    }
    // Read before worn->weapon is overwritten below, because the old and new kinds have to be
    // compared. A missing old weapon counts as a change of kind.
    const ClientData::Weapon* previous = ByUUID(data.weapon, worn->weapon);
    const int kind = chosen->GetType();
    if (!previous || previous->GetType() != kind) {
        // The last learned skill of the new kind takes all four slots.
        std::optional<int> reset;
        // Each match overwrites the one before: if skills 11 and 12 of the new kind are learned in
        // that order, the slots become {12, 12, 12, 12}. If none is learned, reset stays empty and
        // the old skills remain.
        if (data.skill)
            for (const ClientData::Skill& learned : *data.skill)
                if (const auto* row = SkillData::GetInstance().GetSkillInfo(learned.skillID);
                    row && row->occupation == kind)
                    reset = row->id;
        if (reset) worn->skill = std::vector<int>(kSkillSlots, *reset);
    }
    worn->weapon = item->GetUID();
    Changed(true);
}

// ---- Armour

void EditMode::OpenArmorSelector(platform::SceneObject* indexGO) {
    const ClientData::SuitSet* worn = EditableWornSuitSet();
    if (!worn) return;
    std::optional<int> part = BodyPartOf(indexGO);
    if (!part) {
        WarnSlot("body part", indexGO);
        return;
    }
    // Remembered for SelectArmorCallback, which gets the chosen item but not the body part it was
    // opened for.
    selectorParam = *part;
    backpackTabs = {{ClientDataType::Armor,
                     {UISelector::PageType::EquipArmor,
                      Forward(HandleOf<EditMode>(), &EditMode::SelectArmorCallback), selectorParam}}};
    OpenBackpack();
}

void EditMode::SelectArmorCallback(UIItem* item) {
    ClientData::SuitSet* worn = WornSuitSet();
    if (!worn) return;
    ClientData& data = ClientData::instance();
    const std::string uid = item->GetUID();
    // A loadout may come without an armour list; it is created here so that the first piece has
    // somewhere to go.
    if (!worn->armor) worn->armor.emplace();
    std::vector<std::string>& armor = *worn->armor;
    // At most one piece per body part is kept by finding the worn piece of the same type. A chosen
    // piece takes its place, kTakeOff erases it, and with nothing worn there a piece is appended
    // while kTakeOff changes nothing.
    auto same = std::find_if(armor.begin(), armor.end(), [&](const std::string& uuid) {
        const ClientData::Armor* record = ByUUID(data.armor, uuid);
        return record && record->GetType() == selectorParam;
    });
    if (same != armor.end()) {
        if (uid == kTakeOff)
            armor.erase(same);
        else
            *same = uid;
    } else if (uid != kTakeOff) {
        armor.push_back(uid);
    }

    if (selectorParam == AvatarController::CLOTH || selectorParam == AvatarController::LEGGINGS) {
        ActionActor* actor = AC ? AC->Object().GetComponent<ActionActor>() : nullptr;
        if (actor && !actor->Voice) {
            if (data.avatardata)
                if (FileManager::TemplatePtr voice = FileManager::LoadVoice(data.avatardata->GetCVFileName()))
                    if (platform::SceneObject* copy =
                            platform::Scenes().CloneObject(*voice, &actor->Object()))
                        if (auto* profile = copy->GetComponent<VoiceProfile>())
                            actor->Voice = profile->HandleOf<VoiceProfile>();
            if (VoiceProfile* voice = actor->Voice.Get()) voice->PlayAvatar();
        }
    }
    Changed(true);
}

// ---- Cards

void EditMode::OpenCardSelector(platform::SceneObject* indexGO) {
    const ClientData::SuitSet* worn = EditableWornSuitSet();
    if (!worn) return;
    std::optional<int> slot = SlotOf(indexGO);
    // Card controls are numbered from 1, so "0" is refused along with names that are not numbers.
    if (!slot || *slot < 1) {
        WarnSlot("card slot", indexGO);
        return;
    }
    const int worn_cards = worn->card ? static_cast<int>(worn->card->size()) : 0;
    // A slot past the filled ones addresses the first free one.
    selectorParam = std::min(*slot - 1, worn_cards);
    backpackTabs = {
        {ClientDataType::Card,
         {UISelector::PageType::EquipCard, Forward(HandleOf<EditMode>(), &EditMode::SelectCardCallback), 0}}};
    OpenBackpack();
}

void EditMode::SelectCardCallback(UIItem* item) {
    ClientData::SuitSet* worn = WornSuitSet();
    if (!worn) return;
    const std::string uid = item->GetUID();
    if (!worn->card) worn->card.emplace();
    std::vector<std::string>& cards = *worn->card;
    // The same card may not be worn twice, not even when it is chosen again for the slot it
    // already fills. The backpack stays open, so another can be picked. kTakeOff passes this test
    // because it is not stored in the list.
    if (std::find(cards.begin(), cards.end(), uid) != cards.end()) {
        ShowNotice("EquipmentSameCard");
        return;
    }
    // Inside the list the slot is replaced or erased, and an erase moves the later cards down by
    // one: {a, b, c} without slot 1 becomes {a, c}. At the end of the list the card is appended.
    if (selectorParam >= 0 && selectorParam < static_cast<int>(cards.size())) {
        if (uid == kTakeOff)
            cards.erase(cards.begin() + selectorParam);
        else
            cards[static_cast<size_t>(selectorParam)] = uid;
    } else if (uid != kTakeOff) {
        cards.push_back(uid);
    }
    Changed(false);
}

// ---- Battle skills

void EditMode::OpenBattleSkillPanel(int index) {
    if (MiscUtilities::EQType() != MiscUtilities::kEQOwnFromRoom) return;
    if (index < 0 || index >= kSkillSlots) {
        platform::Log::Warning("EditMode: no skill slot " + std::to_string(index));
        return;
    }
    const ClientData::SuitSet* worn = WornSuitSet();
    if (!worn || worn->weapon.empty()) return;
    // Made on first use and kept for later openings. A template without a BattleSkillOverview is
    // destroyed again, so no stray object is left under the parent.
    if (!ChangeSkillPanel) {
        platform::SceneObject* parent = ChangeSkillObject.Get();
        FileManager::TemplatePtr made = parent ? FileManager::LoadUI("BattleSkillOverview") : nullptr;
        if (!made) return;
        platform::SceneObject* copy = platform::Scenes().CloneObjectAsChild(*parent, *made);
        if (auto* list = copy->GetComponent<BattleSkillOverview>())
            ChangeSkillPanel = list->HandleOf<BattleSkillOverview>();
        else
            platform::Scenes().Destroy(copy);
    }
    BattleSkillOverview* list = ChangeSkillPanel.Get();
    // The list is opened for the kind of the worn weapon, so the weapon's uuid must have an owned
    // record; without one the panel stays shut.
    const ClientData::Weapon* weapon = ByUUID(ClientData::instance().weapon, worn->weapon);
    if (!list || !weapon) return;
    platform::Handle<EditMode> self = HandleOf<EditMode>();
    list->Open(index, weapon->GetType(), [self](int slot, int id) {
        if (EditMode* mode = self.Get()) mode->ChangeBattleSkill(slot, id);
    });
}

void EditMode::ChangeBattleSkill(int index, int id) {
    if (index < 0 || index >= kSkillSlots) {
        platform::Log::Warning("EditMode: no skill slot " + std::to_string(index));
        return;
    }
    ClientData::SuitSet* worn = WornSuitSet();
    if (!worn) return;
    if (!worn->skill) worn->skill.emplace();
    // Short lists are filled up so that the slot exists: {5} with skill 9 put into slot 2 becomes
    // {5, -1, 9, -1}.
    if (worn->skill->size() < kSkillSlots) worn->skill->resize(kSkillSlots, kNoSkill);
    (*worn->skill)[static_cast<size_t>(index)] = id;
    // Skills do not show on the model, so only the sheet is drawn again; the rest matches the end
    // of Changed, without closing a backpack.
    Refresh();
    isQuit = false;
    ChangeSuitSetToServer(nullptr);
}

// ---- Loadouts

void EditMode::OpenSuitSet(platform::SceneObject* GO) {
    ClientData& data = ClientData::instance();
    std::optional<int> index = SlotOf(GO);
    if (!index || !data.suitSet || *index >= static_cast<int>(data.suitSet->size())) {
        WarnSlot("loadout", GO);
        return;
    }
    // Switching loadouts changes only the local index and sends nothing by itself. The server
    // hears of it with the next send, which carries the index, for example the one made by
    // ExitEditMode.
    data.wearingSuitSet = *index;
    CreateAvatar();
    Refresh();
    if (UIStatus* sheet = Status.Get()) sheet->CloseSuitSet();
}

void EditMode::ChangeSuitSetName() {
    UIStatus* sheet = Status.Get();
    platform::TextInput* input = sheet ? sheet->SuitSetNameEditorInput.Get() : nullptr;
    if (!input) return;
    const std::string typed = input->Value();
    // A blank name is ignored before the editor is closed, so the player can go on typing.
    if (IsBlank(typed)) return;
    ClientData::SuitSet* worn = WornSuitSet();
    if (!worn) return;
    worn->name = typed;
    sheet->UpdateSuitSet(ClientData::instance().wearingSuitSet, typed);
    sheet->CloseSuitSetNameEditor();
    isQuit = false;
    ChangeSuitSetToServer(nullptr);
}

// ---- Sending

void EditMode::ChangeSuitSetToServer(platform::SceneObject* go, bool r_isQuit) {
    // isQuit is set before the send because the reply handler reads the member when the reply
    // arrives; it is not stored with the request.
    isQuit = r_isQuit;
    ChangeSuitSetToServer(go);
}

void EditMode::ChangeSuitSetToServer(platform::SceneObject*) {
    // The object argument is unused; it is there so that the call fits a control's signature. The
    // loadout is looked up at send time, so a resend takes along whatever has changed since the
    // failed one.
    const ClientData::SuitSet* worn = WornSuitSet();
    if (!worn) return;
    if (MsgBoxPanel* box = msgBoxPanel.Get()) box->Show("", Caption::Get("EquipmentChangingSuitSet"));
    // Raised before the call, so that a reply handled during the call already finds itself
    // counted.
    ++sendsInFlight_;
    platform::Handle<EditMode> self = HandleOf<EditMode>();
    ServerAPI::ChangeSuitSet(ClientData::instance().wearingSuitSet, *worn,
                             [self](std::shared_ptr<ServerResponseObject> response) {
                                 if (EditMode* mode = self.Get())
                                     mode->ChangeSuitSetCallback(std::move(response));
                             });
}

void EditMode::Resend() {
    // isQuit is left alone, so a retried exit still leaves the scene once the server accepts it.
    ChangeSuitSetToServer(nullptr);
    RunTask(ShowProgressNextFrame("EquipmentChangingSuitSet"));
}

platform::Task EditMode::ShowProgressNextFrame(const char* captionKey) {
    // Resend and the refusal reload start from a click in the message box itself. One frame later
    // the text is shown only if work is still pending and the box is not up, so a quick reply gets
    // no stale progress text and a new notice is not overwritten.
    co_await platform::NextFrame{};
    MsgBoxPanel* box = msgBoxPanel.Get();
    if (box && (sendsInFlight_ > 0 || reloading_) && !box->Object().ActiveSelf())
        box->Show("", Caption::Get(captionKey));
}

void EditMode::ChangeSuitSetCallback(std::shared_ptr<ServerResponseObject> response) {
    // Lowered for every reply, good or bad, and held at zero. ShowProgressNextFrame relies on it
    // to know whether anything is still under way.
    sendsInFlight_ = std::max(sendsInFlight_ - 1, 0);
    MsgBoxPanel* box = msgBoxPanel.Get();
    platform::Handle<EditMode> self = HandleOf<EditMode>();
    // For replies that say nothing about the server's decision. The local edit is kept, and the
    // box's button sends the loadout again.
    auto retry = [box, self](const char* captionKey) {
        if (box)
            box->Show("", Caption::Get(captionKey), nullptr, nullptr, [self](platform::SceneObject&) {
                if (EditMode* mode = self.Get()) mode->Resend();
            });
    };
    // A null response is treated as a failed call. This test has to come first, since Result is
    // read right after it.
    if (!response || response->IsFailed || response->IsDisconnect) {
        retry("responseFailedAndRetry");
        return;
    }
    if (response->Result.empty()) {
        retry("responseResultEmpty");
        return;
    }
    // A refusal leaves the server with the loadout it had: the scene stays and the cache is reloaded.
    auto read = platform::FromJsonTextOrNull<APIData::Response>(response->Result);
    // A reply that arrived but cannot be read is handled as a refusal, not as a retry: the server
    // may have acted on the request, so its state is fetched again.
    if (!read || !*read) {
        platform::Log::Warning("EditMode: unreadable ChangeSuitSet reply: " + response->Result);
        ShowRefusal(Caption::Get("responseResultEmpty"));
        return;
    }
    // A negative errorCode is a refusal, and result then holds the text to show. Zero and above
    // count as accepted.
    if ((**read).errorCode < 0) {
        ShowRefusal((**read).result);
        return;
    }
    if (box) box->Close();
    // After an ordinary edit isQuit is false and the scene stays; only a reply that finds it true
    // goes on to Leave.
    if (!isQuit) return;
    Leave();
}

void EditMode::Leave() {
    platform::Scenes().UnloadSceneAsync(MiscUtilities::kEquipmentScene);
    // The host scenes draw the player too, so each one present is told to take up the changed
    // loadout.
    if (ArenaMain* arena = ArenaMain::Instance()) arena->UpdateRelayParam();
    if (LobbyMain* lobby = LobbyMain::Instance()) lobby->UpdateMyPlayer();
    if (LobbyMode* router = LobbyMode::instance()) router->CreateAvatar();
}

void EditMode::ShowRefusal(const std::string& text) {
    MsgBoxPanel* box = msgBoxPanel.Get();
    if (!box) return;
    platform::Handle<EditMode> self = HandleOf<EditMode>();
    // The text is captured by value because the reload may fail much later and then needs the same
    // notice again.
    box->Show("", text, nullptr, nullptr, [self, text](platform::SceneObject&) {
        if (EditMode* mode = self.Get()) mode->ReloadAfterRefusal(text);
    });
}

void EditMode::ReloadAfterRefusal(std::string text) {
    // A second click while a reload runs is dropped. Both reply handlers clear the flag; otherwise
    // no later refusal could reload.
    if (reloading_) return;
    reloading_ = true;
    platform::Handle<EditMode> self = HandleOf<EditMode>();
    ServerAPI::GetUserData(
        std::vector<std::string>{"SuitSet"}, true,
        [self] {
            EditMode* mode = self.Get();
            if (!mode) return;
            mode->reloading_ = false;
            // The box is closed before the redraw, and the model and sheet then show the server's
            // loadout in place of the refused edit.
            if (MsgBoxPanel* box = mode->msgBoxPanel.Get()) box->Close();
            mode->GetUserDataCallback();
        },
        [self, text] {
            EditMode* mode = self.Get();
            if (!mode) return;
            mode->reloading_ = false;
            // A failed reload brings the refusal back with its button, so the player can try again
            // until the cache matches the server.
            mode->ShowRefusal(text);
        });
    RunTask(ShowProgressNextFrame("Loading"));
}

void EditMode::ExitEditMode() {
    const int mode = MiscUtilities::EQType();
    // Another player's equipment is only viewed, so there is nothing to send and the scene is
    // unloaded directly.
    if (!OwnMode(mode)) {
        platform::Scenes().UnloadSceneAsync(MiscUtilities::kEquipmentScene);
        return;
    }
    const ClientData::SuitSet* worn = WornSuitSet();
    if (!worn) return;
    if (worn->weapon.empty()) {
        ShowNotice("EquipmentSelectWeaponFirst");
        return;
    }
    // The scene is not closed here. The loadout is sent, and ChangeSuitSetCallback leaves when the
    // server accepts it, so a refusal or lost connection is still shown in this scene.
    isQuit = true;
    ChangeSuitSetToServer(nullptr);
}

void EditMode::GetUserDataAgain(platform::SceneObject*) {
    if (MsgBoxPanel* box = msgBoxPanel.Get()) box->Show("", Caption::Get("Loading"));
    platform::Handle<EditMode> self = HandleOf<EditMode>();
    ServerAPI::GetUserData(std::vector<std::string>{"SuitSet"}, true, [self] {
        if (EditMode* mode = self.Get()) mode->GetUserDataCallback();
    });
}

void EditMode::GetUserDataCallback() {
    // Both are drawn from the reloaded cache, so they have to run after the data has arrived.
    CreateAvatar();
    Refresh();
}

void EditMode::ShowNotice(const char* captionKey) {
    if (MsgBoxPanel* box = msgBoxPanel.Get())
        box->Show("", Caption::Get(captionKey), nullptr, nullptr, nullptr);
}

// ---- Detail windows

void EditMode::OpenInformation(platform::SceneObject* GO) {
    if (!GO) return;
    const int mode = MiscUtilities::EQType();
    ArenaMain* arena = ArenaMain::Instance();
    LobbyMode* lobby = LobbyMode::instance();
    platform::Handle<EditMode> self = HandleOf<EditMode>();
    // The generic parameter lets one lambda serve as the close callback of both the weapon and the
    // armour window. The sheet is drawn again because the item may have changed in there.
    auto refresh = [self](auto*) {
        if (EditMode* m = self.Get()) m->Refresh();
    };
    // The control's name picks the item: "Weapon" or the number of a body part. Other names are
    // logged and open nothing.
    const bool weapon = GO->Name() == "Weapon";
    int part = 0;
    if (!weapon) {
        const std::optional<int> named = BodyPartOf(GO);
        if (!named) {
            WarnSlot("body part", GO);
            return;
        }
        part = *named;
    }
    // The player's own items are opened by uuid and looked up in ClientData by the host. In the
    // lobby the window also gets the refresh callback.
    if (OwnMode(mode)) {
        const ClientData::SuitSet* worn = WornSuitSet();
        if (!worn) return;
        const ClientData& data = ClientData::instance();
        if (weapon) {
            if (worn->weapon.empty()) return;
            if (arena)
                arena->OpenWeaponInformation(worn->weapon);
            else if (lobby)
                lobby->OpenWeaponInformation(worn->weapon, true, refresh);
            return;
        }
        const std::string* uuid = WornArmorOfPart(*worn, data.armor, part);
        if (!uuid) return;
        if (arena)
            arena->OpenArmorInformation(*uuid);
        else if (lobby)
            lobby->OpenArmorInformation(*uuid, true, refresh);
        return;
    }
    if (mode != MiscUtilities::kEQOtherPlayer || !MiscUtilities::EQUserDataResponse()) return;
    const APIData::UserDataResponse& other = *MiscUtilities::EQUserDataResponse();
    const ClientData::SuitSet* worn = OtherWornSuitSet();
    if (!worn) return;
    if (weapon) {
        // The other player's items are not in this client's data, so the record itself is passed,
        // not its uuid. The lobby gets false and no callback here, where an own item gets true and
        // refresh.
        const ClientData::Weapon* record = ByUUID(other.weapon, worn->weapon);
        if (!record) return;
        if (arena)
            arena->OpenWeaponInformation(*record);
        else if (lobby)
            lobby->OpenWeaponInformation(*record, false, nullptr);
        return;
    }
    const std::string* uuid = WornArmorOfPart(*worn, other.armor, part);
    const ClientData::Armor* record = uuid ? ByUUID(other.armor, *uuid) : nullptr;
    if (!record) return;
    if (arena)
        arena->OpenArmorInformation(*record);
    else if (lobby)
        lobby->OpenArmorInformation(*record, false, nullptr);
}

void EditMode::OpenCardInformation(platform::SceneObject* GO) {
    std::optional<int> slot = SlotOf(GO);
    if (!slot || *slot < 1) {
        WarnSlot("card slot", GO);
        return;
    }
    // Control "1" is index 0. The test above for at least 1 matters, because the subtraction would
    // otherwise wrap to a huge size_t.
    const size_t index = static_cast<size_t>(*slot - 1);
    const int mode = MiscUtilities::EQType();
    ArenaMain* arena = ArenaMain::Instance();
    LobbyMode* lobby = LobbyMode::instance();
    if (OwnMode(mode)) {
        const ClientData::SuitSet* worn = WornSuitSet();
        // An empty card slot has an index past the end of the list and simply opens nothing.
        if (!worn || !worn->card || index >= worn->card->size()) return;
        const std::string& uuid = (*worn->card)[index];
        platform::Handle<EditMode> self = HandleOf<EditMode>();
        if (arena)
            arena->OpenCardInformation(uuid);
        else if (lobby)
            lobby->OpenCardInformation(uuid, true, [self](CardInformation*) {
                if (EditMode* m = self.Get()) m->Refresh();
            });
        return;
    }
    if (mode != MiscUtilities::kEQOtherPlayer || !MiscUtilities::EQUserDataResponse()) return;
    const ClientData::SuitSet* worn = OtherWornSuitSet();
    if (!worn || !worn->card || index >= worn->card->size()) return;
    const ClientData::Card* record = ByUUID(MiscUtilities::EQUserDataResponse()->card, (*worn->card)[index]);
    if (!record) return;
    if (arena)
        arena->OpenCardInformation(*record);
    else if (lobby)
        lobby->OpenCardInformation(*record, false, nullptr);
}

void EditMode::OpenCardOverview() {
    // A page that already exists is reused, so repeated openings do not pile up copies.
    CardOverview* page = platform::Scenes().FindAnyOfType<CardOverview>(true);
    if (!page) {
        BackpackPanel* backpack = backpackPanel.Get();
        // The new page becomes a sibling of the backpack in the host's UI. Without a backpack
        // there is no known place for it, so no page is made.
        platform::Transform* parent = backpack ? backpack->GetTransform().Parent() : nullptr;
        FileManager::TemplatePtr made = parent ? FileManager::LoadUI("CardOverview") : nullptr;
        if (!made) return;
        platform::SceneObject* copy = platform::Scenes().CloneObjectAsChild(parent->Object(), *made);
        page = copy->GetComponent<CardOverview>();
        if (!page) {
            platform::Scenes().Destroy(copy);
            return;
        }
    }
    page->Open();
}
