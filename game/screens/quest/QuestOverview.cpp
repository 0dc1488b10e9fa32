/*
 * Runs the quest window from server reply to stage choice. Opening it sends a request, and the
 * reply replaces the progress kept in ClientData, from which the area cards and then the stage
 * cards are built. Cards hold no pointer to the window: their toggles and taps look it up among
 * their parents and hand themselves over, so a card works only beneath it. Choosing an area
 * rebuilds the stage list, and choosing a stage fills the lobby's stage information panel.
 * Progress has to be stored before any card is built, because both the unlock checks and the stars
 * read it.
 */
#include "game/screens/quest/QuestOverview.h"

#include <algorithm>

#include "game/data/player/ClientData.h"
#include "game/data/tables/AreaInfoData.h"
#include "game/lobby/LobbyMode.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/screens/quest/QuestInformation.h"
#include "game/server/ServerAPI.h"
#include "game/server/api/RewardRecords.h"
#include "game/server/ReplyLog.h"
#include "game/services/Caption.h"
#include "game/services/ui/LoadingPanel.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/UIUtility.h"
#include "platform/engine/Engine.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/ui/ToggleSwitch.h"

namespace {

// Holds a handle rather than a pointer, so a lookup after the window is gone can yield null.
struct QuestOverviewSlot {
    platform::Handle<QuestOverview> instance;
};

// Looked up afresh on each call and null without a lobby or panel, so callers test the result
// before using it.
QuestInformation* StageInformation() {
    LobbyMode* lobby = LobbyMode::instance();
    return lobby ? lobby->questInformation.Get() : nullptr;
}

LoadingPanel* Busy() {
    LobbyMode* lobby = LobbyMode::instance();
    return lobby ? lobby->loadingPanel.Get() : nullptr;
}

// Progress is keyed by decimal text, first area and then stage, so area 2, stage 5 is found under
// "2" and then "5". The result points into ClientData's progress and must not be kept, since the
// next successful reply replaces that data. Null means the stage has no entry, while an empty list
// means an entry without stars.
const std::vector<int>* StarsOf(int area, int stage) {
    const auto& progress = ClientData::instance().progress;
    if (!progress) return nullptr;
    auto a = progress->find(std::to_string(area));
    if (a == progress->end()) return nullptr;
    auto s = a->second.find(std::to_string(stage));
    return s == a->second.end() ? nullptr : &s->second;
}

// Only the presence of the key counts: a stage recorded with an empty star list still counts as
// reached.
bool HasStage(int area, int stage) {
    const auto& progress = ClientData::instance().progress;
    if (!progress) return false;
    auto a = progress->find(std::to_string(area));
    return a != progress->end() && a->second.count(std::to_string(stage)) > 0;
}

// Every stage of the area is in the progress. An area whose stages cannot be read counts as not cleared.
bool Cleared(int area) {
    const auto& progress = ClientData::instance().progress;
    if (!progress || !progress->count(std::to_string(area))) return false;
    const StageInfoData::StageList* stages = StageInfoData::GetStageInfos(area);
    // Without the empty check the loop below would run zero times and the area would pass as
    // cleared.
    if (!stages || stages->empty()) return false;
    for (const auto& stage : *stages)
        if (!HasStage(area, stage.id)) return false;
    return true;
}

}  // namespace

QuestOverview* QuestOverview::Registered() {
    QuestOverview* overview = platform::Engine::Require().Single<QuestOverviewSlot>().instance.Get();
    // The handle may still resolve to a window already marked destroyed, so that state is tested
    // as well.
    return overview && !overview->IsDestroyed() ? overview : nullptr;
}

// The window that wakes last takes the slot, replacing an earlier one.
void QuestOverview::WhenWoken() {
    platform::Engine::Require().Single<QuestOverviewSlot>().instance = HandleOf<QuestOverview>();
}

// Prepares an empty window and then asks for the data; the lists stay empty until the reply
// arrives. The loading panel opened here is closed by the reply handler, on success or through
// Fail.
void QuestOverview::Open(CloseCallback closeCallback) {
    if (QuestInformation* info = StageInformation()) info->CloseStageInfo();
    OpenWindow(std::move(closeCallback), kKeepDepth, false);
    if (platform::WidgetPanel* popUp = starConditionPanel.Get()) {
        // The pop-up goes one above this window, or to the information panel's depth if that is
        // greater. With the window at 10, an information panel at 8 gives 11 and one at 15 gives
        // 15.
        int depth = panel ? panel->Depth() + 1 : 0;
        if (QuestInformation* info = StageInformation())
            if (info->panel && info->panel->Depth() > depth) depth = info->panel->Depth();
        popUp->SetDepth(depth);
    }
    UIUtility::PopUp(main.Get(), 0.15f, "SFX/connect");
    ClearAreaList();
    ClearStageList();
    if (LoadingPanel* busy = Busy()) busy->Open();
    // The reply may come after the window is destroyed, so the callback captures a handle and does
    // nothing when it no longer resolves.
    platform::Handle<QuestOverview> self = HandleOf<QuestOverview>();
    ServerAPI::GetAreaListAndProgress([self](std::shared_ptr<ServerResponseObject> response) {
        if (QuestOverview* overview = self.Get()) overview->GetAreaListAndProgressCallback(*response);
    });
}

