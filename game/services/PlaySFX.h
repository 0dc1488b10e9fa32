#pragma once
// Plays an interface sound when its object is shown, hidden or clicked, as set on the object.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/NamedOperations.h"

class PlaySFX : public platform::Component {
public:
    enum class SFXType { Custom = 0, Click = 1, OK = 2, Switch = 3, Connect = 4 };

    bool onEnable = false;
    bool onDisable = false;
    bool onClick = false;
    SFXType type = SFXType::Custom;
    // The resource path of the Custom kind.
    std::string customSFX;

    // The resource path a kind plays; "" for a value outside the kinds.
    static std::string SoundOf(SFXType type, const std::string& customSFX);

    static void DeclareOperations(platform::OperationTable& ops);
    // The UI camera's click message.
    void OnClick();

protected:
    void WhenEnabled() override;
    void WhenDisabled() override;

private:
    void PlaySound();
};
