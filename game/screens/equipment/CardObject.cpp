/*
 * Binds one card to a set of widgets and draws it, either as it stands or as it would be after
 * consuming materials. Setup stores a copy in originCardData and draws nothing, so a draw call has
 * to follow it. AddMaterialCard and RemoveMaterialCard edit materialList, and CalculateNewCardData
 * folds that list into newCardData. UpdateData is the one routine that draws either copy in full.
 * ChangeLock sends a request, and LockStuffsCallback writes the outcome into the player's list,
 * then binds and draws again. Widgets are reached through handles tested before use, so a view can
 * lack some of them.
 */
#include "game/screens/equipment/CardObject.h"

#include <algorithm>

#include "game/data/assets/FileManager.h"
#include "game/data/player/ClientData.h"
#include "game/data/tables/CardData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/screens/equipment/DetailBoxes.h"
#include "game/server/ServerAPI.h"
#include "game/server/ServerResponseObject.h"
#include "game/services/Caption.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"

namespace {

// Tints a passive row whose required level the card has not reached.
constexpr platform::Color kGrey{0.5f, 0.5f, 0.5f, 1};
constexpr platform::Color kGain{1, 1, 0.25f, 1};
constexpr platform::Color kLoss{1, 0.25f, 1, 1};

void SetText(const platform::Handle<platform::TextLabel>& label, const std::string& text) {
    if (platform::TextLabel* l = label.Get()) l->SetText(text);
}

void SetShown(const platform::Handle<platform::SceneObject>& part, bool on) {
    if (platform::SceneObject* o = part.Get()) o->SetActive(on);
}

}  // namespace

// Scans in list order and stops at the first match. The result is a snapshot, so later changes to
// the player's list reach this view only through another Setup.
std::optional<ClientDataRecords::Card> CardObject::OwnedCard(const std::string& uuid) {
    if (const auto& list = ClientData::instance().card)
        for (const auto& c : *list)
            if (c.uuid == uuid) return c;
    return std::nullopt;
}

void CardObject::Setup(const std::string& cardUID, int depth) {
    Setup(OwnedCard(cardUID), depth);
}

void CardObject::Setup(const std::optional<ClientDataRecords::Card>& cardData, int depth) {
    // The sentinel lets a caller bind the card again without moving the panel, as
    // LockStuffsCallback does.
    if (depth != kKeepDepth)
        if (platform::WidgetPanel* p = panel.Get()) p->SetDepth(depth);
    // Materials were chosen for the card bound before, so they must not count towards the next
    // one.
    materialList.clear();
    originCardData = cardData;
}

void CardObject::UpdateOriginCardData() {
    UpdateData(true);
}

// Draws the preview in place of the bound card, with no animation; UpdateChageCardData is the
// variant that keeps the bound card on screen and animates the difference.
void CardObject::UpdateNewCardData() {
    CalculateNewCardData();
    UpdateData(false);
}

