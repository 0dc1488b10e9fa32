/*
 * Feeds chosen cards to one target in a loop. Open fixes the target and drops the last choice,
 * OpenMain draws the result and the price, and OpenSelectMaterials hides that page while the
 * backpack is up. Picks go through SelectMaterialCallback, and closing the backpack leads back to
 * OpenMain. ClickConfirmButton asks and sends, and a good reply ends in Open again on the same
 * target. The uuids live in engine-wide state, while the card ids and the preview belong to the
 * window. Callbacks that may run late hold a handle and check that the window still exists.
 */
#include "game/screens/equipment/CardEnhance.h"

#include <algorithm>
#include <cstdint>

#include "game/data/assets/FileManager.h"
#include "game/data/player/ClientData.h"
#include "game/data/tables/CardData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/lobby/LobbyMode.h"
#include "game/screens/equipment/BackpackPanel.h"
#include "game/screens/equipment/DetailBoxes.h"
#include "game/screens/equipment/UpgradeWindows.h"
#include "game/server/ServerAPI.h"
#include "game/server/api/EquipmentRecords.h"
#include "game/services/Caption.h"
#include "game/services/SystemSFX.h"
#include "game/services/ui/UIUtility.h"
#include "platform/engine/Engine.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

// OpenTypes is nested in BackpackPanel, so it cannot be declared ahead of that class. The header
// names this wrapper instead, which a shared_ptr can hold while it is still incomplete.
struct CardEnhanceTabs {
    BackpackPanel::OpenTypes tabs;
};

namespace {

// Held by the engine and not in plain statics, so a new engine starts with no target and no
// choice.
struct CardEnhanceState {
    std::string currentCardUID;
    std::vector<std::string> eatCardUIDs;
};

CardEnhanceState& State() {
    return platform::Engine::Require().Single<CardEnhanceState>();
}

// Folds a missing card and an id without a row into one null, so callers have a single case to
// test.
const CardData::CardDataInfo* RowOf(const std::optional<ClientDataRecords::Card>& card) {
    return card ? CardData::GetInstance().GetCardDataInfo(card->id) : nullptr;
}

// "+5", "-5" or nothing, after the caption, as one line.
std::string SignedLine(const char* caption, int64_t change) {
    if (change == 0) return "";
    // std::to_string writes the minus itself, so only a rise needs its sign added.
    return Caption::Get(caption) + (change > 0 ? "+" : "") + std::to_string(change) + "\n";
}

}  // namespace

std::string& CardEnhance::currentCardUID() {
    return State().currentCardUID;
}

std::vector<std::string>& CardEnhance::eatCardUIDs() {
    return State().eatCardUIDs;
}

void CardEnhance::WhenWoken() {
    // Counts the entries of the list, so a cell whose handle is empty still allows one more choice
    // although OpenMain skips it when drawing.
    maxMaterialAmount = static_cast<int>(materials.size());
    platform::Handle<CardEnhance> self = HandleOf<CardEnhance>();
    auto tabs = std::make_shared<CardEnhanceTabs>();
    tabs->tabs[ClientDataType::Card] = BackpackPanel::SelectorContent(
        UISelector::PageType::SelectCardMaterial,
        [self](UIItem* item) {
            if (CardEnhance* window = self.Get()) window->SelectMaterialCallback(item);
        },
        0);
    backpackTabs = std::move(tabs);
}

void CardEnhance::Open(const std::string& cardUID, CloseCallback _closeCallback) {
    // The callback came by value, so EatCardsCallback can pass this window's own closeCallback:
    // the copy was made before this line overwrites the member.
    closeCallback = std::move(_closeCallback);
    Object().SetActive(true);
    eatCardUIDs() = {};
    eatCardIDs = {};
    // EatCardsCallback passes the shared string itself as cardUID, which makes this a
    // self-assignment, and std::string allows that. Clearing currentCardUID earlier in this method
    // would empty the argument as well.
    currentCardUID() = cardUID;
    if (!cardObj && cardTrans) {
        if (FileManager::TemplatePtr made = FileManager::LoadUI("CardObject")) {
            platform::SceneObject* copy = platform::Scenes().CloneObjectAsChild(*cardTrans, *made);
            // A copy without a CardObject is destroyed at once. cardObj then stays empty, so the
            // next Open tries again and no stray copies pile up.
            if (CardObject* view = copy->GetComponent<CardObject>()) cardObj = view->HandleOf<CardObject>();
            else platform::Scenes().Destroy(copy);
        }
    }
    // Depths stack upwards from the window's panel: with the panel at 40 the result text is at 41,
    // the card at 42 and the backpack at 43.
    if (resultContentPanel && panel) resultContentPanel->SetDepth(panel->Depth() + 1);
    if (platform::ScrollList* scroll = resultContentScrollView.Get()) scroll->ResetPosition();
    // Setup also makes the view forget its materials, which matches the two lists emptied above.
    // Without it the next preview would still count the old ones.
    if (CardObject* view = cardObj.Get()) view->Setup(currentCardUID(), panel ? panel->Depth() + 2 : CardObject::kKeepDepth);
    OpenMain();
}

