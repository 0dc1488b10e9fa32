/*
 * Runs the screen that turns materials into an item, weapon, armour or card. Materials come from a
 * recipe chosen in the formula list, which OpenMain lays out in the slots, or from backpack picks,
 * after which FindPredictPrescriptionDataInfo looks for a recipe with the same amounts. The
 * amounts live in state held by the engine, so Open clears them. UpdateResult draws the result,
 * AskTransformStuffs confirms and sends the request, and the reply goes through MakeStuffsCallback
 * and a user data refresh to AfterCraft, which shows what was made.
 */
#include "game/screens/equipment/TransformStuffs.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>

#include "game/data/assets/FileManager.h"
#include "game/data/tables/ArmorData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/data/tables/ItemData.h"
#include "game/data/tables/SerialDataInfo.h"
#include "game/data/tables/WeaponData.h"
#include "game/lobby/LobbyMode.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/screens/shop/ShopTemplates.h"
#include "game/server/ReplyLog.h"
#include "game/server/ServerAPI.h"
#include "game/server/ServerResponseObject.h"
#include "game/server/api/EquipmentRecords.h"
#include "game/services/Caption.h"
#include "game/services/SystemSFX.h"
#include "game/services/ui/LoadingPanel.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/UIUtility.h"
#include "platform/engine/Engine.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/engine/Camera.h"
#include "platform/ui/WidgetCamera.h"

namespace {

using Recipe = TransformStuffs::Recipe;
using Kind = ClientDataType;

// Used as the need when a recipe lists an ingredient without an amount. A count would have to
// reach 2147483647 to meet it, so such a recipe is neither matched nor craftable by accident.
constexpr int kMissingAmount = std::numeric_limits<int32_t>::max();
constexpr platform::Color kGrey{0.5f, 0.5f, 0.5f, 1};

// Selection kept by the engine and not by a window, so it lasts until it is cleared. materialCount
// is keyed by a slot's UserContent: the id as text for an item, with the chosen amount, or the
// uuid for a piece of equipment, counted as 1 while picked.
struct TransformStuffsState {
    std::map<std::string, int> materialCount;
    std::string selectMaterialUserContent;
};

TransformStuffsState& State() {
    return platform::Engine::Require().Single<TransformStuffsState>();
}

LobbyMode* Lobby() {
    return LobbyMode::instance();
}

LoadingPanel* Busy() {
    LobbyMode* lobby = Lobby();
    return lobby ? lobby->loadingPanel.Get() : nullptr;
}

int NeedOf(const Recipe& recipe, size_t i) {
    return i < recipe.formulaItemAmount.size() ? recipe.formulaItemAmount[i] : kMissingAmount;
}

void SetShown(platform::SceneObject* part, bool on) {
    if (part) part->SetActive(on);
}

template <typename T>
void Hide(const platform::Handle<T>& part) {
    if (T* p = part.Get()) p->Object().SetActive(false);
}

void Shade(const platform::Handle<platform::AtlasImage>& image, platform::Color color) {
    if (platform::AtlasImage* sprite = image.Get()) sprite->SetColor(color);
}

// Makes a copy of the template under the parent and answers its component of type T.
template <typename T>
T* Made(platform::Handle<T>& kept, platform::SceneObject& parent, const char* templateName) {
    // A copy made earlier is used again, so repeated redraws do not pile up clones. The handle is
    // filled only when the component is found.
    if (T* existing = kept.Get()) return existing;
    FileManager::TemplatePtr made = FileManager::LoadUI(templateName);
    if (!made) return nullptr;
    platform::SceneObject* copy = platform::Scenes().CloneObjectAsChild(parent, *made);
    T* component = copy->GetComponentInChildren<T>(true);
    if (component) kept = component->template HandleOf<T>();
    return component;
}


}  // namespace

std::map<std::string, int>& TransformStuffs::materialCount() {
    return State().materialCount;
}

// Uses find instead of operator[], so asking about an unknown key gives 0 and adds no entry to the
// map.
int TransformStuffs::GetMaterialCount(const std::string& userContent) {
    const auto& counts = materialCount();
    auto it = counts.find(userContent);
    return it == counts.end() ? 0 : it->second;
}

std::string& TransformStuffs::selectMaterialUserContent() {
    return State().selectMaterialUserContent;
}