void CardObject::UpdateData(bool isOrigin) {
    const std::optional<ClientDataRecords::Card>& card = isOrigin ? originCardData : newCardData;
    // With no card, or an id that has no table row, the method returns before touching a widget,
    // so whatever was drawn last stays visible.
    if (!card) return;
    const CardData::CardDataInfo* row = CardData::GetInstance().GetCardDataInfo(card->id);
    if (!row) return;
    SetText(nameLabel, Caption::GetCardName(row->id));
    SetText(infoLabel, Caption::GetCardInfo(row->id));
    const int level = card->level();
    SetText(levelLabel, std::to_string(level));
    SetText(maxLevelLabel, std::to_string(card->maxLevel()));
    SetText(expLabel, std::to_string(card->currentExp()) + "/" + std::to_string(card->maxExp()));
    // A maximum below 1 gives an empty bar instead of a division by zero. Otherwise the bar takes
    // a fraction: 30 of 120 experience sets 0.25. The casts keep the division from truncating to
    // an integer.
    if (platform::ValueBar* bar = expProgressBar.Get())
        bar->SetValue(card->maxExp() < 1 ? 0.0f
                                          : static_cast<float>(card->currentExp()) / static_cast<float>(card->maxExp()));
    SetText(limitLabel, "+" + std::to_string(card->GetLimit()));

    if (platform::CellGrid* grid = limitGrid.Get(); grid && limitPrefab) {
        // Marks are pooled in limitList: missing ones are cloned and existing ones reused, so
        // repeated draws do not pile up clones. With maxLimit 4 and a card limit of 2, marks 0 and
        // 1 get "limit_break" and marks 2 and 3 get "limit_unbreak".
        for (int i = 0; i < row->maxLimit; ++i) {
            while (static_cast<int>(limitList.size()) <= i)
                limitList.push_back(platform::Scenes().CloneObjectAsChild(grid->Object(), *limitPrefab)->GetHandle());
            platform::SceneObject* mark = limitList[i].Get();
            if (!mark) continue;
            mark->SetActive(true);
            if (auto* sprite = mark->GetComponent<platform::AtlasImage>())
                sprite->SetSpriteName(i < card->GetLimit() ? "limit_break" : "limit_unbreak");
        }
        // Hides marks left over from a card with a higher cap: after a cap of 6, a cap of 4 hides
        // marks 4 and 5. The clamp keeps a negative cap from turning into a huge unsigned index.
        for (size_t i = static_cast<size_t>(std::max(row->maxLimit, 0)); i < limitList.size(); ++i)
            SetShown(limitList[i], false);
        // Runs after marks have been shown or hidden, so the layout sees their final active state.
        grid->Reposition();
    }
    if (platform::AtlasImage* rare = rareSprite.Get()) {
        rare->SetSpriteName("rare_" + std::to_string(row->rare));
        rare->SnapToPixels();
    }
    if (platform::TextureImage* art = cardTex.Get()) art->SetMainTexture(FileManager::LoadTexture("Card/" + row->image));

    // Puts the three alpha power labels back to their resting look, with the current value opaque
    // and the two preview labels transparent. UpdateChageCardData relies on this reset before it
    // starts the tween.
    if (platform::TextLabel* l = alphaPowerLabel.Get()) {
        l->SetText(std::to_string(card->GetAtkAlpha()));
        l->SetAlpha(1);
    }
    if (platform::TextLabel* l = alphaPowerAddLabel.Get()) l->SetAlpha(0);
    if (platform::TextLabel* l = newAlphaPowerLabel.Get()) l->SetAlpha(0);
    SetText(alphaResistLabel, std::to_string(card->GetDefAlpha()));
    SetText(betaPowerLabel, std::to_string(card->GetAtkBeta()));
    SetText(betaResistLabel, std::to_string(card->GetDefBeta()));
    SetText(gammaPowerLabel, std::to_string(card->GetAtkGamma()));
    SetText(gammaResistLabel, std::to_string(card->GetDefGamma()));

    const int ids[3] = {row->pskill1, row->pskill2, row->pskill3};
    const int required[3] = {row->pskill1RequireLV, row->pskill2RequireLV, row->pskill3RequireLV};
    // The three table slots pair by index with the linked row objects and labels. Those lists may
    // be shorter than three, hence the separate size checks.
    for (size_t n = 0; n < 3; ++n) {
        if (n >= passiveSkillObject.size() || !passiveSkillObject[n]) continue;
        // The row opens at exactly the required level: with a requirement of 10, level 9 is greyed
        // and gets the hint, level 10 is not.
        const bool closed = level < required[n];
        const platform::Color color = closed ? kGrey : platform::Color::White();
        if (n < passiveSkillNameLabel.size())
            if (platform::TextLabel* l = passiveSkillNameLabel[n].Get()) {
                std::string text = Caption::GetPassiveName(ids[n]);
                if (closed) text += Caption::Get("CardPassiveOpenHint", {std::to_string(required[n])});
                l->SetText(text);
                l->SetColor(color);
            }
        if (n < passiveSkillDescLabel.size())
            if (platform::TextLabel* l = passiveSkillDescLabel[n].Get()) {
                l->SetText(Caption::GetPassiveInfo(ids[n]));
                l->SetColor(color);
            }
        // An id of 0 or below means the slot holds no passive, so its row is hidden even though
        // its texts were just set.
        SetShown(passiveSkillObject[n], ids[n] > 0);
    }
    // Shown only when all three slots are empty.
    if (platform::TextLabel* none = nonePassiveSkillLabel.Get())
        none->Object().SetActive(ids[0] <= 0 && ids[1] <= 0 && ids[2] <= 0);
    if (platform::CellGrid* grid = passiveSkillGrid.Get()) grid->Reposition();

    SetShown(LockOnObject, card->isLocked);
    SetShown(LockOffObject, !card->isLocked);
}