// Checks run from transport failure to empty body to the judged verdict, and each failure leaves
// through Fail, before the stored progress is touched.
void QuestOverview::GetAreaListAndProgressCallback(const ServerResponseObject& response) {
    if (response.IsFailed || response.IsDisconnect) return Fail(Caption::Get("responseFailedOrDisconnect"));
    if (response.Result.empty()) return Fail(Caption::Get("responseIsNullOrEmpty"));
    ReplyLog::Warning(response.Result);
    auto judged = ServerAPI::Judge<APIData::AreaListAndProgressResponse>(response);
    if (judged.verdict != ServerAPI::Verdict::Success) {
        std::string text = Caption::Get("responseGetAreaListAndProgressFailed");
        // When the reply carries its own result text, it is added on a new line below the general
        // message.
        if (judged.record && !judged.record->result.empty()) text += "\n" + judged.record->result;
        return Fail(text);
    }
    // Must come before SetupArea, which reads this progress through Cleared. A reply without
    // progress stores an empty map, so areas that depend on a previous area stay hidden instead of
    // being judged by old data.
    ClientData::instance().progress =
        judged.record->progress ? *judged.record->progress : ClientDataRecords::StageProgress{};
    SetupArea(judged.record->openArea);
    if (LoadingPanel* busy = Busy()) busy->Close();
}

// Shared exit for every failed reply: it shows the message, removes the loading panel that Open
// raised and closes the window. The message box is skipped without a lobby, but the window closes
// all the same.
void QuestOverview::Fail(const std::string& text) {
    if (LobbyMode* lobby = LobbyMode::instance())
        if (MsgBoxPanel* box = lobby->msgBoxPanel.Get()) box->Show("系統", text, nullptr, nullptr, nullptr);
    if (LoadingPanel* busy = Busy()) busy->Close();
    Close();
}

// Builds a card for each opened area whose previous areas are all cleared, then turns on one
// card's toggle. A missing id list leaves the area list empty.
void QuestOverview::SetupArea(const std::optional<std::vector<int>>& openAreaID) {
    ClearAreaList();
    BaseScrollView* list = areaSelector.Get();
    if (!openAreaID || !list) return;
    for (int id : *openAreaID) {
        // An area without a table row has no known requirements and so counts as unlocked. With a
        // row, one uncleared previous area is enough to hide it: if prevArea is {1, 2} and only 1
        // is cleared, no card is made.
        const AreaInfoData::AreaInfoDataInfo* row = AreaInfoData::GetInstance().GetAreaInfoInfo(id);
        bool unlocked = true;
        if (row)
            for (int previous : row->prevArea)
                if (!Cleared(previous)) {
                    unlocked = false;
                    break;
                }
        if (!unlocked) continue;
        auto* card = dynamic_cast<QuestAreaCard*>(list->CreateObject());
        if (!card) continue;
        card->SetupUID(std::to_string(id));
        card->Open(id);
        list->AddObject(card);
    }
    list->Refresh(1);
    auto& rows = list->GetObjects();
    // Walks from the end so that the last suitable area is preselected.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        auto* card = dynamic_cast<QuestAreaCard*>(it->Get());
        if (!card) continue;
        // QuestAreaCard::Setup activates DisableObject when the player's level reaches the area's
        // limit, so an inactive one marks an area the player is too low for. A card without that
        // object is not held back.
        if (card->DisableObject && !card->DisableObject->ActiveSelf()) continue;
        auto* toggle = card->Object().GetComponent<platform::ToggleSwitch>();
        if (!toggle) continue;
        toggle->Set(true, true);
        break;
    }
}

