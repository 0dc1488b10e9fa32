#pragma once
// The lottery window: the lotteries the server offers as cards (the last one of the server's list
// selected on open), the selected lottery's banner, running text and draw costs, and the single and the
// ten-draw. A draw's rewards are kept class-wide for the result show in the scene "80_Gacha", which is
// loaded additively over the room after every successful draw and unloaded when the show reports its end
// through GachaPerformanceCB (with a summary of the rewards when the player skipped).
//
//   lobby->OpenGachaPanel();                 // made once from "GachaPanel", then Open(nothing)
//   panel->ExecuteNGacha();                  // asks, draws ten, refreshes, plays the show
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/data/player/ClientDataRecords.h"
#include "game/screens/ScreenWindow.h"
#include "game/services/ui/BaseScrollView.h"
#include "game/services/ui/BaseScrollViewObject.h"
#include "platform/core/Math.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneManager.h"
#include "game/services/ui/Marquee.h"
#include "platform/engine/Task.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/AtlasImage.h"
#include "platform/ui/TextureImage.h"

namespace platform {
class OperationTable;
class TemplateComponents;
}  // namespace platform

class ServerResponseObject;

class GachaCard : public BaseScrollViewObject {
public:
    platform::Handle<platform::TextLabel> nameLabel;
    platform::Handle<platform::TextLabel> timeLimitLabel;
    platform::Color selectedColor = platform::Color::White();
    platform::Color unselectedColor = platform::Color::White();
    std::optional<ClientDataRecords::LotteryData> lotteryData;
    static constexpr auto CopyMembers() {
        using C = GachaCard;
        return std::tuple_cat(BaseScrollViewObject::CopyMembers(),
                              platform::CopyRemapped(&C::nameLabel, &C::timeLimitLabel));
    }

    void Open(const std::optional<ClientDataRecords::LotteryData>& lottery);
    // The card's toggle: colours the name by the state.
    void OnButtonClick(bool on);
    // The card's toggle: hands the change to its window.
    void SelectGacha(bool on);
    static void DeclareOperations(platform::OperationTable& ops);
};

class GachaPanel : public ScreenWindow {
public:
    platform::Handle<platform::SceneObject> main;
    platform::Handle<BaseScrollView> gachaSelector;
    platform::Handle<platform::TextureImage> gachaBanner;
    platform::Handle<platform::TextLabel> nGachaLabel;
    platform::Handle<platform::AtlasImage> nGachaConsumeSprite;
    platform::Handle<platform::TextLabel> nGachaAmountLabel;
    platform::Handle<platform::PushButton> nGachaButton;
    platform::Handle<platform::PushButton> gachaButton;
    platform::Handle<platform::AtlasImage> gachaConsumeSprite;
    platform::Handle<platform::TextLabel> gachaAmountLabel;
    platform::Handle<Marquee> marquee;
    std::optional<ClientDataRecords::LotteryData> lotteryData;
    static constexpr auto CopyMembers() {
        using G = GachaPanel;
        return platform::CopyRemapped(&G::main, &G::gachaSelector, &G::gachaBanner, &G::nGachaLabel,
                                      &G::nGachaConsumeSprite, &G::nGachaAmountLabel, &G::nGachaButton,
                                      &G::gachaButton, &G::gachaConsumeSprite, &G::gachaAmountLabel, &G::marquee);
    }

    static constexpr const char* kResultScene = "80_Gacha";
    static constexpr int kComboDraws = 10;

    // Class-wide, in the current engine, kept while the window hides: the rewards of the latest successful
    // draw (none before the first), and the result scene with its load and unload operations.
    static std::optional<std::vector<ClientDataRecords::Stuff>>& rewardList();
    static platform::SceneRef& gachaResultScene();
    static platform::SceneLoadOperationPtr& gachaResultSceneAsyncLoad();
    static platform::SceneLoadOperationPtr& gachaResultSceneAsyncUnload();

    void Open(CloseCallback closeCallback);
    void SelectGacha(GachaCard* card, bool on);
    void UpdateGacha(const std::optional<ClientDataRecords::LotteryData>& lottery);
    void ExecuteGacha();
    void ExecuteNGacha();
    // The information button (spelt as the template binds it).
    void OpenInfomation();
    // The end of the result show: the summary when skipped, then the scene's unload.
    static void GachaPerformanceCB(bool isSkip);

    void GetLotteryListCallback(const ServerResponseObject& response);
    void LotteryCallback(const ServerResponseObject& response);
    void SetupGacha();

    static void DeclareOperations(platform::OperationTable& ops);
    static void RegisterTemplateTypes(platform::TemplateComponents& types);

private:
    void Execute(int draws);
    void Fail(const std::string& text);
    void StartLoadResultScene();
    static platform::Task LoadResultScene(platform::Handle<GachaPanel> panel);
    static platform::Task UnloadResultScene();
};
