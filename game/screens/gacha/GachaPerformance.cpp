/*
 * Plays a list of rewards as a timed sequence of coroutine steps and builds the scene it runs in.
 * Enabling the object turns the panel's rewards into results and hands them to Gacha, which resets
 * the state and starts Show. Show and the Next button meet in isNext: the window clears it, the
 * button sets it, and Show polls it once a frame. Skip and the end of the list both go through
 * StartEnding, where ending_ lets just the first of them start the closing step that reports and
 * hides the object.
 */
#include "game/screens/gacha/GachaPerformance.h"

#include <algorithm>
#include <utility>

#include "game/data/assets/FileManager.h"
#include "game/data/tables/ArmorData.h"
#include "game/data/tables/CardData.h"
#include "game/data/tables/ItemData.h"
#include "game/data/tables/SerialDataInfo.h"
#include "game/data/tables/WeaponData.h"
#include "game/screens/gacha/GachaPanel.h"
#include "game/services/SystemSFX.h"
#include "game/services/ui/UIUtility.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/UICollider.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/WidgetRoot.h"
#include "platform/ui/AtlasImage.h"

namespace {

// The rarity of a reward's table row; 0 for a kind without one or a missing row.
int RareOf(ClientDataType kind, int id) {
    // Ids are looked up only in the table of their own kind. A further kind with a rarity needs a
    // case here and an entry in HasRarity, or Show gives it 0 and the lowest effect.
    switch (kind) {
        case ClientDataType::Item:
            if (const auto* row = ItemData::GetInstance().GetItemInfo(id)) return row->rare;
            return 0;
        case ClientDataType::Weapon:
            if (const auto* row = WeaponData::GetInstance().GetWeaponDataInfo(id)) return row->rare;
            return 0;
        case ClientDataType::Armor:
            if (const auto* row = ArmorData::GetInstance().GetArmorDataInfo(id)) return row->rare;
            return 0;
        case ClientDataType::Card:
            if (const auto* row = CardData::GetInstance().GetCardDataInfo(id)) return row->rare;
            return 0;
        default:
            return 0;
    }
}

bool HasRarity(ClientDataType kind) {
    return kind == ClientDataType::Item || kind == ClientDataType::Weapon || kind == ClientDataType::Armor ||
           kind == ClientDataType::Card;
}

}  // namespace

// Without a reward list the show still runs, on an empty list: the opening cover, then the ending
// with isSkip false, so the panel's callback is still called.
void GachaPerformance::WhenEnabled() {
    std::vector<GachaItemResult> list;
    if (const auto& rewards = GachaPanel::rewardList())
        for (const ClientDataRecords::Stuff& reward : *rewards) {
            // Items are shown under their id as text, so id 1001 gives the uid "1001"; the other
            // kinds keep the uuid of their own record.
            const bool item = SerialDataInfo::GetDataTypeByID(reward.id) == ClientDataType::Item;
            list.push_back(GachaItemResult{reward.id, item ? std::to_string(reward.id) : reward.uuid, reward.amount, ""});
        }
    Gacha(std::move(list), GachaPanel::GachaPerformanceCB);
}

// Puts the scene back to its opening state before the task starts, so the same object can play
// again: a window left open is hidden and the cover is back on.
void GachaPerformance::Gacha(std::vector<GachaItemResult> list, GachaPerformanceCB cb) {
    if (platform::SceneObject* window = ItemWinGO.Get()) window->SetActive(false);
    if (platform::SceneObject* cover = FadeInGO.Get()) cover->SetActive(true);
    callback = std::move(cb);
    gachaItemResult = std::move(list);
    // Must be cleared for each show. Left true from an earlier one, it would make StartEnding
    // return at once, and this show would neither report nor hide.
    ending_ = false;
    RunTask(Show());
}