// Needs CalculateNewCardData to have filled newCardData first; with either record absent the text
// is empty. Experience and limit come first, then the six values, then the passives, each group
// parted by an empty line. The separators are added even when nothing changed, so equal cards give
// two line breaks.
std::string CardEnhance::ChangeText() const {
    const CardObject* view = cardObj.Get();
    if (!view || !view->originCardData || !view->newCardData) return "";
    const ClientDataRecords::Card& t = *view->originCardData;
    const ClientDataRecords::Card& p = *view->newCardData;
    // One side is widened before the subtraction, so the difference of two large int values cannot
    // overflow.
    std::string text = SignedLine("CardEnhanceContentEXP", static_cast<int64_t>(p.GetExperience()) - t.GetExperience());
    text += SignedLine("CardEnhanceContentLimit", static_cast<int64_t>(p.GetLimit()) - t.GetLimit());
    text += "\n";
    using Value = int (ClientDataRecords::Card::*)() const;
    // Pairs each getter with its caption so that one loop compares all six. The order here is the
    // order on screen.
    const std::pair<Value, const char*> values[] = {
        {&ClientDataRecords::Card::GetAtkAlpha, "CardEnhanceContentAtkAlpha"},
        {&ClientDataRecords::Card::GetAtkBeta, "CardEnhanceContentAtkBeta"},
        {&ClientDataRecords::Card::GetAtkGamma, "CardEnhanceContentAtkGamma"},
        {&ClientDataRecords::Card::GetDefAlpha, "CardEnhanceContentDefAlpha"},
        {&ClientDataRecords::Card::GetDefBeta, "CardEnhanceContentDefBeta"},
        {&ClientDataRecords::Card::GetDefGamma, "CardEnhanceContentDefGamma"},
    };
    for (const auto& [value, key] : values) {
        const int before = (t.*value)();
        const int after = (p.*value)();
        if (before != after) text += Caption::Get(key, {std::to_string(before), std::to_string(after)}) + "\n";
    }
    text += "\n";
    const Value passives[] = {&ClientDataRecords::Card::GetPassiveSkill1, &ClientDataRecords::Card::GetPassiveSkill2,
                              &ClientDataRecords::Card::GetPassiveSkill3};
    // Compares slot by slot and names only the passive that the slot holds afterwards.
    for (Value passive : passives) {
        const int after = (p.*passive)();
        if ((t.*passive)() != after)
            text += Caption::Get("CardEnhanceContentPassiveSkill", {Caption::GetPassiveName(after)}) + "\n";
    }
    return text;
}

// Draws the page again from the current choice. Both Open and the closing of the backpack end
// here, so it sets every cell and label anew and relies on nothing drawn before.
void CardEnhance::OpenMain() {
    if (platform::SceneObject* body = mainObject.Get()) {
        UIUtility::PopUp(body, 0.15f, "SFX/connect");
        // Needed on the way back from the backpack, since OpenSelectMaterials switched the body
        // off.
        body->SetActive(true);
    }
    if (CardObject* view = cardObj.Get()) {
        // Must come before the labels, the bar and ChangeText, which all read newCardData.
        view->CalculateNewCardData();
        if (view->originCardData && view->newCardData) {
            const ClientDataRecords::Card& before = *view->originCardData;
            const ClientDataRecords::Card& after = *view->newCardData;
            if (platform::TextLabel* label = originLevelLabel.Get()) label->SetText(std::to_string(before.level()));
            if (platform::TextLabel* label = afterLevelLabel.Get()) label->SetText(std::to_string(after.level()));
            // The bar shows progress within the level, so 10 of 100 gives 0.1. At the end of the
            // curve maxExp is 0, and the test avoids dividing by it. The cast keeps the division
            // from being cut to a whole number.
            if (platform::ValueBar* bar = expProgressBar.Get())
                bar->SetValue(after.maxExp() > 0 ? static_cast<float>(after.currentExp()) / after.maxExp() : 0.0f);
            if (platform::TextLabel* label = resultContentLabel.Get()) label->SetText(ChangeText());
        }
        view->UpdateData(true);
    }
    const std::vector<std::string>& chosen = eatCardUIDs();
    // Runs over the cells and not over the choice, so cells left from a larger choice are emptied:
    // with 2 chosen and 5 cells, the last three are cleared.
    for (size_t i = 0; i < materials.size(); ++i) {
        UIItem* cell = materials[i].Get();
        if (!cell) continue;
        if (i < chosen.size() && i < eatCardIDs.size())
            cell->Setup(UISelector::PageType::CardOverview, 0, chosen[i], eatCardIDs[i], nullptr, "");
        else cell->SetupEmpty();
    }
    if (platform::TextLabel* label = needGoldLabel.Get()) label->SetText(std::to_string(CalculateNeedGold()));
    // Only an empty choice disables the button; the gold is checked when it is clicked.
    if (platform::PushButton* button = confirmButton.Get()) button->SetIsEnabled(!chosen.empty());
}