// Prepares the page description that OpenSelectMaterial hands to the backpack: items only, with
// picks sent to SelectMaterialCallback. The stored callback holds a handle, so a pick made after
// the window is gone is dropped.
void TransformStuffs::WhenWoken() {
    platform::Handle<TransformStuffs> self = HandleOf<TransformStuffs>();
    openTypes = {{Kind::Item, BackpackPanel::SelectorContent(
                                  UISelector::PageType::SelectTransformStuffsMaterial,
                                  [self](UIItem* item) {
                                      if (TransformStuffs* window = self.Get()) window->SelectMaterialCallback(item);
                                  },
                                  0)}};
    resultStuff.reset();
}

// Gives null both for an index out of range and for a slot whose handle is empty, so callers need
// only one check.
UIItem* TransformStuffs::Slot(int index) const {
    if (index < 0 || index >= static_cast<int>(materials.size())) return nullptr;
    return materials[static_cast<size_t>(index)].Get();
}

// Starts from nothing: the shared counts, both recipes and the last result are dropped before
// OpenMain draws, or an earlier visit would show through. Each slot gets its position as
// TypeIndex, the same number that SelectMaterialCallback uses to find the slot to fill.
void TransformStuffs::Open(CloseCallback closeCallback) {
    materialCount().clear();
    currentPDI.reset();
    predictPDI.reset();
    OpenWindow(std::move(closeCallback), kKeepDepth, false);
    resultStuff.reset();
    for (size_t i = 0; i < materials.size(); ++i)
        if (UIItem* slot = materials[i].Get()) {
            slot->TypeIndex = static_cast<int>(i);
            slot->SetupEmpty();
        }
    OpenMain(std::nullopt);
}

// Redraws slots, cost, result and confirm button. With a recipe, the slots are emptied and filled
// from it and materialCount is rebuilt. Without one, the player's picks stay, and only slots whose
// count is 0 or less are emptied. The confirm button needs enough stock for the recipe and at
// least one material in the slots.
void TransformStuffs::OpenMain(const std::optional<Recipe>& PDI) {
    currentPDI = PDI;
    if (platform::TextLabel* gold = needGoldLabel.Get())
        gold->SetText(std::to_string(ConfigIntData::GetInstance().GetConfig("makeStuffGoldCost")));
    Hide(eventHintLabel);
    bool enough = true;
    const ClientData& data = ClientData::instance();
    if (currentPDI) {
        for (const auto& kept : materials)
            if (UIItem* slot = kept.Get()) slot->SetupEmpty();
        materialCount().clear();
        const Recipe& recipe = *currentPDI;
        for (size_t i = 0; i < materials.size() && i < recipe.formulaItemID.size(); ++i) {
            const int m = recipe.formulaItemID[i];
            const ItemData::ItemDataInfo* row = ItemData::GetInstance().GetItemInfo(m);
            UIItem* slot = materials[i].Get();
            if (!row || !slot) continue;
            // With a need of 5 and 3 owned, shown is 3, the amount takes unenoughColor, the
            // picture turns grey and enough becomes false, which disables the confirm button. With
            // 8 owned, shown is 5 and the slot keeps its normal colours.
            const int need = NeedOf(recipe, i);
            const bool has = data.ItemEnough(m, need);
            const int shown = std::min(need, data.ItemAmount(m));
            slot->SetupUI(row->rare, false, Caption::GetItemName(m), Kind::Item, m, std::to_string(shown), false,
                          false, false);
            slot->ID = m;
            slot->UserContent = std::to_string(m);
            if (platform::TextLabel* amount = slot->AmountLabel.Get()) amount->SetColor(has ? amountColor : unenoughColor);
            Shade(slot->Image, has ? platform::Color::White() : kGrey);
            materialCount()[std::to_string(m)] = shown;
            enough = enough && has;
        }
    } else {
        for (const auto& kept : materials) {
            UIItem* slot = kept.Get();
            if (!slot) continue;
            // A count of 0 marks content that was taken back, or an item whose new amount was
            // never confirmed in the message box.
            if (GetMaterialCount(slot->UserContent) <= 0) slot->SetupEmpty();
            else if (platform::TextLabel* amount = slot->AmountLabel.Get()) amount->SetColor(platform::Color::White());
        }
    }
    // Must come after currentPDI is set, because the result is chosen from it.
    UpdateResult();
    if (platform::PushButton* button = confirmButton.Get()) button->SetIsEnabled(enough && !GetMaterials().empty());
    // The pop-up and its sound run only when the body was hidden, so a redraw of a visible screen
    // does not replay them.
    if (platform::SceneObject* body = mainObject.Get(); body && !body->ActiveSelf()) {
        UIUtility::PopUp(body, 0.15f, "SFX/connect");
        body->SetActive(true);
    }
}

