#pragma once
// The stuff list: the player's weapons, armour pieces, cards or item stacks as stuff cells on a grid, one
// page kind at a time. The page kind chooses the collection, what is left out, the empty take-off cell,
// the controls shown, the owner the cells carry and what a click does; a sub-kind filters by the rows'
// type through the category panel. The cells are ordered by one of seventeen sort kinds in either
// direction, both remembered per page in client flags ("…SortType", "…AscendingSort").
//
//   UISelector* list = ...;   // from a copy of a list template
//   list->Open(UISelector::PageType::EquipArmor, 0, slot, [](UIItem* cell) { ... });
//   list->SelectSort(UISelector::SortType::Rare);   // stored, refilled, sorted
//
// Sort kind names are part of caption keys ("Sort" + name) and flag values; "CatergoryAll" and the other
// keys keep their spelling as the caption table has it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/player/DataType.h"
#include "game/server/api/EquipmentRecords.h"
#include "game/services/ui/BaseScrollView.h"
#include "platform/core/Json.h"
#include "platform/engine/Handle.h"

namespace platform {
class SceneObject;
class TemplateComponents;
class PushButton;
class TextLabel;
class WidgetPanel;
class ToggleSwitch;
}  // namespace platform

class ServerResponseObject;
class UIItem;
class UISelectorCategoryPanel;
class UISelectorSortPanel;

class UISelector : public BaseScrollView {
public:
    enum class PageType : int {
        Unknown = -1,
        EquipCard = 0,
        CardOverview = 1,
        SelectCardMaterial = 2,
        WeaponOverview = 3,
        EquipWeapon = 4,
        SelectWeaponQualityUpTarget = 5,
        SelectWeaponQualityUpMaterial = 6,
        ArmorOverview = 7,
        EquipArmor = 8,
        SelectArmorQualityUpTarget = 9,
        SelectArmorQualityUpMaterial = 10,
        ItemOverview = 11,
        SelectTransformStuffsMaterial = 12,
        TearWeapon = 13,
        TearArmor = 14,
    };

    enum class SortType : int {
        GetTime = 0,
        Amount = 1,
        AtkAlpha = 2,
        AtkBeta = 3,
        AtkGamma = 4,
        DefAlpha = 5,
        DefBeta = 6,
        DefGamma = 7,
        SP = 8,
        HP = 9,
        Def = 10,
        LV = 11,
        Limit = 12,
        Enhance = 13,
        Quality = 14,
        Rare = 15,
        ID = 16,
    };

    using ButtonClickCallback = std::function<void(UIItem*)>;

    // The value's name; nothing for a number that names no value.
    static std::optional<std::string_view> SortTypeName(int value);

    platform::Handle<platform::WidgetPanel> scrollViewPanel;
    platform::Handle<UISelectorCategoryPanel> categoryPanel;
    platform::Handle<platform::SceneObject> categoryObject;
    platform::Handle<platform::TextLabel> categoryLabel;
    platform::Handle<UISelectorSortPanel> sortPanel;
    platform::Handle<platform::SceneObject> sortObject;
    platform::Handle<platform::TextLabel> sortLabel;
    platform::Handle<platform::TextLabel> sortOrderLabel;
    platform::Handle<platform::ToggleSwitch> equippingToggle;
    platform::Handle<platform::SceneObject> TearStuffObject;
    platform::Handle<platform::SceneObject> TearStuffButtonsObject;
    platform::Handle<platform::PushButton> TearStuffConfirmButton;
    PageType selectType = PageType::Unknown;
    int selectSubType = 0;
    int SelectIndex = 0;
    // -1 while not loaded.
    int ascendingSort = -1;
    bool ShowEquipping = true;
    ButtonClickCallback buttonClickCallback;
    std::vector<std::string> tearUIDs;
    std::vector<int> tearIDs;
    static constexpr auto CopyMembers() {
        using S = UISelector;
        return std::tuple_cat(BaseScrollView::CopyMembers(),
                              platform::CopyRemapped(&S::scrollViewPanel, &S::categoryPanel, &S::categoryObject,
                                                     &S::categoryLabel, &S::sortPanel, &S::sortObject,
                                                     &S::sortLabel, &S::sortOrderLabel, &S::equippingToggle,
                                                     &S::TearStuffObject, &S::TearStuffButtonsObject,
                                                     &S::TearStuffConfirmButton));
    }