// Runs through the rewards one at a time and suspends between steps. An empty list skips the loop
// and goes from the opening cover straight to the ending.
platform::Task GachaPerformance::Show() {
    co_await platform::DelaySeconds{3};
    if (platform::SceneObject* cover = FadeInGO.Get()) cover->SetActive(false);
    // By index: the list stays as it is while the show runs, but a copy keeps the step safe.
    const std::vector<GachaItemResult> list = gachaItemResult;
    for (const GachaItemResult& g : list) {
        const ClientDataType kind = SerialDataInfo::GetDataTypeByID(g.ItemID);
        if (UIItem* cell = resultItem.Get()) cell->Setup(kind, 0, g.ItemUID, g.ItemID, nullptr, "");
        // A kind without a rarity counts as 0 and so falls to the R effect below.
        const int rare = HasRarity(kind) ? RareOf(kind, g.ItemID) : 0;
        // Rarity 3 and above plays UR, exactly 2 plays SR, and the rest, 0 included, plays R. A
        // rarity of 5 thus looks the same as 3.
        platform::SceneObject* effect = rare >= 3 ? OpenFX_UR.Get() : rare == 2 ? OpenFX_SR.Get() : OpenFX_R.Get();
        if (effect) {
            effect->SetActive(false);
            effect->SetActive(true);
        }
        // Set for every reward, since the label is shared: a quantity of 5 reads "x 5", and a card
        // after it clears that text.
        if (platform::TextLabel* label = amountLabel.Get())
            label->SetText(kind == ClientDataType::Item ? "x " + std::to_string(g.Q) : "");
        co_await platform::DelaySeconds{0.7};
        OpenItemWin(g);
        // OpenItemWin has just cleared isNext, so only a press made from now on moves to the next
        // reward; an earlier press is forgotten.
        while (!isNext)
            co_await platform::NextFrame{};
    }
    // If Skip came first, this call does nothing, because ending_ is already set.
    StartEnding(false);
}

// Clears the flag before the window appears, so that the wait in Show begins with a false value.
void GachaPerformance::OpenItemWin(const GachaItemResult&) {
    isNext = false;
    UIUtility::PopUpZ(ItemWinGO.Get(), 0.15f, "SFX/connect");
    if (platform::SceneObject* window = ItemWinGO.Get()) window->SetActive(true);
}

// Doesn't advance the list itself: Show sees the flag on a later frame and carries on from there.
void GachaPerformance::Next() {
    if (platform::SceneObject* window = ItemWinGO.Get()) window->SetActive(false);
    isNext = true;
    SystemSFX::GetInstance()->Play("SFX/se_click");
}

void GachaPerformance::Skip() {
    SystemSFX::GetInstance()->Play("SFX/se_click");
    StartEnding(true);
}

// The flag is set before the task starts, so a second call during the closing second can't report
// twice.
void GachaPerformance::StartEnding(bool isSkip) {
    if (ending_) return;
    ending_ = true;
    RunTask(Ending(isSkip));
}

// The callback runs while the object is still enabled; hiding it comes last. Without a callback
// the object is simply hidden.
platform::Task GachaPerformance::Ending(bool isSkip) {
    if (platform::SceneObject* cover = FadeGO.Get()) cover->SetActive(true);
    co_await platform::DelaySeconds{1};
    if (callback) {
        // Called through a copy, because a callback that starts Gacha again assigns to callback,
        // which would destroy the function while it runs.
        GachaPerformanceCB report = callback;
        report(isSkip);
    }
    Object().SetActive(false);
}

// Keeps the star objects between calls and switches them on or off instead of making them anew.
// With 5 stars held, a count of 3 shows the first three and hides two, while 7 clones two more.
// Without a grid or a prefab nothing changes.
void GachaPerformance::SetupStar(int count) {
    platform::CellGrid* grid = starGrid.Get();
    platform::SceneObject* prefab = starPrefab.Get();
    if (!grid || !prefab) return;
    // Handles whose object is gone are dropped first, so that each remaining place in the list
    // stands for a star that can be shown.
    std::erase_if(starList, [](const platform::Handle<platform::SceneObject>& star) { return !star.Get(); });
    for (int i = 0; i < count; ++i) {
        // The list grows by at most one in each pass, just when i reaches its size, so the index
        // below is valid.
        if (static_cast<size_t>(i) >= starList.size())
            starList.push_back(platform::Scenes().CloneObject(*prefab, &grid->Object())->GetHandle());
        if (platform::SceneObject* star = starList[static_cast<size_t>(i)].Get()) star->SetActive(true);
    }
    // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
    // index; it hides every star.
    for (size_t i = static_cast<size_t>(std::max(count, 0)); i < starList.size(); ++i)
        if (platform::SceneObject* star = starList[i].Get()) star->SetActive(false);
}

void GachaPerformance::DeclareOperations(platform::OperationTable& ops) {
    // The scene's buttons find their methods by these texts, so a name changed here must change in
    // BuildScene too.
    ops.Add("Next", &GachaPerformance::Next);
    ops.Add("Skip", &GachaPerformance::Skip);
    ops.Add("SetupStar", &GachaPerformance::SetupStar);
}

// --- The scene