// Opens the backpack to fill one slot and hides the main body meanwhile; the backpack's close
// callback brings it back through OpenMain. The last result and the chosen recipe are dropped,
// because from here on the player's own picks decide what is made.
void TransformStuffs::OpenSelectMaterial(int index) {
    UIItem* slot = Slot(index);
    if (!slot) return;
    SystemSFX::GetInstance()->Play("SFX/se_click");
    selectMaterialUserContent() = slot->UserContent;
    resultStuff.reset();
    currentPDI.reset();
    BackpackPanel* backpack = Made(selector, Object(), "BackpackPanel");
    if (backpack) {
        platform::Handle<TransformStuffs> self = HandleOf<TransformStuffs>();
        const int depth = panel ? panel->Depth() + 1 : BackpackPanel::kKeepDepth;
        backpack->Open(
            openTypes, index,
            [self](BackpackPanel*) {
                TransformStuffs* window = self.Get();
                if (!window) return;
                // The search goes first, since UpdateResult reads predictPDI and would otherwise
                // draw the recipe that matched the earlier picks.
                window->FindPredictPrescriptionDataInfo();
                window->UpdateResult();
                window->OpenMain(std::nullopt);
            },
            depth, "");
    }
    if (platform::SceneObject* body = mainObject.Get()) body->SetActive(false);
}

// Puts the picked backpack entry into the slot named by its TypeIndex. The old content is released
// first, then one of three paths follows: the slot is emptied, an item asks for an amount, or a
// piece of equipment is placed at once. On the item path the backpack stays open until the amount
// is given; the others close it at the end.
void TransformStuffs::SelectMaterialCallback(UIItem* item) {
    resultStuff.reset();
    currentPDI.reset();
    if (!item) return;
    UIItem* slot = Slot(item->TypeIndex);
    if (!slot) return;
    const Kind k = SerialDataInfo::GetDataTypeByID(item->ID);
    auto& counts = materialCount();
    // The slot's earlier content goes back to the backpack.
    if (auto it = counts.find(slot->UserContent); it != counts.end()) {
        // An item's whole amount is released, while equipment gives back a single pick. Replacing
        // uuid "a" with "b" takes "a" from 1 to 0 here, and "b" goes from 0 to 1 further down.
        if (SerialDataInfo::GetDataTypeByID(slot->ID) == Kind::Item) it->second = 0;
        else it->second -= 1;
    }
    // The content "-1" is the entry for taking the slot's content off, so nothing new is counted.
    if (item->UserContent == "-1") {
        slot->SetupEmpty();
    } else if (k == Kind::Item) {
        LobbyMode* lobby = Lobby();
        MsgBoxPanel* box = lobby ? lobby->msgBoxPanel.Get() : nullptr;
        if (!box) return;
        platform::Handle<TransformStuffs> self = HandleOf<TransformStuffs>();
        platform::Handle<UIItem> target = slot->HandleOf<UIItem>();
        const int id = item->ID;
        const std::string content = item->UserContent;
        // The answer arrives after this method has returned, so the callback carries copies of the
        // id and content and handles to the window and slot, never the item pointer. The last
        // argument passes the owned amount to the box.
        box->Show(
            Caption::Get("SelectTransformMaterial"), Caption::Get("AskSelectMaterialMsg"),
            [self, target, id, content](int count) {
                TransformStuffs* window = self.Get();
                UIItem* s = target.Get();
                const ItemData::ItemDataInfo* row = ItemData::GetInstance().GetItemInfo(id);
                if (!window || !s || !row) return;
                s->SetupUI(row->rare, false, Caption::GetItemName(id), Kind::Item, row->id, std::to_string(count),
                           false, false, false);
                s->ID = row->id;
                s->UserContent = std::to_string(row->id);
                if (platform::TextLabel* amount = s->AmountLabel.Get()) amount->SetColor(window->amountColor);
                Shade(s->Image, platform::Color::White());
                materialCount()[content] = count;
                if (BackpackPanel* backpack = window->selector.Get()) backpack->Close();
            },
            nullptr, ClientData::instance().ItemAmount(id));
        return;
    } else if (item->ChangeSelectedState()) {
        // Reached when the entry has just become selected. Picking an entry that turns unselected
        // lands in the branch below, which leaves the slot empty.
        slot->Setup(item->TypeID, item->TypeIndex, item->UserContent, item->ID, nullptr, "");
        counts[item->UserContent] += 1;
    } else {
        slot->SetupEmpty();
    }
    if (BackpackPanel* backpack = selector.Get()) backpack->Close();
}

