/*
 * Runs a quality-up step from choosing a piece to reopening after the server's reply. Opening
 * empties the slots and counts, looks the piece up by uuid and draws it, and OpenMain then works
 * out gold and rate from the table rows and the slots. Picking a material hides the main body
 * behind the backpack, and the pick updates both the slot and the shared count, which must stay in
 * step. Free functions do the work on the concrete window, and the class members at the end only
 * forward to them. Callbacks that can outlive the window hold a handle and check it before use.
 */
#pragma once
// The steps the weapon and the armour quality-up windows share, written once over the twin's traits
// (`QualityTwin<Window>`: its record and list, views, table row, preview, material page, captions), and
// QualityUpWindow's members over them. Included only by the two windows' sources, each of which makes
// its QualityUpWindow<Window> once (`template class QualityUpWindow<WeaponQualityUp>;`).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/data/assets/FileManager.h"
#include "game/data/player/ClientData.h"
#include "game/data/tables/ItemData.h"
#include "game/data/tables/QualityValueData.h"
#include "game/screens/equipment/BackpackPanel.h"
#include "game/screens/equipment/DetailBoxes.h"
#include "game/screens/equipment/QualityUpWindow.h"
#include "game/screens/equipment/UpgradeWindows.h"
#include "game/server/ServerAPI.h"
#include "game/server/api/EquipmentRecords.h"
#include "game/services/Caption.h"
#include "game/services/SystemSFX.h"
#include "game/services/ui/UIUtility.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/WidgetCamera.h"
#include "platform/ui/AtlasImage.h"

// The window keeps this through a shared_ptr, which accepts an incomplete type, so only code that
// fills or reads the tabs needs the definition.
struct QualityUpOpenTypes {
    BackpackPanel::OpenTypes tabs;
};

// Declared without a general definition, so a window that lacks its own specialisation fails to
// compile instead of running with wrong traits.
template <typename Window>
struct QualityTwin;