// Switching areas can report both the card turned off and the one turned on; only the latter
// rebuilds the list. The stage information is closed too, as it may show a stage of the area being
// left.
void QuestOverview::SelectArea(QuestAreaCard* areaCard, bool on) {
    if (!on || !areaCard) return;
    ClearStageList();
    if (QuestInformation* info = StageInformation()) info->CloseStageInfo();
    BaseScrollView* list = stageSelector.Get();
    if (!list) return;
    const int area = areaCard->AreaID();
    if (const StageInfoData::StageList* stages = StageInfoData::GetStageInfos(area))
        for (const auto& stage : *stages) {
            // A stage flagged with prevStage needs the stage numbered one lower in the progress:
            // stage 3 appears only once stage 2 of the same area is recorded. Stages without the
            // flag are always listed.
            if (stage.prevStage && !HasStage(area, stage.id - 1)) continue;
            auto* card = dynamic_cast<QuestStageCard*>(list->CreateObject());
            if (!card) continue;
            card->SetupUID(std::to_string(stage.id));
            card->Open(area, stage.id);
            list->AddObject(card);
        }
    list->Refresh(1);
    auto& rows = list->GetObjects();
    // Preselects the last listed stage that has a toggle, which is the furthest one unlocked when
    // the table is in ascending order.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        auto* toggle = it->Get() ? it->Get()->Object().GetComponent<platform::ToggleSwitch>() : nullptr;
        if (!toggle) continue;
        toggle->Set(true, true);
        break;
    }
}

void QuestOverview::SelectStage(QuestStageCard* stageCard, bool on) {
    if (!stageCard) return;
    // Follows the toggle both ways, so it has to run before the early return below; otherwise a
    // deselected card would keep its stars tappable.
    if (platform::UICollider* stars = stageCard->starConditionCollider.Get()) stars->SetEnabled(on);
    if (!on) return;
    if (QuestInformation* info = StageInformation()) {
        // The panel is filled before it is opened, so it does not open on the previous stage's
        // data.
        info->SetupStageInfo(stageCard->areaID, stageCard->stageID, "");
        info->Open();
    }
}

// Fills one line per star condition of the stage and shows the pop-up. A stage without a table row
// or without conditions opens nothing. If the grid or the prefab is missing, the pop-up still
// opens, with its lines left as they were.
void QuestOverview::OpenStarConditionInfo(QuestStageCard* stageCard) {
    platform::WidgetPanel* popUp = starConditionPanel.Get();
    if (!popUp || !stageCard) return;
    const StageInfoData::StageInfoDataInfo* row = StageInfoData::GetStageInfo(stageCard->areaID, stageCard->stageID);
    if (!row || row->starCondition.empty()) return;
    platform::UILayout* grid = starConditionGrid.Get();
    QuestStarConditionLabel* prefab = starConditionPrefab.Get();
    if (grid && prefab) {
        const size_t count = row->starCondition.size();
        for (size_t i = 0; i < count; ++i) {
            // Lines are cloned only when the list is too short and are reused by later openings. A
            // clone lacking the label component still adds an empty handle, which keeps indexes
            // matched to conditions and lets this loop end.
            while (starConditionLabels.size() <= i) {
                platform::SceneObject* made = platform::Scenes().CloneObject(prefab->Object(), &grid->Object());
                auto* line = made->GetComponent<QuestStarConditionLabel>();
                starConditionLabels.push_back(line ? line->HandleOf<QuestStarConditionLabel>()
                                                   : platform::Handle<QuestStarConditionLabel>());
            }
            // The row has parameter lists for the first three conditions only; from the fourth on,
            // the description is asked for without parameters.
            const std::vector<int>* params = i == 0   ? &row->conditionParam1
                                             : i == 1 ? &row->conditionParam2
                                             : i == 2 ? &row->conditionParam3
                                                      : nullptr;
            const auto type = row->starCondition[i];
            if (QuestStarConditionLabel* line = starConditionLabels[i].Get()) {
                line->Setup(ClientData::instance().IsStageStarCompleted(stageCard->areaID, stageCard->stageID, type),
                            Caption::GetStarConditionDescription(static_cast<int>(type),
                                                                 params ? std::optional<std::vector<int>>(*params)
                                                                        : std::nullopt));
                line->Object().SetActive(true);
            }
        }
        for (size_t i = count; i < starConditionLabels.size(); ++i)
            if (QuestStarConditionLabel* line = starConditionLabels[i].Get()) line->Object().SetActive(false);
        grid->Reposition();
    }
    UIUtility::PopUp(starConditionMain.Get(), 0.15f, "SFX/connect");
    popUp->Object().SetActive(true);
}

// Only hides the pop-up; its lines stay in starConditionLabels for the next opening.
void QuestOverview::CloseStarConditionInfo() {
    if (platform::WidgetPanel* popUp = starConditionPanel.Get()) popUp->Object().SetActive(false);
}

