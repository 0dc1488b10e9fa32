/*
 * Fills the battle statistics window from the totals held by the ArenaReferee instance. Opening
 * the panel builds its rows once, then starts a coroutine that refreshes them and lays the grids,
 * the table and the scroll list out again. Each row refreshes through a task of its own, which
 * works out the column's largest total and sets the rank title, name, bar and number. The tasks
 * run on CoroutineHub across frames, so they look up the referee and check their own handle again
 * after waiting. The registration at the end builds the components from template data.
 */
#include "game/screens/result/StageAnalyticsPanel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/arena/ArenaReferee.h"
#include "game/arena/ArenaRoomQueries.h"
#include "game/fighters/ActionActor.h"
#include "game/realtime/ArenaNetwork.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/services/Caption.h"
#include "game/services/CoroutineHub.h"
#include "game/services/ui/UIUtility.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/ui/CellGrid.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/ValueBar.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/CellTable.h"

namespace {

using Type = StageAnalyticsDataObject::StageAnalyticsDataType;

// Returns the total with the sign the referee keeps; the caller takes the absolute value, so
// logged hits adding up to -300 show as 300.
int Total(const ArenaReferee& referee, Type type, const std::string& name) {
    switch (type) {
        case Type::Damage:
            return referee.GetTotalDamage(name);
        case Type::Heal:
            return referee.GetTotalHeal(name);
        case Type::BeDamaged:
            return referee.GetTotalBeDamaged(name);
        case Type::Unknown:
            break;
    }
    return 0;
}

// A single-precision value in the general format: seven significant digits at most.
std::string General(float v) {
    // The longest results, such as -1.234567e+38, fit easily. 300 prints as 300 without decimals,
    // but 12345678 has more than seven digits and prints as 1.234568e+07.
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", static_cast<double>(v));
    return text;
}

// A fighter that is missing from actorNetwork, or whose network or actor handle is empty, counts
// as not on the local team, so its name takes the enemy colour.
bool OnLocalTeam(const ArenaReferee& referee, const std::string& fighterName) {
    auto it = referee.actorNetwork.find(fighterName);
    ArenaNetwork* network = it == referee.actorNetwork.end() ? nullptr : it->second.Get();
    ActionActor* fighter = network ? network->actionActorScript.Get() : nullptr;
    if (!fighter) return false;
    return fighter->myTeam ==
           arena_room::MemberInt(platform::net::MultiplayerClient::Get().LocalPlayer(), "Team");
}

}  // namespace

// The type and name must be stored before Refresh, because the task it starts reads both from the
// row.
void StageAnalyticsDataObject::Setup(StageAnalyticsDataType _type, const std::string& _targetName) {
    type = _type;
    targetName = _targetName;
    Refresh();
}

void StageAnalyticsDataObject::Open(StageAnalyticsDataType _type, const std::string& _targetName) {
    Setup(_type, _targetName);
    Open();
}

void StageAnalyticsDataObject::Open() {
    Object().SetActive(true);
}

void StageAnalyticsDataObject::Refresh() {
    if (CoroutineHub* hub = CoroutineHub::GetInstance()) hub->RunTask(RefreshTask());
}