namespace quality_up {

// Builds the backpack set-up for this very window. CopyMembers lists openTypes as fresh, and the
// callback here is bound to the window being woken, so a pick reaches its own slots and does
// nothing once that window is gone.
template <typename Window>
void WhenWoken(Window& window) {
    using T = QualityTwin<Window>;
    window.maxMaterialAmount = static_cast<int>(window.materials.size());
    platform::Handle<Window> self = window.template HandleOf<Window>();
    auto types = std::make_shared<QualityUpOpenTypes>();
    types->tabs[ClientDataType::Item] = BackpackPanel::SelectorContent(
        T::kMaterialPage,
        [self](UIItem* item) {
            if (Window* w = self.Get()) w->SelectMaterialCallback(item);
        },
        0);
    window.openTypes = std::move(types);
}

// The table row of the current piece, or null when no piece is set. Callers use a non-null row as
// proof that the target is set too.
template <typename Window>
const auto* TargetRow(Window& window) {
    using T = QualityTwin<Window>;
    const auto& target = T::Target(window);
    return target ? T::Row(target->id) : nullptr;
}

// The cost entry for the next step, found by the table row's rarity and the piece's own present
// quality. Null without a row, so callers must check before reading gold or value.
template <typename Window>
const QualityValueData::QualityValueDataInfo::QualityValueNeed* Need(Window& window) {
    using T = QualityTwin<Window>;
    const auto* row = TargetRow(window);
    return row ? QualityValueData::GetInstance().GetQualityValueNeed(row->rare, T::Target(window)->quality) : nullptr;
}

template <typename Window>
void Preview(Window& window, const typename QualityTwin<Window>::RowType& row) {
    using T = QualityTwin<Window>;
    // The viewer is made once and kept by handle. Later openings skip this block and only set the
    // camera and the model again.
    if (!window.targetModelViewer && window.targetModelViewerTrans) {
        if (FileManager::TemplatePtr made = FileManager::LoadUI("ModelViewer")) {
            platform::SceneObject* copy = platform::Scenes().CloneObjectAsChild(*window.targetModelViewerTrans, *made);
            if (ModelViewer* viewer = copy->GetComponent<ModelViewer>())
                window.targetModelViewer = viewer->template HandleOf<ModelViewer>();
        }
    }
    ModelViewer* viewer = window.targetModelViewer.Get();
    if (!viewer) return;
    // The UI camera is no render camera of its own here: the preview's camera stands for it then.
    platform::WidgetCamera* uiCamera = platform::WidgetCamera::Main();
    platform::Camera* camera = uiCamera ? uiCamera->Object().GetComponent<platform::Camera>() : nullptr;
    // This fallback needs a main widget camera that has no Camera component. With no widget camera
    // at all, SetupCamera receives null.
    if (!camera && uiCamera) camera = viewer->camera.Get();
    viewer->SetupCamera(camera, window.targetModelViewerTex.Get());
    T::SetupPreview(*viewer, row);
}

// Star objects are pooled: the list grows to qualityMax and is never shortened. Quality 2 of 5
// gives filled stars at indices 0 and 1, empty ones at 2 to 4, and the marker on index 2, the star
// the step would add.
template <typename Window>
void DrawStars(Window& window, int quality, int qualityMax) {
    platform::CellGrid* grid = window.qualityGrid.Get();
    if (!grid || !window.qualityObject) return;
    for (int i = 0; i < qualityMax; ++i) {
        while (static_cast<int>(window.qualityObjectList.size()) < i + 1)
            window.qualityObjectList.push_back(
                platform::Scenes().CloneObjectAsChild(grid->Object(), *window.qualityObject)->GetHandle());
        platform::SceneObject* star = window.qualityObjectList[i].Get();
        if (!star) continue;
        star->SetActive(true);
        if (auto* sprite = star->GetComponent<platform::AtlasImage>())
            sprite->SetSpriteName(i < quality ? "quality_star" : "quality_star_none");
    }
    // Hides stars left from a piece with a higher maximum. The clamp matters because a negative
    // maximum cast to size_t would become huge and the loop would hide nothing.
    for (size_t i = static_cast<size_t>(std::max(qualityMax, 0)); i < window.qualityObjectList.size(); ++i)
        if (platform::SceneObject* star = window.qualityObjectList[i].Get()) star->SetActive(false);
    // The grid must lay the stars out before the marker copies a star's position, or the marker
    // would take a stale place.
    grid->Reposition();
    platform::SceneObject* marker = window.newQualityTrans.Get();
    if (!marker) return;
    // At full quality, such as 5 of 5, no star is left to add, so the marker is hidden.
    const bool below = quality < qualityMax && quality >= 0 && quality < static_cast<int>(window.qualityObjectList.size());
    if (below)
        if (platform::SceneObject* star = window.qualityObjectList[quality].Get())
            marker->GetTransform().SetLocalPosition(star->GetTransform().LocalPosition());
    marker->SetActive(below);
}

// Starts from a clean state each time, which also makes it the way to redraw after an upgrade: the
// record is looked up again in the current list. With an unknown uuid the piece is not drawn, yet
// the main body still opens, showing 0 gold and 0%.
template <typename Window>
void Open(Window& window, const std::string& uuid, typename Window::CloseCallback closeCallback) {
    using T = QualityTwin<Window>;
    window.closeCallback = std::move(closeCallback);
    // Cleared together with the slots below, since each count stands for slots that hold the item.
    Window::materialCount().clear();
    window.Object().SetActive(true);
    for (size_t i = 0; i < window.materials.size(); ++i)
        if (UIItem* slot = window.materials[i].Get()) {
            slot->TypeIndex = static_cast<int>(i);
            slot->SetupEmpty();
        }
    auto& target = T::Target(window);
    // Reset before the search, so a uuid that is no longer listed cannot leave the previous piece
    // as the target.
    target.reset();
    if (const auto& list = T::List())
        for (const auto& record : *list)
            if (record.uuid == uuid) target = record;
    if (const auto* row = TargetRow(window)) {
        Preview(window, *row);
        if (auto* view = T::TargetView(window)) {
            view->Setup(uuid);
            T::DrawNext(*view);
        }
        DrawStars(window, target->quality, row->qualityMax);
    }
    window.OpenMain();
}

// Gold depends on the piece's rarity and quality, not on how many materials are placed. It is 0
// when there is no piece or no cost entry.
template <typename Window>
int CalculateNeedGold(Window& window) {
    const auto* need = Need(window);
    return need ? need->goldCost : 0;
}

// Recomputes gold and rate from the slots as they are now, then returns from the backpack or the
// information view to the main body. It can be called repeatedly, as it keeps no running total.
template <typename Window>
void OpenMain(Window& window) {
    using T = QualityTwin<Window>;
    const int gold = window.CalculateNeedGold();
    int64_t rate = 0;
    if (T::Target(window)) {
        int64_t sum = 0;
        for (const auto& handle : window.materials) {
            UIItem* slot = handle.Get();
            // An ID of -1 marks a slot with nothing to count.
            if (!slot || slot->ID == -1) continue;
            const ItemData::ItemDataInfo* row = ItemData::GetInstance().GetItemInfo(slot->ID);
            // Neither counted nor sent; the cell keeps its picture.
            if (!row) {
                slot->ID = -1;
                continue;
            }
            sum += row->qualityValue;
        }
        // A need of 0 or less has no share to give.
        if (const auto* need = Need(window); need && need->value > 0) rate = sum * 100 / need->value;
        // Integer division drops the fraction: materials worth 30 and 45 against a need of 200
        // give 7500 / 200 = 37. A sum of 300 would give 150 and is held at 100.
        rate = std::clamp<int64_t>(rate, 0, 100);
    }
    if (platform::TextLabel* label = window.needGoldLabel.Get()) label->SetText(std::to_string(gold));
    if (platform::TextLabel* label = window.successRateLabel.Get()) label->SetText(std::to_string(rate) + "%");
    // The animation and sound play only when the body was hidden, so a refresh of a visible window
    // just changes its numbers.
    if (platform::SceneObject* body = window.mainObject.Get(); body && !body->ActiveSelf()) {
        UIUtility::PopUp(body, 0.15f, "SFX/connect");
        body->SetActive(true);
    }
    if (platform::SceneObject* info = window.infoObject.Get()) info->SetActive(false);
}

// Swaps the main body for the backpack. The index is the slot to fill, and the picked cell names
// it again through its TypeIndex.
template <typename Window>
void OpenSelectMaterial(Window& window, int index) {
    if (!window.selector) {
        if (FileManager::TemplatePtr made = FileManager::LoadUI("BackpackPanel")) {
            platform::SceneObject* copy = platform::Scenes().CloneObjectAsChild(window.Object(), *made);
            // Only a copy that carries the panel is kept. Otherwise it is destroyed and the handle
            // stays empty, so the next call tries again.
            if (BackpackPanel* backpack = copy->GetComponent<BackpackPanel>())
                window.selector = backpack->template HandleOf<BackpackPanel>();
            else platform::Scenes().Destroy(copy);
        }
    }
    if (BackpackPanel* backpack = window.selector.Get(); backpack && window.openTypes) {
        platform::Handle<Window> self = window.template HandleOf<Window>();
        // One level above the window's own panel, so that the backpack is drawn over it.
        const int depth = window.panel ? window.panel->Depth() + 1 : BackpackPanel::kKeepDepth;
        // The callback leads back to OpenMain, which counts the changed slots and shows the body
        // that is hidden below.
        backpack->Open(window.openTypes->tabs, index,
                       [self](BackpackPanel*) {
                           if (Window* w = self.Get()) w->OpenMain();
                       },
                       depth, "");
    }
    if (platform::SceneObject* body = window.mainObject.Get()) body->SetActive(false);
    if (platform::SceneObject* info = window.infoObject.Get()) info->SetActive(false);
}

// Moves one pick into its slot. A selected cell fills the slot and raises its item's count, a
// deselected one empties the slot, and a null cell changes nothing and just closes the backpack.
template <typename Window>
void SelectMaterialCallback(Window& window, UIItem* cell) {
    if (cell) {
        auto& counts = Window::materialCount();
        bool nowSelected = false;
        // A cell with content "-1" is not toggled and counts as unselected, so picking it clears
        // the slot.
        if (cell->UserContent != "-1") nowSelected = cell->ChangeSelectedState();
        // The range check turns an index outside the slot list into a null slot instead of reading
        // past the end.
        const int index = cell->TypeIndex;
        UIItem* slot = index >= 0 && index < static_cast<int>(window.materials.size()) ? window.materials[index].Get()
                                                                                        : nullptr;
        // Whatever the slot held goes back first, so a refilled slot does not count twice.
        if (slot)
            if (auto held = counts.find(slot->UserContent); held != counts.end()) --held->second;
        if (nowSelected) {
            if (slot) slot->Setup(UISelector::PageType::ItemOverview, index, cell->UserContent, cell->ID, nullptr, "");
            ++counts[cell->UserContent];
        } else if (slot) {
            slot->SetupEmpty();
        }
    }
    // Closed last, when slot and count are final, because the backpack's close callback leads to
    // OpenMain's recount.
    if (BackpackPanel* backpack = window.selector.Get()) backpack->Close();
}

// Shows the piece before and after the step side by side. Both views are set up from the same
// uuid, and the draw call that follows decides whether each shows the current or the next quality.
// Without a target the information view stays as it was.
template <typename Window>
void OpenInformation(Window& window) {
    using T = QualityTwin<Window>;
    const auto& target = T::Target(window);
    if (!target) return;
    if (auto* origin = T::InfoOrigin(window)) {
        origin->Setup(target->uuid);
        T::DrawCurrent(*origin);
    }
    if (auto* next = T::InfoNew(window)) {
        next->Setup(target->uuid);
        T::DrawNext(*next);
    }
    if (platform::SceneObject* info = window.infoObject.Get()) info->SetActive(true);
}

template <typename Window>
void CloseInformation(Window& window) {
    if (platform::SceneObject* info = window.infoObject.Get()) info->SetActive(false);
    if (BackpackPanel* backpack = window.selector.Get()) backpack->Close();
    // The body is hidden after the backpack closes, because that panel's callback leads to
    // OpenMain, which would show the body again.
    if (platform::SceneObject* body = window.mainObject.Get()) body->SetActive(false);
}

// Asks first and sends only on confirmation. The window and its piece are checked again at that
// moment, since either may have gone while the question was open.
template <typename Window>
void Ask(Window& window) {
    using T = QualityTwin<Window>;
    // True only for a window that has no slot handles at all; whether slots are filled is decided
    // when the ids are gathered.
    if (window.materials.empty()) return;
    MsgBoxPanel* box = DetailBoxes::LobbyBox();
    if (!box) return;
    platform::Handle<Window> self = window.template HandleOf<Window>();
    box->Show(Caption::Get("AskArmorQualityUpTitle"), Caption::Get(T::kAskMessage),
              [self](platform::SceneObject&) {
                  Window* w = self.Get();
                  if (!w || !T::Target(*w)) return;
                  // Gathered on confirmation, so the ids match the slots at that time. An item
                  // placed in two slots appears twice, and slots at -1 are left out.
                  std::vector<int> ids;
                  for (const auto& handle : w->materials)
                      if (UIItem* slot = handle.Get(); slot && slot->ID >= 0) ids.push_back(slot->ID);
                  // Opened before the request goes out. Each way the reply can end has to release
                  // it, including the branch below for a window that no longer exists.
                  DetailBoxes::BusyOpen();
                  ServerAPI::UpgradeQualityEquipment(T::Target(*w)->uuid, std::move(ids),
                                                     [self](std::shared_ptr<ServerResponseObject> response) {
                                                         if (Window* again = self.Get())
                                                             again->UpgradeQualityEquipmentCallback(*response);
                                                         else DetailBoxes::BusyClose();
                                                     });
              },
              [](platform::SceneObject&) {});
}

// An unreadable reply releases the busy state and leaves the window and its slots alone. A failed
// upgrade is still a valid reply: it differs only in the tip, and the refresh and reopening follow
// as for a success.
template <typename Window>
void Reply(Window& window, const ServerResponseObject& response) {
    using T = QualityTwin<Window>;
    auto reply = UpgradeWindows::ReadReply<APIData::UpgradeEquipmentResponse>(response, T::kFailedCaption);
    if (!reply) {
        DetailBoxes::BusyClose();
        return;
    }
    if (reply->upgradeSuccess) UIUtility::Tip(Caption::Get("TipC_15"), Caption::Get("TipS_15"), UpgradeWindows::TipParent());
    else UIUtility::TipNegative(Caption::Get("TipC_16"), Caption::Get("TipS_16"), UpgradeWindows::TipParent());
    platform::Handle<Window> self = window.template HandleOf<Window>();
    // Copied by value because the later Open resets the target before it searches for this uuid; a
    // reference into the old record would not survive that.
    const std::string uuid = T::Target(window) ? T::Target(window)->uuid : "";
    UpgradeWindows::RefreshThenClose(reply->updateList, [self, uuid] {
        // The opener's callback is handed on, so closing after several steps still reports to
        // whoever opened the window first.
        if (Window* w = self.Get()) w->Open(uuid, w->closeCallback);
    });
}

template <typename Window>
void Close(Window& window) {
    SystemSFX::GetInstance()->Play("SFX/se_click");
    // A local copy is called, so a callback that replaces closeCallback does not destroy the
    // function while it runs. The window hides afterwards, whatever the callback did to it.
    if (typename Window::CloseCallback callback = window.closeCallback) callback(&window);
    if (platform::SceneObject* body = window.mainObject.Get()) body->SetActive(false);
    window.Object().SetActive(false);
}

}  // namespace quality_up

