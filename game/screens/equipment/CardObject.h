#pragma once
// The card view: draws one card (name, level and cap, experience and its bar, the limit-break marks, the
// rarity frame, the art from "Card/", the six combat values, the passive rows greyed with their opening
// hint until the card's level reaches them, the lock marks), and previews the card as it would be after
// eating the cards of `materialList`. The lock toggle asks the game server to flip the card's lock and
// flips it here only when the reply names the card.
//
//   view->Setup(card.uuid, -5566);          // -5566 keeps the panel's depth
//   view->UpdateOriginCardData();
//   view->AddMaterialCard(food.uuid);
//   view->UpdateChageCardData();            // draws the card, animates the alpha power's change
#include <optional>
#include <string>
#include <vector>

#include "game/data/player/ClientDataRecords.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/CellGrid.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/TweenPlayer.h"
#include "platform/ui/ValueBar.h"
#include "platform/ui/AtlasImage.h"
#include "platform/ui/TextureImage.h"

namespace platform {
class OperationTable;
class TemplateComponents;
}  // namespace platform

class ServerResponseObject;

class CardObject : public platform::Component {
public:
    static constexpr int kKeepDepth = -5566;

    platform::Handle<platform::WidgetPanel> panel;
    platform::Handle<platform::TweenPlayer> playTween;
    platform::Handle<platform::TextLabel> nameLabel, levelLabel, maxLevelLabel, expLabel;
    platform::Handle<platform::ValueBar> expProgressBar;
    platform::Handle<platform::TextLabel> limitLabel;
    // The marks made so far from `limitPrefab` under `limitGrid`.
    std::vector<platform::Handle<platform::SceneObject>> limitList;
    platform::Handle<platform::CellGrid> limitGrid;
    platform::Handle<platform::SceneObject> limitPrefab;
    platform::Handle<platform::TextLabel> infoLabel;
    platform::Handle<platform::AtlasImage> rareSprite;
    platform::Handle<platform::TextureImage> cardTex;
    platform::Handle<platform::TextLabel> alphaPowerLabel, newAlphaPowerLabel, alphaPowerAddLabel;
    platform::Handle<platform::TextLabel> alphaResistLabel, betaPowerLabel, betaResistLabel, gammaPowerLabel,
        gammaResistLabel;
    platform::Handle<platform::CellGrid> passiveSkillGrid;
    platform::Handle<platform::TextLabel> nonePassiveSkillLabel;
    std::vector<platform::Handle<platform::SceneObject>> passiveSkillObject;
    std::vector<platform::Handle<platform::TextLabel>> passiveSkillNameLabel;
    std::vector<platform::Handle<platform::TextLabel>> passiveSkillDescLabel;
    platform::Handle<platform::SceneObject> LockOnObject, LockOffObject;
    // The shown card: a copy; a lock flip is written through to the player's card with its uuid.
    std::optional<ClientDataRecords::Card> originCardData;
    // The preview, made by CalculateNewCardData.
    std::optional<ClientDataRecords::Card> newCardData;
    std::vector<ClientDataRecords::Card> materialList;
    static constexpr auto CopyMembers() {
        using C = CardObject;
        return platform::CopyRemapped(
            &C::panel, &C::playTween, &C::nameLabel, &C::levelLabel, &C::maxLevelLabel, &C::expLabel,
            &C::expProgressBar, &C::limitLabel, &C::limitList, &C::limitGrid, &C::limitPrefab, &C::infoLabel,
            &C::rareSprite, &C::cardTex, &C::alphaPowerLabel, &C::newAlphaPowerLabel, &C::alphaPowerAddLabel,
            &C::alphaResistLabel, &C::betaPowerLabel, &C::betaResistLabel, &C::gammaPowerLabel,
            &C::gammaResistLabel, &C::passiveSkillGrid, &C::nonePassiveSkillLabel, &C::passiveSkillObject,
            &C::passiveSkillNameLabel, &C::passiveSkillDescLabel, &C::LockOnObject, &C::LockOffObject);
    }

    // A copy of the player's card with that uuid; none when the list is absent or lacks it.
    static std::optional<ClientDataRecords::Card> OwnedCard(const std::string& uuid);

    // The player's card with that uuid (none when there is no such card).
    void Setup(const std::string& cardUID, int depth);
    // Sets the panel's depth (unless kKeepDepth), empties the materials and binds the card; draws nothing.
    void Setup(const std::optional<ClientDataRecords::Card>& cardData, int depth);
    void UpdateData(bool isOrigin);
    void UpdateOriginCardData();
    void UpdateNewCardData();
    void CalculateNewCardData();
    void UpdateChageCardData();
    void PlayTweenGroup();
    void ChangePlayingTweenGroup();
    void AddMaterialCard(const std::string& addCardUID);
    void RemoveMaterialCard(const std::string& removeCardUID);
    void ChangeLock();
    void LockStuffsCallback(const ServerResponseObject& response);

    static void DeclareOperations(platform::OperationTable& ops);
    static void RegisterTemplateType(platform::TemplateComponents& types);
};