// Turns the filled slots into the list sent to the server, in slot order. A negative ID marks an
// empty slot. Items travel as id and amount, taken from materialCount; equipment travels as id and
// uuid with an amount of 1.
std::vector<ClientData::Stuff> TransformStuffs::GetMaterials() const {
    std::vector<ClientData::Stuff> stuffs;
    for (const auto& kept : materials) {
        const UIItem* slot = kept.Get();
        if (!slot || slot->ID < 0) continue;
        ClientData::Stuff stuff;
        stuff.id = slot->ID;
        if (SerialDataInfo::GetDataTypeByID(slot->ID) == Kind::Item) {
            stuff.amount = GetMaterialCount(slot->UserContent);
        } else {
            stuff.uuid = slot->UserContent;
            stuff.amount = 1;
        }
        stuffs.push_back(std::move(stuff));
    }
    return stuffs;
}

// Finds the first recipe whose every ingredient has exactly the needed amount in materialCount.
// For ingredients 101 and 102 with amounts 2 and 1, counts of 2 and 1 match, but 3 and 1 do not.
// Slot order plays no part, as counts are looked up by id. Without a match, or before the recipes
// are loaded, predictPDI is left empty.
const std::optional<Recipe>& TransformStuffs::FindPredictPrescriptionDataInfo() {
    predictPDI.reset();
    const auto& recipes = PrescriptionData::GetInstance().GetPrescriptionDataInfos();
    if (!recipes) return predictPDI;
    for (const Recipe& recipe : *recipes) {
        bool match = true;
        for (size_t i = 0; i < recipe.formulaItemID.size() && match; ++i)
            match = GetMaterialCount(std::to_string(recipe.formulaItemID[i])) == NeedOf(recipe, i);
        if (match) {
            predictPDI = recipe;
            break;
        }
    }
    return predictPDI;
}