// One count per window class.
template <typename Window>
struct QualityUpMaterialCounts {
    std::map<std::string, int> materialCount;
};

template <typename Self>
std::map<std::string, int>& QualityUpWindow<Self>::materialCount() {
    // The stored type carries the window class, so each class gets its own map. Require means an
    // engine has to be current before counts are touched.
    return platform::Engine::Require().Single<QualityUpMaterialCounts<Self>>().materialCount;
}

// Uses find instead of the index operator, so asking about an unused item adds no zero entry to
// the shared map.
template <typename Self>
int QualityUpWindow<Self>::GetMaterialCount(const std::string& uid) {
    const auto& counts = materialCount();
    auto it = counts.find(uid);
    return it == counts.end() ? 0 : it->second;
}

// This and the members below pass the concrete window through AsSelf, so the shared steps can
// reach its traits and its own fields. The cast holds only when Self is the class that derives
// from this base.
template <typename Self>
void QualityUpWindow<Self>::WhenWoken() {
    quality_up::WhenWoken(AsSelf());
}

template <typename Self>
void QualityUpWindow<Self>::Open(const std::string& uid, CloseCallback _closeCallback) {
    quality_up::Open(AsSelf(), uid, std::move(_closeCallback));
}

template <typename Self>
void QualityUpWindow<Self>::OpenMain() {
    quality_up::OpenMain(AsSelf());
}