    // The data kind of the list sorted last, for every list of the engine; -1 at first.
    static ClientDataType& currentDataType();

    void Open(PageType type, int subType, int index, ButtonClickCallback callback);
    void UpdateList();
    void Close();
    void SetButtonClickCallback(ButtonClickCallback callback);

    PageType SelectType() const { return selectType; }
    void SetSelectType(PageType type);
    int SelectSubType() const { return selectSubType; }
    void SetSelectSubType(int subType);

    void OpenCategoryPanel();
    void CloseCategoryPanel();
    void SelectCategory(int subType);

    // The dismantle mode of the weapon and armour overview pages: the chosen pieces' uids and ids in
    // step, asked about (with a warning for rare pieces), sent in one "TearStuffsDown", then the tip, the
    // refresh, the rebuilt page and the list of materials received. Every rebuild of a dismantle page
    // marks the chosen pieces again and drops those it no longer lists, so only what is shown as chosen
    // is sent.
    void OpenTearStuffMode();
    void SelectTearStuffCallback(UIItem* item);
    void AskTearStuffsDown();
    void TearStuffsDownCallback(const ServerResponseObject& response);
    platform::Task successUpate(APIData::TearStuffsDownResponse tearStuffsDownResponse);
    void CloseTearStuffMode();

    // Sorting: the page's stored kind (read from its flag every time) and direction (cached until the
    // next Sort).
    SortType SelectSortType() const;
    void SetSelectSortType(SortType type);
    bool AscendingSort();
    void SetAscendingSort(bool ascending);
    void Sort() override;
    void OpenSortPanel();
    void CloseSortPanel();
    void SelectSort(SortType type);
    void ChangeSortOrder();
    void ChangeShowEquipping(bool show);

    // The comparisons of two grid children, one per sort kind.
    static int SortByGetTime(platform::SceneObject& a, platform::SceneObject& b);
    static int SortByAmount(platform::SceneObject& a, platform::SceneObject& b);
    static int SortByAtkAlpha(platform::SceneObject& a, platform::SceneObject& b);
    static int SortByAtkBeta(platform::SceneObject& a, platform::SceneObject& b);
    static int SortByAtkGamma(platform::SceneObject& a, platform::SceneObject& b);
    static int SortByDefAlpha(platform::SceneObject& a, platform::SceneObject& b);
    static int SortByDefBeta(platform::SceneObject& a, platform::SceneObject& b);
    static int SortByDefGamma(platform::SceneObject& a, platform::SceneObject& b);
    static int SortBySP(platform::SceneObject& a, platform::SceneObject& b);
    static int SortByHP(platform::SceneObject& a, platform::SceneObject& b);
    static int SortByDef(platform::SceneObject& a, platform::SceneObject& b);
    static int SortByLV(platform::SceneObject& a, platform::SceneObject& b);
    static int SortByLimit(platform::SceneObject& a, platform::SceneObject& b);
    static int SortByEnhance(platform::SceneObject& a, platform::SceneObject& b);
    static int SortByQuality(platform::SceneObject& a, platform::SceneObject& b);
    static int SortByRare(platform::SceneObject& a, platform::SceneObject& b);
    static int SortByID(platform::SceneObject& a, platform::SceneObject& b);

    // The page's flag keys: stem + "SortType" / "AscendingSort"; "" for a page that keeps none.
    std::string SortFlagStem() const;
    // The data kind the page's comparisons use.
    ClientDataType SortDataType() const;

    static void DeclareOperations(platform::OperationTable& ops);
    static void RegisterTemplateType(platform::TemplateComponents& types);
    // Links a template node's named parts to the list (for the lists derived from it too).
    static void LinkParts(UISelector* list, platform::SceneObject& object, const platform::Json& properties);

private:
    void LoadUIItem();
    void Init();
    void AddEmptyObject();
    // On a dismantle page: marks the chosen cells, drops chosen pieces the page no longer offers, and
    // enables the confirm button exactly while something is chosen.
    void KeepTearSelection();
    void EnableTearConfirm();
    void ShowTearResult(const APIData::TearStuffsDownResponse& reply);
    // The cell at the position, made from the template when there is none; null without a template.
    UIItem* CellAt(int position);
};