// Hides each result view first, then shows the one that fits the kind of the id, so an early
// return leaves no stale result on screen. What was really made wins over the chosen recipe, and
// that wins over the predicted one. With none of them, nothing is shown.
void TransformStuffs::UpdateResult() {
    SetShown(itemResultObject.Get(), false);
    Hide(equipmentResultTex);
    Hide(weaponResult);
    Hide(armorResult);
    SetShown(cardResultObject.Get(), false);
    int id = 0;
    if (resultStuff) id = resultStuff->id;
    else if (currentPDI) id = currentPDI->id;
    else if (predictPDI) id = predictPDI->id;
    else return;
    // Only previews use this value; a crafted piece is set up from its uuid and brings its own.
    const int quality = currentPDI ? currentPDI->quality : predictPDI ? predictPDI->quality : 0;
    // White marks something already made, grey a preview of what could be made.
    const platform::Color shade = resultStuff ? platform::Color::White() : kGrey;
    const int depth = panel ? panel->Depth() + 1 : CardObject::kKeepDepth;
    switch (SerialDataInfo::GetDataTypeByID(id)) {
    case Kind::Card: {
        platform::SceneObject* holder = cardResultObject.Get();
        if (!holder) return;
        CardObject* card = Made(cardResult, *holder, "CardObject");
        if (!card) return;
        if (resultStuff) {
            card->Setup(resultStuff->uuid, depth);
        } else {
            // A preview has no record in the player's data, so a temporary one is filled with the
            // recipe's id, no experience and the recipe's quality as its limit.
            ClientDataRecords::Card record;
            record.id = id;
            record.SetExperience(0);
            record.SetLimit(quality);
            card->Setup(std::optional<ClientDataRecords::Card>(record), depth);
        }
        card->UpdateOriginCardData();
        if (platform::TextureImage* art = card->cardTex.Get()) art->SetColor(shade);
        holder->SetActive(true);
        return;
    }
    case Kind::Weapon:
    case Kind::Armor: {
        const bool weapon = SerialDataInfo::GetDataTypeByID(id) == Kind::Weapon;
        if (platform::TextureImage* frame = equipmentResultTex.Get()) {
            if (ModelViewer* viewer = Made(equipmentResult, frame->Object(), "ModelViewer")) {
                platform::WidgetCamera* uiCamera = platform::WidgetCamera::Main();
                platform::Camera* camera = uiCamera ? uiCamera->Object().GetComponent<platform::Camera>() : nullptr;
                // When the main widget camera has no Camera component beside it, the viewer's own
                // camera is used. With no widget camera at all, SetupCamera gets null.
                if (!camera && uiCamera) camera = viewer->camera.Get();
                viewer->SetupCamera(camera, frame);
                if (weapon) {
                    if (const auto* row = WeaponData::GetInstance().GetWeaponDataInfo(id))
                        viewer->SetupWeapon(row->prefabName);
                } else if (const auto* row = ArmorData::GetInstance().GetArmorDataInfo(id)) {
                    viewer->SetupArmor(static_cast<ModelViewer::Gender>(row->gender),
                                       static_cast<AvatarController::AvatarPart>(row->type), row->id, -1);
                }
                frame->Object().SetActive(true);
            }
        }
        // Weapon and armour views are set up separately, then meet in this base pointer so that
        // shading and showing are written once. It stays null when the matching view is not
        // linked.
        EquipmentObject* view = nullptr;
        if (weapon) {
            if (WeaponObject* w = weaponResult.Get()) {
                if (resultStuff) {
                    w->Setup(resultStuff->uuid);
                } else {
                    ClientDataRecords::Weapon record;
                    record.id = id;
                    record.quality = quality;
                    w->Setup(std::optional<ClientDataRecords::Weapon>(record));
                }
                w->UpdateOriginWeaponData(false);
                view = w;
            }
        } else if (ArmorObject* a = armorResult.Get()) {
            if (resultStuff) {
                a->Setup(resultStuff->uuid);
            } else {
                ClientDataRecords::Armor record;
                record.id = id;
                record.quality = quality;
                a->Setup(std::optional<ClientDataRecords::Armor>(record));
            }
            a->UpdateOriginArmorData(false);
            view = a;
        }
        if (view) {
            if (UIItem* icon = view->iconObject.Get()) Shade(icon->Image, shade);
            if (platform::TextLabel* name = view->nameLabel.Get()) name->SetColor(shade);
            view->Object().SetActive(true);
        }
        return;
    }
    case Kind::Item: {
        platform::SceneObject* holder = itemResultObject.Get();
        if (!holder) return;
        UIItem* cell = Made(itemResult, *holder, "UIItem");
        if (!cell) return;
        const ItemData::ItemDataInfo* row = ItemData::GetInstance().GetItemInfo(id);
        // An id without a table row leaves the holder hidden, as it is activated only at the end.
        if (!row) return;
        cell->SetupUI(row->rare, false, Caption::GetItemName(id), Kind::Item, id, "", false, false, false);
        cell->IsTakeOff = false;
        Shade(cell->Image, shade);
        if (platform::TextLabel* name = cell->Label.Get()) name->SetColor(shade);
        cell->Object().SetActive(true);
        holder->SetActive(true);
        return;
    }
    default: return;
    }
}

// Hides the body and lets the player choose a recipe. A choice redraws with that recipe; closing
// the list redraws without one, which keeps slots that still have a count. Both ways go through
// OpenMain, which shows the body again.
void TransformStuffs::OpenFormulaListPanel() {
    if (platform::SceneObject* body = mainObject.Get()) body->SetActive(false);
    resultStuff.reset();
    FormulaListPanel* list = formulaListPanel.Get();
    if (!list) return;
    platform::Handle<TransformStuffs> self = HandleOf<TransformStuffs>();
    list->Open(
        [self](const Recipe& chosen) {
            if (TransformStuffs* window = self.Get()) window->OpenMain(chosen);
        },
        [self](FormulaListPanel*) {
            if (TransformStuffs* window = self.Get()) window->OpenMain(std::nullopt);
        });
}

