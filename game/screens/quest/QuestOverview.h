#pragma once
// The quest window: the areas the server opened and the player unlocked, the unlocked stages of the
// selected area with their stars, and the pop-up of a stage's star conditions. Every opening asks the
// server for the progress ("GetAreaListAndProgress") and rebuilds both lists from it and the area and
// stage tables; selecting a stage fills the room's stage information panel. The misspelt sprite-name
// fields ("Compelete") are kept as the templates name them.
//
//   lobby->OpenQuestOverviewPanel();           // made once from "QuestOverview", then Open(nothing)
//   overview->SelectArea(card, true);          // an area card's toggle
#include <functional>
#include <string>
#include <vector>

#include "game/data/tables/StageInfoData.h"
#include "game/screens/ScreenWindow.h"
#include "game/services/ui/BaseScrollView.h"
#include "game/services/ui/BaseScrollViewObject.h"
#include "platform/engine/Handle.h"
#include "platform/ui/UICollider.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UILayout.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/AtlasImage.h"
#include "platform/ui/TextureImage.h"

namespace platform {
class OperationTable;
class TemplateComponents;
}  // namespace platform

class ServerResponseObject;

class QuestAreaCard : public BaseScrollViewObject {
public:
    platform::Handle<platform::TextLabel> NameLabel;
    platform::Handle<platform::TextLabel> InfoLabel;
    platform::Handle<platform::SceneObject> DisableObject;
    platform::Handle<platform::TextureImage> MapTexture;
    platform::Handle<platform::TextLabel> leftTimeLabel;
    int areaID = 0;
    static constexpr auto CopyMembers() {
        using C = QuestAreaCard;
        return std::tuple_cat(BaseScrollViewObject::CopyMembers(),
                              platform::CopyRemapped(&C::NameLabel, &C::InfoLabel, &C::DisableObject, &C::MapTexture,
                                                     &C::leftTimeLabel));
    }

    int AreaID() const { return areaID; }
    void Setup(int id);
    void Open(int id);
    // The card's toggle: hands the change to its window.
    void OnToggle(bool on);
    static void DeclareOperations(platform::OperationTable& ops);
};

class QuestStageCard : public BaseScrollViewObject {
public:
    platform::Handle<platform::TextLabel> NameLabel;
    platform::Handle<platform::TextLabel> InformationLabel;
    platform::Handle<platform::TextLabel> LevelLabel;
    std::vector<platform::Handle<platform::AtlasImage>> StarSprites;
    platform::Handle<platform::UICollider> starConditionCollider;
    int areaID = 0;
    int stageID = 0;
    std::string StarCompeleteSpriteName;
    std::string StarUncompeleteSpriteName;
    std::optional<StageInfoData::StageInfoDataInfo> stageInfoDataInfo;
    static constexpr auto CopyMembers() {
        using C = QuestStageCard;
        return std::tuple_cat(BaseScrollViewObject::CopyMembers(),
                              platform::CopyRemapped(&C::NameLabel, &C::InformationLabel, &C::LevelLabel,
                                                     &C::StarSprites, &C::starConditionCollider));
    }

    void Setup(int area, int stage);
    void Open(int area, int stage);
    void OnToggle(bool on);
    // The tap on the card's stars.
    void OnStarsTapped();
    static void DeclareOperations(platform::OperationTable& ops);
};

class QuestStarConditionLabel : public platform::Component {
public:
    platform::Handle<platform::AtlasImage> starSprite;
    platform::Handle<platform::TextLabel> conditionLabel;
    std::string completedSpriteName;
    std::string uncompletedSpriteName;
    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&QuestStarConditionLabel::starSprite, &QuestStarConditionLabel::conditionLabel);
    }

    void Setup(bool completed, const std::string& text);
};

// A page of the quest templates; it has nothing of its own.
class QuestSectionPage : public platform::Component {};

class QuestOverview : public ScreenWindow {
public:
    platform::Handle<platform::WidgetPanel> panel;
    platform::Handle<platform::SceneObject> main;
    platform::Handle<platform::SceneObject> areaObject;
    platform::Handle<BaseScrollView> areaSelector;
    platform::Handle<platform::SceneObject> stageObject;
    platform::Handle<BaseScrollView> stageSelector;
    platform::Handle<platform::WidgetPanel> starConditionPanel;
    platform::Handle<platform::SceneObject> starConditionMain;
    platform::Handle<platform::UILayout> starConditionGrid;
    std::vector<platform::Handle<QuestStarConditionLabel>> starConditionLabels;
    platform::Handle<QuestStarConditionLabel> starConditionPrefab;
    static constexpr auto CopyMembers() {
        using Q = QuestOverview;
        return platform::CopyRemapped(&Q::panel, &Q::main, &Q::areaObject, &Q::areaSelector, &Q::stageObject,
                                      &Q::stageSelector, &Q::starConditionPanel, &Q::starConditionMain,
                                      &Q::starConditionGrid, &Q::starConditionLabels, &Q::starConditionPrefab);
    }

    // The room's overview, registered when it wakes; null without one.
    static QuestOverview* Registered();
    void Open(CloseCallback closeCallback);
    void Close();
    void SelectArea(QuestAreaCard* areaCard, bool on);
    void SelectStage(QuestStageCard* stageCard, bool on);
    void OpenStarConditionInfo(QuestStageCard* stageCard);
    void CloseStarConditionInfo();

    void GetAreaListAndProgressCallback(const ServerResponseObject& response);
    void SetupArea(const std::optional<std::vector<int>>& openAreaID);
    void ClearAreaList();
    void ClearStageList();

    static void DeclareOperations(platform::OperationTable& ops);
    static void RegisterTemplateTypes(platform::TemplateComponents& types);

protected:
    void WhenWoken() override;

private:
    void Fail(const std::string& text);
};
