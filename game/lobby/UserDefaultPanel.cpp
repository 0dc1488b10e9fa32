#include "game/lobby/UserDefaultPanel.h"

#include <string>

#include "game/data/player/ClientData.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UILabel.h"

void UserDefaultPanel::Open() {
    UpdateAllUI();
    Object().SetActive(true);
}

void UserDefaultPanel::Close() {
    Object().SetActive(false);
}

void UserDefaultPanel::UpdateAllUI() {
    UpdatePlayerInfoUI();
    UpdateCurrency();
}

void UserDefaultPanel::UpdatePlayerInfoUI() {
    const ClientData& data = ClientData::instance();
    if (!data.userdata) return;
    if (platform::UILabel* label = userName.Get()) label->SetText(data.userdata->name);
}

void UserDefaultPanel::UpdateCurrency() {
    const ClientData& data = ClientData::instance();
    if (!data.currency) return;
    if (platform::UILabel* label = gold.Get()) label->SetText(std::to_string(data.currency->gold));
    if (platform::UILabel* label = gem.Get()) label->SetText(std::to_string(data.currency->gem));
}
