#pragma once
// A singer's three song gauges "Alpha", "Beta" and "Gamma" in per cent, from the local player's status
// table, refreshed every frame of Ready and GameStart while the local player is a singer (class 4).
//
//   if (ConvertRatePanel* gauges = ConvertRatePanel::GetInstance()) gauges->Object().SetActive(true);
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

#include "platform/ui/TextLabel.h"

class ConvertRatePanel : public platform::Component {
public:
    platform::Handle<platform::TextLabel> labelAlpha, labelBeta, labelGamma;

    static ConvertRatePanel* GetInstance();

    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&ConvertRatePanel::labelAlpha, &ConvertRatePanel::labelBeta,
                                      &ConvertRatePanel::labelGamma);
    }

protected:
    void WhenWoken() override;
    void Update() override;
};