// Checks and confirms before anything is sent. It stops silently without materials or without
// either message box, and with a notice when the player already owns too many of the product.
// Otherwise it lists the materials and the gold cost, puts a warning in front when a rare piece is
// among them, and sends the request once the player agrees.
void TransformStuffs::AskTransformStuffs() {
    std::vector<ClientData::Stuff> stuffs = GetMaterials();
    if (stuffs.empty()) return;
    LobbyMode* lobby = Lobby();
    MsgBoxPanel* box = lobby ? lobby->msgBoxPanel.Get() : nullptr;
    MsgBoxPanel* fixedBox = lobby ? lobby->fixedMsgBoxPanel.Get() : nullptr;
    if (!box || !fixedBox) return;
    // Materials that match no recipe may still be sent; product is then -1 and serves only the
    // check of the owned amount.
    const int product = currentPDI ? currentPDI->id : predictPDI ? predictPDI->id : -1;
    const ConfigIntData& config = ConfigIntData::GetInstance();
    const ClientData& data = ClientData::instance();
    // Owning exactly the maximum still allows one more.
    if (config.GetConfig("itemMaxAmount") < data.ItemAmount(product)) {
        box->Show(Caption::Get("AskTransformStuffsTitle"),
                  Caption::Get("AskTransformStuffsItemIsFull", {Caption::GetItemName(product)}), nullptr, nullptr,
                  [](platform::SceneObject&) {});
        return;
    }
    const int r = config.GetConfig("RareWarningLevel");
    std::string names;
    bool rare = false;
    for (const ClientData::Stuff& stuff : stuffs) {
        names += Caption::GetDataName(stuff.id) + "\n";
        // A negative level switches the warning off, and one rare piece is enough to stop looking,
        // though names are still gathered. With a level of 4, a weapon of rarity 4 or 5 raises the
        // warning and one of rarity 3 does not. Items are not tested.
        if (rare || r < 0) continue;
        const Kind kind = SerialDataInfo::GetDataTypeByID(stuff.id);
        if (kind == Kind::Weapon) {
            if (const auto* row = WeaponData::GetInstance().GetWeaponDataInfo(stuff.id)) rare = row->rare >= r;
        } else if (kind == Kind::Armor) {
            if (const auto* row = ArmorData::GetInstance().GetArmorDataInfo(stuff.id)) rare = row->rare >= r;
        }
    }
    std::string text = Caption::Get(
        "AskTransformStuffsMsg",
        {names + Caption::Get("gold") + " " + std::to_string(config.GetConfig("makeStuffGoldCost")) + "\n"});
    if (rare) text = Caption::Get("HasRareStuffWarning", {Caption::GetRare(r)}) + text;
    platform::Handle<TransformStuffs> self = HandleOf<TransformStuffs>();
    // The list is captured by value, so exactly the materials named in the text are sent, even if
    // the slots change before the answer. If the window is gone when the reply comes, the callback
    // still closes the loading panel, which nothing else would do.
    fixedBox->Show(Caption::Get("AskTransformStuffsTitle"), text,
                   [self, stuffs](platform::SceneObject&) {
                       if (LoadingPanel* busy = Busy()) busy->Open();
                       ServerAPI::MakeStuffs(stuffs, [self](std::shared_ptr<ServerResponseObject> response) {
                           if (TransformStuffs* window = self.Get()) window->MakeStuffsCallback(*response);
                           else if (LoadingPanel* busy = Busy()) busy->Close();
                       });
                   },
                   [](platform::SceneObject&) {});
}

// Ends a failed craft: it shows the text and closes the loading panel that AskTransformStuffs
// opened. The slots and counts are left as they were, so the player can try again.
void TransformStuffs::ShowFailure(const std::string& text) {
    if (LobbyMode* lobby = Lobby())
        if (MsgBoxPanel* box = lobby->msgBoxPanel.Get()) box->Show("系統", text, nullptr, nullptr, [](platform::SceneObject&) {});
    if (LoadingPanel* busy = Busy()) busy->Close();
}

