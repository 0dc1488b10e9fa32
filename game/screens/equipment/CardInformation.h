#pragma once
// The card detail window (least form, StuffInformation.h), opened by the lobby's router from the UI
// template "CardInformation".
//
//   lobby->OpenCardInformation(uuid, controllable, [](CardInformation* window) { ... });
#include <functional>
#include <string>

#include "game/data/player/ClientData.h"
#include "game/screens/equipment/StuffInformation.h"

class CardInformation : public StuffInformation {
public:
    using CloseCallback = std::function<void(CardInformation*)>;
    CloseCallback closeCallback;

    void Open(const std::string& cardUID, bool controllable, CloseCallback callback);
    void Open(const ClientData::Card& cardData, bool controllable, CloseCallback callback);

protected:
    void RunCloseCallback() override;
};
