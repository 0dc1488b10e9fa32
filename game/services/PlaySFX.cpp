/*
 * Turns the configured kind into a resource path and has SystemSFX play it when the object is
 * enabled, disabled or clicked and the matching flag is set.
 */
#include "game/services/PlaySFX.h"

#include "game/services/SystemSFX.h"

std::string PlaySFX::SoundOf(SFXType type, const std::string& customSFX) {
    switch (type) {
        case SFXType::Custom:
            return customSFX;
        case SFXType::Click:
            return "SFX/se_click";
        case SFXType::OK:
            return "SFX/ok";
        case SFXType::Switch:
            return "SFX/se_switch";
        case SFXType::Connect:
            return "SFX/connect";
    }
    // Reached for a number cast to SFXType that matches no kind, such as 5.
    return "";
}

void PlaySFX::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("OnClick", &PlaySFX::OnClick);
}

void PlaySFX::OnClick() {
    if (onClick) PlaySound();
}

void PlaySFX::WhenEnabled() {
    if (onEnable) PlaySound();
}

void PlaySFX::WhenDisabled() {
    if (onDisable) PlaySound();
}

void PlaySFX::PlaySound() {
    SystemSFX::GetInstance()->Play(SoundOf(type, customSFX));
}
