#include "game/screens/result/PVPResultPanel.h"

#include "game/data/player/ClientData.h"
#include "game/services/ui/UIUtility.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneObject.h"

void PVPResultPanel::Open(CloseCallback close) {
    closeCallback = std::move(close);
    Setup();
    Object().SetActive(true);
    UIUtility::PopUp(&Object(), 0.15f, "SFX/connect");
}

void PVPResultPanel::Setup() {
    ClientData& data = ClientData::instance();
    addExp = 0;
    if (data.userdata) {
        const auto& user = *data.userdata;
        beforeRank = user.rankLevel();
        beforeExp = user.rankPoint - user.nowRankLevelExperience();
        beforeMaxExp = user.nextRankLevelExperience() - user.nowRankLevelExperience();
    }
    afterExp = beforeExp;
    afterMaxExp = beforeMaxExp;
    afterRank = beforeRank;
    if (data.exitPVPResult && data.exitPVPResult->userdata) {
        const auto& after = *data.exitPVPResult->userdata;
        afterRank = after.rankLevel();
        afterExp = after.rankPoint - after.nowRankLevelExperience();
        afterMaxExp = after.nextRankLevelExperience() - after.nowRankLevelExperience();
        addExp = after.rankPoint - (data.userdata ? data.userdata->rankPoint : 0);
    }
}

void PVPResultPanel::Close() {
    if (closeCallback) closeCallback(*this);
    Object().SetActive(false);
}

void PVPResultPanel::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Close", &PVPResultPanel::Close);
}