void QuestOverview::Close() {
    if (QuestInformation* info = StageInformation()) info->CloseStageInfo();
    // The base class must be named here, since a plain Close() would call this method again
    // without end.
    ScreenWindow::Close();
}

void QuestOverview::ClearAreaList() {
    if (BaseScrollView* list = areaSelector.Get()) list->Clear();
}

void QuestOverview::ClearStageList() {
    if (BaseScrollView* list = stageSelector.Get()) list->Clear();
}

// The id is stored before the lookup, so a card without a table row still knows its area, though
// its labels are left untouched.
void QuestAreaCard::Setup(int id) {
    areaID = id;
    const AreaInfoData::AreaInfoDataInfo* row = AreaInfoData::GetInstance().GetAreaInfoInfo(id);
    if (!row) return;
    if (platform::TextLabel* l = NameLabel.Get()) l->SetText(Caption::GetAreaName(id));
    if (platform::TextLabel* l = InfoLabel.Get()) l->SetText(Caption::GetAreaInfo(id));
    // Active once the level requirement is met, despite the name: with a limit of 10, level 10
    // shows the object and level 9 hides it. SetupArea relies on this state when it picks the area
    // to preselect.
    if (platform::SceneObject* d = DisableObject.Get())
        d->SetActive(ClientData::instance().GetPlayerLevel() >= row->levelLimit);
    areaID = row->id;
}

void QuestAreaCard::Open(int id) {
    Setup(id);
    Object().SetActive(true);
}

void QuestAreaCard::OnToggle(bool on) {
    if (auto* overview = Object().GetComponentInParent<QuestOverview>()) overview->SelectArea(this, on);
}

// Fills the card from the stage's table row and the player's stored stars. Without a row the ids
// are still set and the row copy is emptied, so nothing of an earlier stage remains in it.
void QuestStageCard::Setup(int area, int stage) {
    areaID = area;
    stageID = stage;
    const StageInfoData::StageInfoDataInfo* row = StageInfoData::GetStageInfo(area, stage);
    stageInfoDataInfo = row ? std::optional<StageInfoData::StageInfoDataInfo>(*row) : std::nullopt;
    if (!row) return;
    if (platform::TextLabel* l = NameLabel.Get()) l->SetText(Caption::GetStageName(area, stage));
    if (platform::TextLabel* l = InformationLabel.Get()) l->SetText(Caption::GetStageInfo(area, stage));
    if (!StarSprites.empty()) {
        const std::vector<int>* won = StarsOf(area, stage);
        const size_t conditions = row->starCondition.size();
        // Sprites pair with conditions by position, and conditions beyond the number of sprites
        // are not drawn.
        for (size_t i = 0; i < conditions && i < StarSprites.size(); ++i) {
            platform::AtlasImage* star = StarSprites[i].Get();
            if (!star) continue;
            star->Object().SetActive(true);
            star->SetSpriteName(StarUncompeleteSpriteName);
            const int type = static_cast<int>(row->starCondition[i]);
            // The progress lists the types of the conditions met, not their positions. With
            // conditions {4, 7} and stored stars {7}, only the second sprite becomes complete. A
            // stage without an entry keeps them all incomplete.
            if (won && std::find(won->begin(), won->end(), type) != won->end())
                star->SetSpriteName(StarCompeleteSpriteName);
        }
        // Sprites without a condition are hidden: two conditions on a card with three sprites
        // leave the third invisible.
        for (size_t i = conditions; i < StarSprites.size(); ++i)
            if (platform::AtlasImage* star = StarSprites[i].Get()) star->Object().SetActive(false);
    }
    if (platform::TextLabel* l = LevelLabel.Get()) l->SetText(std::to_string(row->level));
}

void QuestStageCard::Open(int area, int stage) {
    Setup(area, stage);
    Object().SetActive(true);
}

// Passes on both on and off, because the window needs the off change to disable the stars'
// collider.
void QuestStageCard::OnToggle(bool on) {
    if (auto* overview = Object().GetComponentInParent<QuestOverview>()) overview->SelectStage(this, on);
}

void QuestStageCard::OnStarsTapped() {
    if (auto* overview = Object().GetComponentInParent<QuestOverview>()) overview->OpenStarConditionInfo(this);
}

void QuestStarConditionLabel::Setup(bool completed, const std::string& text) {
    if (platform::AtlasImage* s = starSprite.Get()) s->SetSpriteName(completed ? completedSpriteName : uncompletedSpriteName);
    if (platform::TextLabel* l = conditionLabel.Get()) l->SetText(text);
}