// Starts from the bound card's totals and adds each material's share, leaving originCardData
// untouched. Without a bound card it returns and newCardData keeps its previous value.
void CardObject::CalculateNewCardData() {
    if (!originCardData) return;
    ClientDataRecords::Card preview;
    preview.uuid = originCardData->uuid;
    preview.id = originCardData->id;
    preview.isLocked = originCardData->isLocked;
    int experience = originCardData->GetExperience();
    int limit = originCardData->GetLimit();
    for (const ClientDataRecords::Card& material : materialList) {
        const CardData::CardDataInfo* row = CardData::GetInstance().GetCardDataInfo(material.id);
        // A material without a table row contributes neither experience nor limit.
        if (!row) continue;
        // A material with the same id counts as one limit step plus the steps it already holds, so
        // a duplicate at limit 2 adds 3.
        if (material.id == originCardData->id) limit += material.GetLimit() + 1;
        // Experience scales with the material's level: a saleExp of 100 at level 5 adds 500.
        experience += row->saleExp * material.level();
    }
    preview.SetLimit(limit);
    preview.SetExperience(experience);
    newCardData = preview;
}

void CardObject::UpdateChageCardData() {
    CalculateNewCardData();
    // The full draw must come before the preview labels are filled, because it resets their alpha.
    // It draws the bound card; only alpha power is compared with the preview here.
    UpdateData(true);
    if (!originCardData || !newCardData) return;
    const int newAlpha = newCardData->GetAtkAlpha();
    const int d = newAlpha - originCardData->GetAtkAlpha();
    // The label starts transparent and is deactivated when the value does not change, so the tween
    // has nothing to reveal.
    if (platform::TextLabel* l = newAlphaPowerLabel.Get()) {
        l->SetText(std::to_string(newAlpha));
        l->SetAlpha(0);
        l->Object().SetActive(d != 0);
    }
    if (platform::TextLabel* l = alphaPowerAddLabel.Get()) {
        // Only a gain needs an explicit plus, since a negative number brings its own sign: 120 to
        // 135 gives "+15", 120 to 110 gives "-10".
        l->SetText(d > 0 ? "+" + std::to_string(d) : std::to_string(d));
        l->SetColor(d > 0 ? kGain : kLoss);
        l->SetAlpha(0);
        l->Object().SetActive(d != 0);
    }
    PlayTweenGroup();
}

void CardObject::PlayTweenGroup() {
    platform::TweenPlayer* tween = playTween.Get();
    if (!tween) return;
    // Each preview starts from group 1, wherever ChangePlayingTweenGroup had left the cycle.
    tween->tweenGroup = 1;
    tween->Play(true);
    tween->SetEnabled(true);
}

void CardObject::ChangePlayingTweenGroup() {
    platform::TweenPlayer* tween = playTween.Get();
    if (!tween) return;
    // Steps through the groups in a ring: 1 to 2, 2 to 3, 3 back to 1.
    tween->tweenGroup = tween->tweenGroup % 3 + 1;
    tween->Play(true);
}

// A uuid already in the list or not owned by the player is ignored. The card is stored as a copy,
// and the preview does not change until it is calculated again.
void CardObject::AddMaterialCard(const std::string& addCardUID) {
    for (const auto& m : materialList)
        if (m.uuid == addCardUID) return;
    if (auto card = OwnedCard(addCardUID)) materialList.push_back(*card);
}

void CardObject::RemoveMaterialCard(const std::string& removeCardUID) {
    auto it = std::find_if(materialList.begin(), materialList.end(),
                           [&](const ClientDataRecords::Card& c) { return c.uuid == removeCardUID; });
    if (it != materialList.end()) materialList.erase(it);
}

void CardObject::ChangeLock() {
    // The lock goes through the lobby's overlay and box; the battle scene opens every card read-only.
    if (!originCardData || !DetailBoxes::HasLobby()) return;
    DetailBoxes::BusyOpen();
    // The reply can arrive after this view is gone, so the callback holds a handle instead of the
    // raw pointer. Without a view it still closes the busy overlay opened above.
    platform::Handle<CardObject> self = HandleOf<CardObject>();
    ServerAPI::LockStuffs({originCardData->uuid}, !originCardData->isLocked,
                          [self](std::shared_ptr<ServerResponseObject> response) {
                              if (CardObject* view = self.Get()) view->LockStuffsCallback(*response);
                              else DetailBoxes::BusyClose();
                          });
}

