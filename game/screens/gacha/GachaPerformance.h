#pragma once
// The result show of a lottery draw, on an object of the scene "80_Gacha": when that object is enabled it
// takes the draw's rewards from GachaPanel::rewardList() and shows them one by one after an opening cover
// of 3 s: the opening effect by the reward's rarity (restarted by switching it off and on), its cell, its
// quantity for items, then after 0.7 s the item window popped in until Next. Skip, or the end of the
// list, shows the closing cover, and a second later the end callback hears whether the player skipped
// and the object hides, which ends the show.
//
//   scenes.LoadSceneAsync("80_Gacha", platform::LoadSceneMode::Additive);   // the show starts itself
//   show->Skip();                                                           // the skip button
#include <functional>
#include <string>
#include <vector>

#include "game/screens/equipment/UIItem.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Task.h"
#include "platform/ui/CellGrid.h"
#include "platform/ui/TextLabel.h"

namespace platform {
class OperationTable;
class Scene;
}  // namespace platform

class GachaPerformance : public platform::Component {
public:
    struct GachaItemResult {
        int ItemID = 0;
        // The owned record's uuid, or for items the id as decimal text.
        std::string ItemUID;
        int Q = 0;
        std::string info;
    };
    using GachaPerformanceCB = std::function<void(bool isSkip)>;

    platform::Handle<platform::SceneObject> ItemWinGO;
    platform::Handle<platform::SceneObject> FadeGO;
    platform::Handle<platform::SceneObject> FadeInGO;
    bool isNext = false;
    std::vector<GachaItemResult> gachaItemResult;
    platform::Handle<platform::SceneObject> OpenFX_R;
    platform::Handle<platform::SceneObject> OpenFX_SR;
    platform::Handle<platform::SceneObject> OpenFX_UR;
    platform::Handle<UIItem> resultItem;
    platform::Handle<platform::TextLabel> amountLabel;
    platform::Handle<platform::CellGrid> starGrid;
    platform::Handle<platform::SceneObject> starPrefab;
    std::vector<platform::Handle<platform::SceneObject>> starList;
    GachaPerformanceCB callback;
    static constexpr auto CopyMembers() {
        using G = GachaPerformance;
        return std::tuple_cat(platform::CopyRemapped(&G::ItemWinGO, &G::FadeGO, &G::FadeInGO, &G::OpenFX_R,
                                                     &G::OpenFX_SR, &G::OpenFX_UR, &G::resultItem,
                                                     &G::amountLabel, &G::starGrid, &G::starPrefab, &G::starList),
                              platform::CopyFresh(&G::isNext, &G::ending_));
    }

    void Gacha(std::vector<GachaItemResult> list, GachaPerformanceCB cb);
    void Next();
    void Skip();
    void OpenItemWin(const GachaItemResult& g);
    void SetupStar(int count);

    // The scene "80_Gacha": the show object with its covers, effects, item window (the cell from the UI
    // template "UIItem" when it can be loaded), amount label and the Next and Skip buttons.
    static void BuildScene(platform::Scene& scene);
    static void DeclareOperations(platform::OperationTable& ops);

protected:
    void WhenEnabled() override;

private:
    platform::Task Show();
    platform::Task Ending(bool isSkip);
    void StartEnding(bool isSkip);

    // The end is reported once per show, whichever of Skip and the last reward comes first.
    bool ending_ = false;
};