platform::Task StageAnalyticsDataObject::RefreshTask() {
    // Taken before the wait, since the hub and not the row runs this task: once it resumes, the
    // members may only be touched if this handle still resolves.
    const platform::Handle<StageAnalyticsDataObject> self = HandleOf<StageAnalyticsDataObject>();
    {
        // The referee pointer stays inside this block so that it can't be carried across the wait.
        // A player who is no longer listed ends the task here, and the row keeps what it last
        // showed.
        ArenaReferee* referee = ArenaReferee::Instance();
        if (!referee || !referee->playerList.Has(targetName)) co_return;
    }
    co_await platform::NextFrame{};
    // The row or the arena may be gone by now.
    if (!self) co_return;
    ArenaReferee* referee = ArenaReferee::Instance();
    if (!referee || !referee->playerList.Has(targetName)) co_return;

    if (platform::TextLabel* rank = rankLabel.Get())
        rank->SetText(
            Caption::Get("RankTitle_" + std::to_string(referee->playerRankLevelList.Get(targetName))));
    if (platform::TextLabel* name = nameLabel.Get()) {
        name->SetText(referee->playerList.Get(targetName));
        if (OnLocalTeam(*referee, targetName))
            name->SetColor(targetName == ArenaReferee::LocalFighterName() ? playerNameColor : otherNameColor);
        else
            name->SetColor(enemyNameColor);
    }
    // Each row scans the whole player list for itself. With totals of 300, 150 and 0, the second
    // player's row ends with maxValue 300 and value 150, so its bar stands at 0.5. Because
    // maxValue survives between refreshes, a row that once saw 400 still divides by 400 after that
    // player has left: 200 then gives 0.5.
    if (type != Type::Unknown)
        for (const auto& [fighterName, displayName] : referee->playerList) {
            const float total = static_cast<float>(std::abs(Total(*referee, type, fighterName)));
            maxValue = std::max(maxValue, total);
            if (fighterName == targetName) value = total;
        }
    // With no totals yet the largest is 0, and the check avoids dividing 0 by 0, which would give
    // the bar a NaN.
    if (platform::ValueBar* bar = valueBar.Get()) bar->SetValue(maxValue == 0 ? 0 : value / maxValue);
    if (platform::TextLabel* label = valueLabel.Get()) label->SetText(General(value));
}

void StageAnalyticsDataObject::UpdateValueLabel() {
    platform::ValueBar* bar = valueBar.Get();
    platform::TextLabel* label = valueLabel.Get();
    if (!bar || !label) return;
    label->SetText(std::to_string(static_cast<int>(bar->Value() * value)));
}

void StageAnalyticsDataObject::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("UpdateValueLabel", &StageAnalyticsDataObject::UpdateValueLabel);
}

// Replaces the callback of the previous opening. Init must come before the Refresh task, which
// walks the rows Init made.
void StageAnalyticsPanel::Open(bool showBackMask, Callback _closeCallback) {
    closeCallback = std::move(_closeCallback);
    UIUtility::FadeIn(&Object(), 0, 0.25f, "SFX/alert");
    if (platform::SceneObject* mask = backMask.Get()) mask->SetActive(showBackMask);
    if (!isInit) Init();
    if (CoroutineHub* hub = CoroutineHub::GetInstance()) hub->RunTask(Refresh());
    Object().SetActive(true);
}

// Makes rows for the players listed at the first opening; someone who joins later gets none.
void StageAnalyticsPanel::Init() {
    isInit = true;
    if (!dataPrefab) return;
    struct Column {
        platform::CellGrid* grid;
        Type type;
    };
    const Column columns[] = {{damageGrid.Get(), Type::Damage},
                              {healGrid.Get(), Type::Heal},
                              {beDamagedGrid.Get(), Type::BeDamaged}};
    for (const Column& c : columns)
        if (c.grid) c.grid->hideInactive = false;
    if (ArenaReferee* referee = ArenaReferee::Instance()) {
        // Counts only players found in actorNetwork, so a skipped one leaves no gap: if the second
        // of four is skipped, the others take rows 0, 1 and 2. The columns share the index, which
        // keeps a player on the same row in each.
        size_t index = 0;
        for (const auto& [fighterName, displayName] : referee->playerList) {
            if (!referee->actorNetwork.contains(fighterName)) {
                platform::Log::Warning(fighterName + " not in actorNetwork");
                continue;
            }
            for (const Column& c : columns) {
                if (!c.grid) continue;
                const auto& children = c.grid->Object().Children();
                // Rows already in the grid are used first. With two present and three players,
                // indexes 0 and 1 reuse them and index 2 clones the prefab.
                platform::SceneObject* rowObject = index < children.size() ? children[index].get() : nullptr;
                if (!rowObject)
                    rowObject = platform::Scenes().CloneObjectAsChild(c.grid->Object(), dataPrefab->Object());
                if (auto* row = rowObject->GetComponent<StageAnalyticsDataObject>())
                    row->Setup(c.type, fighterName);
                rowObject->SetActive(true);
            }
            ++index;
        }
    }
    for (const Column& c : columns)
        if (c.grid) {
            // Switched back on before the grid is laid out, and the table follows once its grids
            // have been.
            c.grid->hideInactive = true;
            c.grid->Reposition();
        }
    if (platform::CellTable* table = dataTable.Get()) table->Reposition();
}

