/*
 * Draws the cached player records into the top bar and keeps the clock of the action-point
 * countdown. Open reads the settings, starts a countdown if none is set and redraws. Update
 * gathers frame time, redraws about once a second and, at the end of the countdown, starts the
 * next interval and requests the user record, whose arrival redraws again. The time left is
 * nextRecoverAPTime minus apTimer, so the two only make sense together.
 */
#include "game/lobby/UserDefaultPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "game/data/player/ClientData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/data/tables/ExpCurveData.h"
#include "game/lobby/LobbyMode.h"
#include "game/server/ServerAPI.h"
#include "game/services/Caption.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/DragSlider.h"

void UserDefaultPanel::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("OpenGemShopPanel", &UserDefaultPanel::OpenGemShopPanel);
}

void UserDefaultPanel::Open() {
    const ClientData& data = ClientData::instance();
    if (data.userdata) {
        ConfigIntData& settings = ConfigIntData::GetInstance();
        const int interval = settings.GetConfig("updateAPInterval");
        // GetConfig's -1 stands for an absent setting here and selects the default of 180 seconds;
        // the curve below falls back to 0 in the same way.
        recoverAPInterval = interval == -1 ? kDefaultRecoverAPInterval : interval;
        // A whole count leaves 0 seconds in the record, yet the next point is a full interval away.
        if (nextRecoverAPTime == 0) {
            // Read only while no countdown is set, so one under way survives closing and
            // reopening. With 12.5 points at 300 seconds a point the record gives 150.
            const double left = data.userdata->lastActionPoint();
            nextRecoverAPTime = left > 0 ? left : recoverAPInterval;
        }
        const int curve = settings.GetConfig("playerExpCurve");
        playerExpCurve = curve == -1 ? 0 : curve;
    }
    // The texts are drawn before the bar is shown, so it does not appear with old values.
    UpdateAllUI();
    Object().SetActive(true);
}

void UserDefaultPanel::Close() {
    Object().SetActive(false);
}

void UserDefaultPanel::Update() {
    // Frames only add to the two clocks until a full second has gathered; the frame after that
    // does the work below.
    if (secondsTimer < 1) {
        const double dt = platform::Engine::Require().GetTime().DeltaTime();
        secondsTimer += dt;
        apTimer += dt;
        return;
    }
    secondsTimer = 0;
    if (nextRecoverAPTime > apTimer) {
        UpdateAllUI();
        return;
    }
    apTimer = 0;
    // The next interval starts before the answer arrives, so a slow or refused request is not
    // repeated every second.
    nextRecoverAPTime = recoverAPInterval;
    // The answer may come after the bar is destroyed; the handle then yields null and the redraw
    // is skipped.
    platform::Handle<UserDefaultPanel> self = HandleOf<UserDefaultPanel>();
    ServerAPI::GetUserData(std::vector<std::string>{"UserData"}, false, [self] {
        if (UserDefaultPanel* panel = self.Get()) panel->UpdateAllUI();
    });
}

void UserDefaultPanel::UpdateAllUI() {
    UpdateAPUI();
    UpdatePlayerInfoUI();
    UpdateCurrency();
}

void UserDefaultPanel::UpdateAPUI() {
    const ClientData& data = ClientData::instance();
    if (!data.userdata) return;
    const int current = data.userdata->GetActionPoint();
    const int maximum = data.userdata->maxActionPoint();
    std::string text = std::to_string(current) + "/" + std::to_string(maximum);
    // At or above the maximum no countdown is shown: 30 of 30 reads "30/30", and 31 of 30 reads
    // "31/30".
    if (current < maximum) {
        // Halves go to the even neighbour; a countdown drawn just past its end reads 0:00, not a
        // negative time.
        const long long left = std::max(0LL, std::llrint(nextRecoverAPTime - apTimer));
        char seconds[8];
        // The subtraction leaves the remainder of a minute: 125 gives 125 - 120 = 5, shown as
        // "2:05". It stays within 0 to 59, so two digits and the end mark fit the buffer.
        std::snprintf(seconds, sizeof seconds, "%02lld", left - left / 60 * 60);
        text += " (" + std::to_string(left / 60) + ":" + seconds + ")";
    }
    if (platform::TextLabel* label = actionPoint.Get()) label->SetText(text);
}

void UserDefaultPanel::UpdatePlayerInfoUI() {
    const ClientData& data = ClientData::instance();
    if (!data.userdata) return;
    const ClientData::UserData& user = *data.userdata;
    if (platform::TextLabel* label = userName.Get()) label->SetText(user.name);
    const ExpCurveData& curves = ExpCurveData::GetInstance();
    const int lv = curves.GetLevelByExp(user.experience, playerExpCurve);
    // The total that ends the level before is where this one starts. With totals 100 and 250, 175
    // experience is level 2, low is 100, high is 250 and the bar stands at 75 / 150 = 0.5.
    const int low = curves.GetNextTotalExpByLevel(lv - 1, playerExpCurve);
    const int high = curves.GetNextTotalExpByLevel(lv, playerExpCurve);
    if (platform::TextLabel* label = level.Get()) label->SetText(std::to_string(lv));
    // Equal totals would divide by zero: such a level shows an empty bar.
    const float progress =
        high > 0 && high != low ? static_cast<float>(user.experience - low) / static_cast<float>(high - low) : 0.0f;
    if (platform::DragSlider* bar = experience.Get()) bar->SetValue(progress);
    if (platform::TextLabel* label = rank.Get()) label->SetText(Caption::Get("RankTitle_" + std::to_string(user.rankLevel())));
}

void UserDefaultPanel::UpdateCurrency() {
    const ClientData& data = ClientData::instance();
    // The currencies have their own record, so they can be missing while the player's name and
    // level are drawn, and the other way round.
    if (!data.currency) return;
    if (platform::TextLabel* label = gold.Get()) label->SetText(std::to_string(data.currency->gold));
    if (platform::TextLabel* label = gem.Get()) label->SetText(std::to_string(data.currency->gem));
}

void UserDefaultPanel::OpenGemShopPanel() {
    LobbyMode* lobby = LobbyMode::instance();
    // The last argument is a callback that does nothing; with it the box offers its cancel button
    // and no yes button.
    if (MsgBoxPanel* box = lobby ? lobby->msgBoxPanel.Get() : nullptr)
        box->Show("系統", Caption::Get("Function_Not_Open"), nullptr, nullptr, [](platform::SceneObject&) {});
}