namespace {

platform::SceneObject* Child(platform::SceneObject* parent, const std::string& name, platform::Vector3 at = {},
                             bool active = true) {
    platform::SceneObject* object = platform::Scenes().CreateObject(name, parent);
    object->GetTransform().SetLocalPosition(at);
    object->SetActive(active);
    return object;
}

platform::SceneObject* Cover(platform::SceneObject* parent, const std::string& name, int depth, bool active) {
    platform::SceneObject* object = Child(parent, name, {}, active);
    auto* sprite = object->AddComponent<platform::AtlasImage>();
    sprite->SetDepth(depth);
    sprite->SetDimensions(1280, 720);
    return object;
}

// Makes a clickable sprite with a caption one depth above it, so the text isn't covered by its own
// button. The operation must be a name the target declares.
platform::PushButton* Button(platform::SceneObject* parent, const std::string& name, const std::string& caption,
                           platform::Vector3 at, int depth, platform::Component* target, const std::string& operation) {
    platform::SceneObject* object = Child(parent, name, at);
    auto* sprite = object->AddComponent<platform::AtlasImage>();
    sprite->SetDepth(depth);
    sprite->SetDimensions(160, 70);
    object->AddComponent<platform::UICollider>();
    auto* button = object->AddComponent<platform::PushButton>();
    button->onClick.push_back(platform::EventAction(target, operation));
    auto* label = Child(object, "Label")->AddComponent<platform::TextLabel>();
    label->SetDepth(depth + 1);
    label->SetText(caption);
    return button;
}

}  // namespace

void GachaPerformance::BuildScene(platform::Scene&) {
    platform::SceneManager& scenes = platform::Scenes();
    // Lives until the function returns and so spans the whole build. The show component is added
    // to an active object long before its handles are filled.
    platform::SceneManager::WakeBatch batch(scenes);
    platform::SceneObject* root = platform::WidgetRoot::Create("Gacha Root");
    // Over the room and its windows.
    root->AddComponent<platform::WidgetPanel>()->SetDepth(80);
    platform::SceneObject* showObject = Child(root, "GachaPerformance");
    auto* show = showObject->AddComponent<GachaPerformance>();

    for (const char* name : {"OpenFX_R", "OpenFX_SR", "OpenFX_UR"}) {
        platform::SceneObject* effect = Child(showObject, name, {}, false);
        effect->AddComponent<platform::AtlasImage>()->SetDepth(1);
        // Wrapped in std::string so that the texts are compared, not the pointers. The reference
        // picks the handle that belongs to this name.
        auto& field = std::string(name) == "OpenFX_R"    ? show->OpenFX_R
                      : std::string(name) == "OpenFX_SR" ? show->OpenFX_SR
                                                         : show->OpenFX_UR;
        field = effect->GetHandle();
    }

    platform::SceneObject* window = Child(showObject, "ItemWin", {}, false);
    window->AddComponent<platform::WidgetPanel>()->SetDepth(82);
    show->ItemWinGO = window->GetHandle();
    // If the template can't be loaded, resultItem stays empty; Show then skips the cell and still
    // plays the rest.
    if (FileManager::TemplatePtr cell = FileManager::LoadUI("UIItem")) {
        platform::SceneObject* made = scenes.CloneObjectAsChild(*window, *cell);
        made->SetName("Item");
        made->GetTransform().SetLocalPosition({0, 60, 0});
        if (auto* item = made->GetComponent<UIItem>()) show->resultItem = item->HandleOf<UIItem>();
    }
    auto* amount = Child(window, "Amount", {0, -60, 0})->AddComponent<platform::TextLabel>();
    amount->SetDepth(3);
    show->amountLabel = amount->HandleOf<platform::TextLabel>();
    Button(window, "Next", "下一個", {0, -180, 0}, 3, show, "Next");

    Button(showObject, "Skip", "跳過", {520, -300, 0}, 5, show, "Skip");
    auto* stars = Child(showObject, "Stars", {0, 200, 0})->AddComponent<platform::CellGrid>();
    stars->cellWidth = 60;
    stars->cellHeight = 60;
    show->starGrid = stars->HandleOf<platform::CellGrid>();
    // An inactive model for SetupStar, which clones it under the grid and switches the clones on.
    platform::SceneObject* star = Child(showObject, "Star", {}, false);
    star->AddComponent<platform::AtlasImage>()->SetDepth(4);
    show->starPrefab = star->GetHandle();

    // The covers above everything but the closing one's own moment.
    show->FadeInGO = Cover(showObject, "FadeIn", 90, true)->GetHandle();
    show->FadeGO = Cover(showObject, "Fade", 91, false)->GetHandle();
}
