// The stuff list's dismantle mode (see UISelector.h). "successUpate" keeps its spelling.
#include <algorithm>
#include <memory>
#include <string>

#include "game/data/player/ClientData.h"
#include "game/data/tables/ArmorData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/data/tables/SerialDataInfo.h"
#include "game/data/tables/WeaponData.h"
#include "game/lobby/LobbyMode.h"
#include "game/screens/equipment/UIItem.h"
#include "game/screens/equipment/UISelector.h"
#include "game/server/ReplyLog.h"
#include "game/server/ServerAPI.h"
#include "game/server/ServerResponseObject.h"
#include "game/services/CoroutineHub.h"
#include "game/services/Caption.h"
#include "game/services/ui/LoadingPanel.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/UIUtility.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/PushButton.h"

using Page = UISelector::PageType;

namespace {

// Fetched anew at each use, so a reply that comes after the lobby is gone gets null here and the
// callers skip the overlay.
LoadingPanel* Busy() {
    LobbyMode* lobby = LobbyMode::instance();
    return lobby ? lobby->loadingPanel.Get() : nullptr;
}

MsgBoxPanel* Box() {
    LobbyMode* lobby = LobbyMode::instance();
    return lobby ? lobby->msgBoxPanel.Get() : nullptr;
}

// The yes handler stays null and the last one does nothing: the box informs without starting
// anything.
void Acknowledge(MsgBoxPanel* box, const std::string& title, const std::string& text) {
    if (box) box->Show(title, text, nullptr, nullptr, [](platform::SceneObject&) {});
}

bool IsTearPage(Page page) {
    return page == Page::TearWeapon || page == Page::TearArmor;
}

}  // namespace

void UISelector::EnableTearConfirm() {
    if (platform::PushButton* button = TearStuffConfirmButton.Get()) button->SetIsEnabled(!tearUIDs.empty());
}

// On a page that is neither overview the type stays as it is, but the selection is still emptied
// and the list rebuilt.
void UISelector::OpenTearStuffMode() {
    tearUIDs.clear();
    tearIDs.clear();
    if (selectType == Page::ArmorOverview || selectType == Page::WeaponOverview) {
        selectType = selectType == Page::ArmorOverview ? Page::TearArmor : Page::TearWeapon;
        // The sub-kind is set to its own value again once the page has changed, so a category
        // picked on the overview carries over.
        SetSelectSubType(selectSubType);
    }
    EnableTearConfirm();
    UpdateList();
}

// ChangeSelectedState flips the cell and returns the new state. With rifle and lance chosen the
// lists are {rifle, lance} and {1000005, 1000003}; tapping the rifle again removes place 0 from
// both.
void UISelector::SelectTearStuffCallback(UIItem* item) {
    if (!item) return;
    if (item->ChangeSelectedState()) {
        tearUIDs.push_back(item->GetUID());
        tearIDs.push_back(item->ID);
    } else {
        // The id at the uid's own place goes with it, so that the two lists stay pairwise in step.
        auto uid = std::find(tearUIDs.begin(), tearUIDs.end(), item->GetUID());
        if (uid != tearUIDs.end()) {
            // The place is taken before the erase, which invalidates the iterator.
            const auto at = uid - tearUIDs.begin();
            tearUIDs.erase(uid);
            if (at < static_cast<std::ptrdiff_t>(tearIDs.size())) tearIDs.erase(tearIDs.begin() + at);
        }
    }
    EnableTearConfirm();
}

// Cuts the selection down to what a rebuilt page still offers and marks those cells again. With
// rifle and lance chosen, a switch to the lances' category drops the rifle.
void UISelector::KeepTearSelection() {
    // What the page offers now: every listed cell that can be chosen.
    std::vector<UIItem*> offered;
    for (const auto& entry : Objects) {
        auto* cell = dynamic_cast<UIItem*>(entry.Get());
        // Surplus cells stay in Objects but inactive, and could otherwise match a uid the page no
        // longer shows.
        if (cell && cell->Object().ActiveSelf() && !cell->isDisable) offered.push_back(cell);
    }
    std::vector<std::string> keptUIDs;
    std::vector<int> keptIDs;
    for (size_t i = 0; i < tearUIDs.size(); ++i) {
        auto cell = std::find_if(offered.begin(), offered.end(),
                                 [&](const UIItem* c) { return c->GetUID() == tearUIDs[i]; });
        if (cell == offered.end()) continue;
        (*cell)->SetupSelected(true);
        keptUIDs.push_back(tearUIDs[i]);
        keptIDs.push_back((*cell)->ID);
    }
    tearUIDs = std::move(keptUIDs);
    tearIDs = std::move(keptIDs);
    EnableTearConfirm();
}