platform::Task StageAnalyticsPanel::Refresh() {
    const platform::Handle<StageAnalyticsPanel> self = HandleOf<StageAnalyticsPanel>();
    co_await platform::NextFrame{};
    if (!self) co_return;
    for (platform::CellGrid* grid : {damageGrid.Get(), healGrid.Get(), beDamagedGrid.Get()})
        if (grid)
            for (const auto& child : grid->Object().Children())
                if (auto* row = child->GetComponent<StageAnalyticsDataObject>()) row->Refresh();
    // The row tasks started above wait a frame themselves, so the layout is put off by a frame too
    // instead of running right after they start.
    co_await platform::NextFrame{};
    if (!self) co_return;
    for (platform::CellGrid* grid : {damageGrid.Get(), healGrid.Get(), beDamagedGrid.Get()})
        if (grid) grid->Reposition();
    if (platform::CellTable* table = dataTable.Get()) table->Reposition();
    if (platform::ScrollList* view = dataScrollview.Get()) view->ResetPosition();
}

void StageAnalyticsPanel::Close() {
    // Runs while the window is still active; it is hidden only afterwards.
    if (closeCallback) closeCallback(Object());
    Object().SetActive(false);
}

void StageAnalyticsPanel::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Close", &StageAnalyticsPanel::Close);
}

void StageAnalyticsPanel::RegisterTemplateTypes(platform::TemplateComponents& types) {
    using ScreenTemplates::Link;
    using ScreenTemplates::LinkObject;
    types.Register("StageAnalyticsPanel",
                   [](platform::SceneObject& o, const platform::Json& p,
                      const platform::AssetResolver&) -> platform::Status {
                       auto* w = o.AddComponent<StageAnalyticsPanel>();
                       LinkObject(o, p, "main", w->main);
                       LinkObject(o, p, "backMask", w->backMask);
                       Link(o, p, "dataScrollview", w->dataScrollview);
                       Link(o, p, "dataTable", w->dataTable);
                       Link(o, p, "dataPrefab", w->dataPrefab);
                       Link(o, p, "damageGrid", w->damageGrid);
                       Link(o, p, "healGrid", w->healGrid);
                       Link(o, p, "beDamagedGrid", w->beDamagedGrid);
                       return platform::Success();
                   });
    types.Register("StageAnalyticsDataObject",
                   [](platform::SceneObject& o, const platform::Json& p,
                      const platform::AssetResolver&) -> platform::Status {
                       auto* r = o.AddComponent<StageAnalyticsDataObject>();
                       Link(o, p, "rankLabel", r->rankLabel);
                       Link(o, p, "nameLabel", r->nameLabel);
                       Link(o, p, "valueBar", r->valueBar);
                       Link(o, p, "valueLabel", r->valueLabel);
                       // A key that is absent or not a string leaves the colour at its default,
                       // white.
                       auto colour = [&](const char* key, platform::Color& out) {
                           auto it = p.find(key);
                           if (it != p.end() && it->is_string())
                               platform::Color::FromHex(it->get<std::string>(), out);
                       };
                       colour("playerNameColor", r->playerNameColor);
                       colour("otherNameColor", r->otherNameColor);
                       colour("enemyNameColor", r->enemyNameColor);
                       return platform::Success();
                   });
    types.Register("CellTable",
                   [](platform::SceneObject& o, const platform::Json& p, const platform::AssetResolver&) {
                       auto* table = o.AddComponent<platform::CellTable>();
                       table->columns = ScreenTemplates::IntOf(p, "columns", 0);
                       return platform::Success();
                   });
    types.Register("ValueBar",
                   [](platform::SceneObject& o, const platform::Json& p, const platform::AssetResolver&) {
                       auto* bar = o.AddComponent<platform::ValueBar>();
                       ScreenTemplates::Link(o, p, "foregroundWidget", bar->foregroundWidget);
                       // Lets the template name an operation to run when the bar changes, such as
                       // the UpdateValueLabel that the row declares.
                       ScreenTemplates::Bind(o, p, "onChange", bar->onChange);
                       return platform::Success();
                   });
}