void CardObject::LockStuffsCallback(const ServerResponseObject& response) {
    auto changed = DetailBoxes::ReadLockReply(response, "responseLockStuffsCardFailed");
    // The flip happens only if the reply names the card bound now, which may differ from the one
    // bound when the request was sent.
    if (changed && originCardData &&
        std::find(changed->begin(), changed->end(), originCardData->uuid) != changed->end()) {
        const std::string uuid = originCardData->uuid;
        // Worked out once before the loop, so the player's card and the bound copy receive the
        // same value.
        const bool locked = !originCardData->isLocked;
        if (auto& list = ClientData::instance().card)
            for (auto& c : *list)
                if (c.uuid == uuid) c.isLocked = locked;
        originCardData->isLocked = locked;
        // Binding again reads the updated card from the player's list and also empties
        // materialList. If the card has left the list, nothing is bound and UpdateData draws
        // nothing.
        Setup(uuid, kKeepDepth);
        UpdateData(true);
    }
    // Reached on failure as well as success, which pairs it with the BusyOpen in ChangeLock.
    DetailBoxes::BusyClose();
}

void CardObject::DeclareOperations(platform::OperationTable& ops) {
    // The strings are the lookup names, so they must keep their exact spelling,
    // "UpdateChageCardData" included, even if a method is renamed.
    ops.Add("UpdateNewCardData", &CardObject::UpdateNewCardData);
    ops.Add("UpdateChageCardData", &CardObject::UpdateChageCardData);
    ops.Add("ChangePlayingTweenGroup", &CardObject::ChangePlayingTweenGroup);
    ops.Add("ChangeLock", &CardObject::ChangeLock);
}

void CardObject::RegisterTemplateType(platform::TemplateComponents& types) {
    types.Register("CardObject", [](platform::SceneObject& o, const platform::Json& p,
                                    const platform::AssetResolver&) -> platform::Status {
        using ScreenTemplates::Link;
        using ScreenTemplates::LinkList;
        using ScreenTemplates::LinkObject;
        // The component is added first because the links below fill its fields. Each key matches
        // its member's name; limitList has no key, as UpdateData fills it while drawing.
        auto* c = o.AddComponent<CardObject>();
        Link(o, p, "panel", c->panel);
        Link(o, p, "playTween", c->playTween);
        Link(o, p, "nameLabel", c->nameLabel);
        Link(o, p, "levelLabel", c->levelLabel);
        Link(o, p, "maxLevelLabel", c->maxLevelLabel);
        Link(o, p, "expLabel", c->expLabel);
        Link(o, p, "expProgressBar", c->expProgressBar);
        Link(o, p, "limitLabel", c->limitLabel);
        Link(o, p, "limitGrid", c->limitGrid);
        LinkObject(o, p, "limitPrefab", c->limitPrefab);
        Link(o, p, "infoLabel", c->infoLabel);
        Link(o, p, "rareSprite", c->rareSprite);
        Link(o, p, "cardTex", c->cardTex);
        Link(o, p, "alphaPowerLabel", c->alphaPowerLabel);
        Link(o, p, "newAlphaPowerLabel", c->newAlphaPowerLabel);
        Link(o, p, "alphaPowerAddLabel", c->alphaPowerAddLabel);
        Link(o, p, "alphaResistLabel", c->alphaResistLabel);
        Link(o, p, "betaPowerLabel", c->betaPowerLabel);
        Link(o, p, "betaResistLabel", c->betaResistLabel);
        Link(o, p, "gammaPowerLabel", c->gammaPowerLabel);
        Link(o, p, "gammaResistLabel", c->gammaResistLabel);
        Link(o, p, "passiveSkillGrid", c->passiveSkillGrid);
        Link(o, p, "nonePassiveSkillLabel", c->nonePassiveSkillLabel);
        ScreenTemplates::LinkObjectList(o, p, "passiveSkillObject", c->passiveSkillObject);
        LinkList(o, p, "passiveSkillNameLabel", c->passiveSkillNameLabel);
        LinkList(o, p, "passiveSkillDescLabel", c->passiveSkillDescLabel);
        LinkObject(o, p, "LockOnObject", c->LockOnObject);
        LinkObject(o, p, "LockOffObject", c->LockOffObject);
        return platform::Success();
    });
}