// The price is the number of materials × the basic cost × the target's present level × its rarity.
// With 3 materials, a basic cost of 100, level 2 and rarity 3 that is 1800. The materials' own
// levels and rarities play no part.
int CardEnhance::CalculateNeedGold() {
    const CardObject* view = cardObj.Get();
    const CardData::CardDataInfo* row = view ? RowOf(view->originCardData) : nullptr;
    const int basic = ConfigIntData::GetInstance().GetConfig("eatCardBasicGoldCost");
    // Without a row or a usable basic cost the price becomes the int maximum, so the gold check
    // refuses any smaller purse. A row also proves that the view and its card exist, which the
    // next lines rely on.
    if (!row || basic < 0) return kNoGold;
    // In 64 bits and held at the largest cost, which no purse passes: a wrapped product could.
    const int64_t cost = static_cast<int64_t>(eatCardUIDs().size()) * basic * view->originCardData->level() * row->rare;
    return static_cast<int>(std::clamp<int64_t>(cost, 0, kNoGold));
}

void CardEnhance::OpenSelectMaterials() {
    if (platform::SceneObject* body = mainObject.Get()) body->SetActive(false);
    if (!backpackPanel) {
        FileManager::TemplatePtr made = FileManager::LoadUI("BackpackPanel");
        if (!made) return;
        platform::SceneObject* copy = platform::Scenes().CloneObjectAsChild(Object(), *made);
        BackpackPanel* backpack = copy->GetComponent<BackpackPanel>();
        if (!backpack) {
            platform::Scenes().Destroy(copy);
            return;
        }
        backpackPanel = backpack->HandleOf<BackpackPanel>();
    }
    // Filled in WhenWoken; there is nothing to open before that.
    if (!backpackTabs) return;
    platform::Handle<CardEnhance> self = HandleOf<CardEnhance>();
    backpackPanel->Open(backpackTabs->tabs, 0,
                        [self](BackpackPanel*) {
                            if (CardEnhance* window = self.Get()) window->OpenMain();
                        },
                        panel ? panel->Depth() + 3 : BackpackPanel::kKeepDepth, Caption::Get("Confirm"));
}

// Toggles one backpack item and records the result in the card view and in the chosen lists. The
// view needs its own record because CalculateNewCardData works from it.
void CardEnhance::SelectMaterialCallback(UIItem* item) {
    if (!item) return;
    std::vector<std::string>& chosen = eatCardUIDs();
    // A full choice refuses new items but still lets a selected one go, or the player could not
    // swap a material once every cell is taken.
    if (static_cast<int>(chosen.size()) >= maxMaterialAmount && !item->selected) return;
    // Without a card view the item is not toggled at all, so no mark appears for a material that
    // the preview does not know.
    if (CardObject* view = cardObj.Get()) {
        if (item->ChangeSelectedState()) {
            view->AddMaterialCard(item->UserContent);
            chosen.push_back(item->GetUID());
            eatCardIDs.push_back(item->ID);
        } else {
            view->RemoveMaterialCard(item->UserContent);
            if (auto it = std::find(chosen.begin(), chosen.end(), item->GetUID()); it != chosen.end()) chosen.erase(it);
            if (auto it = std::find(eatCardIDs.begin(), eatCardIDs.end(), item->ID); it != eatCardIDs.end())
                eatCardIDs.erase(it);
        }
    }
    // Only the price follows each pick; the preview text waits for OpenMain when the backpack
    // closes.
    if (platform::TextLabel* label = needGoldLabel.Get()) label->SetText(std::to_string(CalculateNeedGold()));
}

