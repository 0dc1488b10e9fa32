#pragma once
// The power of a song just cast, counted up as a percentage: it reaches the power in half a second, or at
// 100 per second for powers below 50.
//
//   panel->Open(referee->SingPower);
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

#include "platform/ui/TextLabel.h"
#include "platform/ui/TextureImage.h"

class SongActivePanel : public platform::Component {
public:
    platform::Handle<platform::TextLabel> Label;
    platform::Handle<platform::TextureImage> Tex;
    float power = 65535;
    float p = 0;
    float step = 131070;

    void Open(float _power);
    void Close();

    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&SongActivePanel::Label, &SongActivePanel::Tex);
    }

protected:
    void WhenEnabled() override;
    void Update() override;
};