template <typename Self>
int QualityUpWindow<Self>::CalculateNeedGold() {
    return quality_up::CalculateNeedGold(AsSelf());
}

template <typename Self>
void QualityUpWindow<Self>::OpenSelectMaterial(int index) {
    quality_up::OpenSelectMaterial(AsSelf(), index);
}

template <typename Self>
void QualityUpWindow<Self>::SelectMaterialCallback(UIItem* item) {
    quality_up::SelectMaterialCallback(AsSelf(), item);
}

template <typename Self>
void QualityUpWindow<Self>::OpenInformation() {
    quality_up::OpenInformation(AsSelf());
}

template <typename Self>
void QualityUpWindow<Self>::CloseInformation() {
    quality_up::CloseInformation(AsSelf());
}

template <typename Self>
void QualityUpWindow<Self>::UpgradeQualityEquipmentCallback(const ServerResponseObject& response) {
    quality_up::Reply(AsSelf(), response);
}

template <typename Self>
void QualityUpWindow<Self>::Close() {
    quality_up::Close(AsSelf());
}

// The operations both windows answer to; each adds its confirm question.
template <typename Self>
void DeclareQualityUpOperations(platform::OperationTable& ops) {
    // OpenSelectMaterial takes the slot index, so whatever invokes it must supply one; the other
    // three take no argument.
    ops.Add("OpenSelectMaterial", &Self::OpenSelectMaterial);
    ops.Add("OpenInformation", &Self::OpenInformation);
    ops.Add("CloseInformation", &Self::CloseInformation);
    ops.Add("Close", &Self::Close);
}