void UISelector::AskTearStuffsDown() {
    if (tearUIDs.empty()) return;
    const int level = ConfigIntData::GetInstance().GetConfig("RareWarningLevel");
    std::string message = Caption::Get("AskTearStuffsDownMsg");
    // A negative level turns the warning off; without this test the -1 of a piece with no known
    // rarity could reach the level.
    if (level >= 0) {
        bool rare = false;
        for (int id : tearIDs) {
            int pieceRare = -1;
            switch (SerialDataInfo::GetDataTypeByID(id)) {
            case ClientDataType::Armor:
                if (const auto* row = ArmorData::GetInstance().GetArmorDataInfo(id)) pieceRare = row->rare;
                break;
            case ClientDataType::Weapon:
                if (const auto* row = WeaponData::GetInstance().GetWeaponDataInfo(id)) pieceRare = row->rare;
                break;
            default: break;
            }
            // At level 3 a lance of rarity 2 passes and a rifle of rarity 3 warns. One hit is
            // enough, since the text names the level and not the piece.
            if (pieceRare >= level) {
                rare = true;
                break;
            }
        }
        if (rare) message = Caption::Get("HasRareEquippmentWarning", {Caption::GetRare(level)}) + message;
    }
    MsgBoxPanel* box = Box();
    if (!box) return;
    platform::Handle<UISelector> self = HandleOf<UISelector>();
    // Copied when the question opens, so Yes sends the pieces it was asked about, whatever happens
    // to the list meanwhile.
    const std::vector<std::string> uuids = tearUIDs;
    box->Show(Caption::Get("AskTearStuffsDownTitle"), message, [self, uuids](platform::SceneObject&) {
        if (LoadingPanel* busy = Busy()) busy->Open();
        // The handle gives null if the list is destroyed before the reply; the overlay raised on
        // Yes must then be closed here.
        ServerAPI::TearStuffsDown(uuids, [self](std::shared_ptr<ServerResponseObject> response) {
            if (UISelector* list = self.Get()) list->TearStuffsDownCallback(*response);
            else if (LoadingPanel* busy = Busy()) busy->Close();
        });
    });
}

// Failures are explained in a box and end the overlay here; success hands the open overlay on to
// successUpate and returns before the Close below.
void UISelector::TearStuffsDownCallback(const ServerResponseObject& response) {
    std::string message;
    if (response.IsFailed || response.IsDisconnect) {
        message = Caption::Get("responseFailedOrDisconnect");
    } else if (response.Result.empty()) {
        message = Caption::Get("responseIsNullOrEmpty");
    } else {
        ReplyLog::Warning(response.Result);
        auto judged = ServerAPI::Judge<APIData::TearStuffsDownResponse>(response);
        if (judged.verdict == ServerAPI::Verdict::Success) {
            // On the persistent host: the list may have been closed before the reply came, and a task
            // neither starts on an inactive object nor goes on when its object is hidden; the overlay
            // would stay up and the player's data go unrefreshed.
            CoroutineHub::GetInstance()->RunTask(successUpate(std::move(*judged.record)));
            return;
        }
        message = Caption::Get("responseTearStuffsDownFailed");
        // A reason from the server goes on a second line; a reply without a record has none to
        // give.
        if (judged.record && !judged.record->result.empty()) message += "\n" + judged.record->result;
    }
    // The mode and the selection stay for another try.
    Acknowledge(Box(), "系統", message);
    if (LoadingPanel* busy = Busy()) busy->Close();
}

// Two Opens are outstanding while the tip shows, one from Yes and one from this task. One Close
// follows once the refresh is requested, the other comes from whichever refresh callback runs,
// directly or through ShowTearResult.
platform::Task UISelector::successUpate(APIData::TearStuffsDownResponse tearStuffsDownResponse) {
    // Runs on the persistent host: past its first step the list is reached only through the handle.
    const platform::Handle<UISelector> self = HandleOf<UISelector>();
    if (LoadingPanel* busy = Busy()) busy->Open();
    MsgBoxPanel* box = Box();
    UIUtility::Tip(Caption::Get("TipC_18"), Caption::Get("TipS_18"), box ? box->GetTransform().Parent() : nullptr);
    co_await platform::DelaySeconds{1.5f};
    const APIData::TearStuffsDownResponse reply = std::move(tearStuffsDownResponse);
    ServerAPI::GetUserData(
        reply.updateList, false,
        [self, reply] {
            if (UISelector* list = self.Get()) list->ShowTearResult(reply);
            else if (LoadingPanel* busy = Busy()) busy->Close();
        },
        // The refresh showed its own box; the overlay this task raised goes with it.
        [] {
            if (LoadingPanel* busy = Busy()) busy->Close();
        });
    if (LoadingPanel* busy = Busy()) busy->Close();
}

// Runs after the refresh, so UpdateList works on data without the dismantled pieces. The selection
// is emptied first, as its uids no longer exist. Without stuffs the heading stands alone.
void UISelector::ShowTearResult(const APIData::TearStuffsDownResponse& reply) {
    std::string text = Caption::Get("TearStuffResultMsg");
    if (reply.stuffs)
        for (const ClientData::Stuff& stuff : *reply.stuffs)
            text += "\n" + Caption::GetDataName(stuff.id) + " x" + std::to_string(stuff.amount);
    tearUIDs.clear();
    tearIDs.clear();
    UpdateList();
    if (LoadingPanel* busy = Busy()) busy->Close();
    LobbyMode* lobby = LobbyMode::instance();
    Acknowledge(lobby ? lobby->fixedMsgBoxPanel.Get() : nullptr, Caption::Get("TearStuffResultTitle"), text);
}

// Does nothing outside the dismantle pages. OpenTearStuffMode empties the selection on the next
// entry.
void UISelector::CloseTearStuffMode() {
    if (!IsTearPage(selectType)) return;
    selectType = selectType == Page::TearArmor ? Page::ArmorOverview : Page::WeaponOverview;
    SetSelectSubType(selectSubType);
    UpdateList();
}