void QuestAreaCard::DeclareOperations(platform::OperationTable& ops) {
    // The operation shares its name with the window's method but is bound to the card's handler,
    // which adds the card itself as the argument.
    ops.Add("SelectArea", &QuestAreaCard::OnToggle);
}

void QuestStageCard::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("SelectStage", &QuestStageCard::OnToggle);
    ops.Add("OpenStarConditionInfo", &QuestStageCard::OnStarsTapped);
}

void QuestOverview::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Close", &QuestOverview::Close);
    ops.Add("CloseStarConditionInfo", &QuestOverview::CloseStarConditionInfo);
}

// Registers a builder for each template type; each adds its component to the object and fills the
// fields from the template's JSON keys. The star condition lines are not linked here, since
// OpenStarConditionInfo makes them from the prefab on demand.
void QuestOverview::RegisterTemplateTypes(platform::TemplateComponents& types) {
    using ScreenTemplates::Link;
    using ScreenTemplates::LinkObject;
    types.Register("QuestOverview", [](platform::SceneObject& o, const platform::Json& p,
                                       const platform::AssetResolver&) -> platform::Status {
        auto* w = o.AddComponent<QuestOverview>();
        Link(o, p, "panel", w->panel);
        LinkObject(o, p, "main", w->main);
        LinkObject(o, p, "areaObject", w->areaObject);
        Link(o, p, "areaSelector", w->areaSelector);
        LinkObject(o, p, "stageObject", w->stageObject);
        Link(o, p, "stageSelector", w->stageSelector);
        Link(o, p, "starConditionPanel", w->starConditionPanel);
        LinkObject(o, p, "starConditionMain", w->starConditionMain);
        Link(o, p, "starConditionGrid", w->starConditionGrid);
        Link(o, p, "starConditionPrefab", w->starConditionPrefab);
        return platform::Success();
    });
    // One list type serves both selectors; what a list holds depends on the prefab linked to it.
    // SetupArea and SelectArea cast the created objects and skip those of another card type.
    types.Register("QuestListView", [](platform::SceneObject& o, const platform::Json& p,
                                       const platform::AssetResolver&) -> platform::Status {
        auto* v = o.AddComponent<BaseScrollView>();
        Link(o, p, "Grid", v->Grid);
        Link(o, p, "ObjectPrefab", v->ObjectPrefab);
        return platform::Success();
    });
    types.Register("QuestAreaCard", [](platform::SceneObject& o, const platform::Json& p,
                                       const platform::AssetResolver&) -> platform::Status {
        auto* c = o.AddComponent<QuestAreaCard>();
        Link(o, p, "NameLabel", c->NameLabel);
        Link(o, p, "InfoLabel", c->InfoLabel);
        LinkObject(o, p, "DisableObject", c->DisableObject);
        return platform::Success();
    });
    types.Register("QuestStageCard", [](platform::SceneObject& o, const platform::Json& p,
                                        const platform::AssetResolver&) -> platform::Status {
        auto* c = o.AddComponent<QuestStageCard>();
        Link(o, p, "NameLabel", c->NameLabel);
        Link(o, p, "InformationLabel", c->InformationLabel);
        Link(o, p, "LevelLabel", c->LevelLabel);
        ScreenTemplates::LinkList(o, p, "StarSprites", c->StarSprites);
        Link(o, p, "starConditionCollider", c->starConditionCollider);
        // A missing key or a value that is not text leaves the sprite name empty, as it was
        // constructed.
        if (auto it = p.find("StarCompeleteSpriteName"); it != p.end() && it->is_string())
            c->StarCompeleteSpriteName = it->get<std::string>();
        if (auto it = p.find("StarUncompeleteSpriteName"); it != p.end() && it->is_string())
            c->StarUncompeleteSpriteName = it->get<std::string>();
        return platform::Success();
    });
    types.Register("QuestStarConditionLabel", [](platform::SceneObject& o, const platform::Json& p,
                                                 const platform::AssetResolver&) -> platform::Status {
        auto* c = o.AddComponent<QuestStarConditionLabel>();
        Link(o, p, "starSprite", c->starSprite);
        Link(o, p, "conditionLabel", c->conditionLabel);
        if (auto it = p.find("completedSpriteName"); it != p.end() && it->is_string())
            c->completedSpriteName = it->get<std::string>();
        if (auto it = p.find("uncompletedSpriteName"); it != p.end() && it->is_string())
            c->uncompletedSpriteName = it->get<std::string>();
        return platform::Success();
    });
    types.Register("QuestSectionPage", [](platform::SceneObject& o, const platform::Json&,
                                          const platform::AssetResolver&) -> platform::Status {
        o.AddComponent<QuestSectionPage>();
        return platform::Success();
    });
}