// Tests the reply from the outside in: connection, empty body, then the server's verdict, whose
// own text is added to the failure message when there is one. Only a success goes on to refresh
// the changed user data, because AfterCraft looks up the made piece and the remaining stock there.
void TransformStuffs::MakeStuffsCallback(const ServerResponseObject& response) {
    if (response.IsFailed || response.IsDisconnect) return ShowFailure(Caption::Get("responseFailedOrDisconnect"));
    if (response.Result.empty()) return ShowFailure(Caption::Get("responseIsNullOrEmpty"));
    ReplyLog::Warning(response.Result);
    auto judged = ServerAPI::Judge<APIData::MakeStuffsResponse>(response);
    if (judged.verdict != ServerAPI::Verdict::Success) {
        std::string text = Caption::Get("responseMakeStuffsFailed");
        if (judged.record && !judged.record->result.empty()) text += "\n" + judged.record->result;
        return ShowFailure(text);
    }
    LobbyMode* lobby = Lobby();
    MsgBoxPanel* box = lobby ? lobby->msgBoxPanel.Get() : nullptr;
    UIUtility::Tip(Caption::Get("TipC_5"), Caption::Get("TipS_5"),
                   box ? box->GetTransform().Parent() : nullptr);
    LoadingPanel* busy = Busy();
    if (busy) busy->Open();
    platform::Handle<TransformStuffs> self = HandleOf<TransformStuffs>();
    // Copied out because judged is local to this method and the refresh may finish after it has
    // returned.
    const std::optional<ClientData::Stuff> made = judged.record->stuff;
    ServerAPI::GetUserData(
        judged.record->updateList, false,
        [self, made] {
            if (TransformStuffs* window = self.Get()) window->AfterCraft(made);
            else if (LoadingPanel* b = Busy()) b->Close();
        },
        // The refresh showed its own box; the overlay raised for it still goes.
        [] {
            if (LoadingPanel* b = Busy()) b->Close();
        });
    // Pairs with the Open a few lines above. The Open from AskTransformStuffs is matched by the
    // Close in AfterCraft, or by the callbacks for a lost window or a failed refresh.
    if (busy) busy->Close();
}

// Empties the slots and counts, since the materials are spent, and sets resultStuff before the
// redraw so that UpdateResult shows the made piece in full colour. If a recipe was chosen,
// OpenMain fills the slots from it again with the refreshed stock, ready for another craft.
void TransformStuffs::AfterCraft(const std::optional<ClientData::Stuff>& made) {
    for (const auto& kept : materials)
        if (UIItem* slot = kept.Get()) slot->SetupEmpty();
    materialCount().clear();
    resultStuff = made;
    OpenMain(currentPDI);
    if (LoadingPanel* busy = Busy()) busy->Close();
}

void TransformStuffs::Close() {
    SystemSFX::GetInstance()->Play("SFX/se_click");
    // Hidden here so that the next OpenMain finds the body inactive and plays its pop-up again.
    if (platform::SceneObject* body = mainObject.Get()) body->SetActive(false);
    ScreenWindow::Close();
}

// The strings are the names under which these methods are called, so renaming a method must leave
// its string alone unless the users of that name change with it.
void TransformStuffs::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("OpenSelectMaterial", &TransformStuffs::OpenSelectMaterial);
    ops.Add("OpenFormulaListPanel", &TransformStuffs::OpenFormulaListPanel);
    ops.Add("AskTransformStuffs", &TransformStuffs::AskTransformStuffs);
    ops.Add("Close", &TransformStuffs::Close);
}

// Links the window's parts by key from the template data. openTypes is not among them, as
// WhenWoken builds it in code. The formula list panel is registered here as well, so one call
// covers both types.
void TransformStuffs::RegisterTemplateTypes(platform::TemplateComponents& types) {
    using ScreenTemplates::Link;
    using ScreenTemplates::LinkList;
    using ScreenTemplates::LinkObject;
    types.Register("TransformStuffs", [](platform::SceneObject& o, const platform::Json& p,
                                         const platform::AssetResolver&) -> platform::Status {
        auto* w = o.AddComponent<TransformStuffs>();
        Link(o, p, "panel", w->panel);
        LinkObject(o, p, "mainObject", w->mainObject);
        w->amountColor = ShopTemplates::ColorOf(p, "amountColor", w->amountColor);
        w->unenoughColor = ShopTemplates::ColorOf(p, "unenoughColor", w->unenoughColor);
        LinkList(o, p, "materials", w->materials);
        Link(o, p, "needGoldLabel", w->needGoldLabel);
        Link(o, p, "eventHintLabel", w->eventHintLabel);
        LinkObject(o, p, "itemResultObject", w->itemResultObject);
        Link(o, p, "equipmentResultTex", w->equipmentResultTex);
        Link(o, p, "weaponResult", w->weaponResult);
        Link(o, p, "armorResult", w->armorResult);
        LinkObject(o, p, "cardResultObject", w->cardResultObject);
        Link(o, p, "confirmButton", w->confirmButton);
        Link(o, p, "formulaListPanel", w->formulaListPanel);
        return platform::Success();
    });
    FormulaListPanel::RegisterTemplateTypes(types);
}