void CardEnhance::ClickConfirmButton() {
    if (eatCardUIDs().empty()) return;
    const int need = CalculateNeedGold();
    const auto& currency = ClientData::instance().currency;
    // A currency record that is not there counts as 0 gold, so any positive price is refused.
    const int gold = currency ? currency->gold : 0;
    MsgBoxPanel* box = DetailBoxes::LobbyBox();
    if (gold < need) {
        if (box)
            box->Show(Caption::Get("AskCardEnhanceTitle"),
                      Caption::Get("CardEnhanceGoldNotEnoughMessage", {std::to_string(need)}), nullptr, nullptr,
                      [](platform::SceneObject&) {});
        // Returns even when no box could be shown, so too little gold never reaches the request.
        return;
    }
    if (!LobbyMode::instance() || !box) return;
    std::string question = Caption::Get("AskCardEnhanceMsg");
    const int rareLevel = ConfigIntData::GetInstance().GetConfig("RareWarningLevel");
    // A negative level turns the warning off.
    if (rareLevel >= 0) {
        const bool rare = std::any_of(eatCardIDs.begin(), eatCardIDs.end(), [&](int id) {
            const CardData::CardDataInfo* row = CardData::GetInstance().GetCardDataInfo(id);
            // A material without a row does not count as rare. With a warning level of 4, rarities
            // 2 and 5 raise the warning, and its text names level 4, not 5.
            return row && row->rare >= rareLevel;
        });
        if (rare) question = Caption::Get("HasRareCardWarning", {Caption::GetRare(rareLevel)}) + question;
    }
    platform::Handle<CardEnhance> self = HandleOf<CardEnhance>();
    box->Show(Caption::Get("AskCardEnhanceTitle"), question,
              [self](platform::SceneObject&) {
                  CardEnhance* window = self.Get();
                  // The box can stay open for a while, so the window and its card are checked
                  // again when the player answers.
                  if (!window || !window->cardObj || !window->cardObj->originCardData) return;
                  DetailBoxes::BusyOpen();
                  // The materials are read from the shared list at the moment of the answer, not
                  // when the button was clicked.
                  ServerAPI::EatCards(window->cardObj->originCardData->uuid, eatCardUIDs(),
                                      [self](std::shared_ptr<ServerResponseObject> response) {
                                          // BusyOpen needs its BusyClose even when the window has
                                          // gone before the reply, so the other branch closes it
                                          // here.
                                          if (CardEnhance* again = self.Get()) again->EatCardsCallback(*response);
                                          else DetailBoxes::BusyClose();
                                      });
              },
              [](platform::SceneObject&) {});
}

// A failed reply closes the busy display and leaves the choice as it was, so the player can
// confirm again.
void CardEnhance::EatCardsCallback(const ServerResponseObject& response) {
    auto reply = UpgradeWindows::ReadReply<APIData::EatCardsResponse>(response, "responseEatCardsFailed");
    if (!reply) {
        DetailBoxes::BusyClose();
        return;
    }
    platform::Handle<CardEnhance> self = HandleOf<CardEnhance>();
    UpgradeWindows::RefreshThenClose(reply->updateList, [self] {
        UIUtility::Tip(Caption::Get("TipC_6"), Caption::Get("TipS_6"), UpgradeWindows::TipParent());
        // Runs after the refresh, so the target is drawn with its new values. Open also drops the
        // uuids of the materials just eaten, which would otherwise still count as chosen.
        if (CardEnhance* window = self.Get()) window->Open(currentCardUID(), window->closeCallback);
    });
}

void CardEnhance::Close() {
    SystemSFX::GetInstance()->Play("SFX/se_click");
    // Runs on a copy, so a callback that replaces closeCallback does not destroy the function
    // being run. The window is still active at this point.
    if (CloseCallback callback = closeCallback) callback(this);
    Object().SetActive(false);
}

// The names are plain strings and do not follow a renamed method. SelectMaterialCallback is not
// among them because the backpack gets it as a function in WhenWoken.
void CardEnhance::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("OpenSelectMaterials", &CardEnhance::OpenSelectMaterials);
    ops.Add("ClickConfirmButton", &CardEnhance::ClickConfirmButton);
    ops.Add("Close", &CardEnhance::Close);
}
