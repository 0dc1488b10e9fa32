/*
 * Declares a window that shows one armour piece and can lead on to its enhancement and quality
 * windows. The record overloads can show a piece that is not in the player's list, while the uuid
 * overloads search that list. Both Setup forms end in Fill, which takes an optional so that it can
 * be given no record at all.
 */
#pragma once
// The armour detail window, the twin of WeaponInformation with an ArmorObject view and the child windows
// "ArmorEnhanceConfirm" and "ArmorQualityUp".
//
//   window->Open(armor.uuid, true, [](ArmorInformation* w) { ... });
#include <functional>
#include <string>
#include <vector>

#include "game/data/player/ClientDataRecords.h"
#include "game/screens/equipment/ArmorEnhanceConfirm.h"
#include "game/screens/equipment/ArmorObject.h"
#include "game/screens/equipment/ArmorQualityUp.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/PushButton.h"

namespace platform {
// A forward declaration is enough, as the table is only taken by reference here.
class OperationTable;
}

class ArmorInformation : public platform::Component {
public:
    using CloseCallback = std::function<void(ArmorInformation*)>;

    platform::Handle<platform::SceneObject> main;
    platform::Handle<ArmorObject> armorObject;
    platform::Handle<platform::PushButton> enhanceButton;
    platform::Handle<platform::PushButton> qualityUpButton;
    platform::Handle<ArmorEnhanceConfirm> armorEnhanceConfirm;
    platform::Handle<ArmorQualityUp> armorQualityUp;
    std::vector<platform::Handle<platform::SceneObject>> controllableObjects;
    CloseCallback closeCallback;
    // Exposed to the shared steps by reference through Twin.
    std::string armorUID;
    bool controllable = false;
    // closeCallback, armorUID and controllable are not listed: they belong to one showing of the
    // window, and the callback and flag are passed in anew with each Open or Setup.
    static constexpr auto CopyMembers() {
        using A = ArmorInformation;
        return platform::CopyRemapped(&A::main, &A::armorObject, &A::enhanceButton, &A::qualityUpButton,
                                      &A::armorEnhanceConfirm, &A::armorQualityUp, &A::controllableObjects);
    }

    void Open(const ClientDataRecords::Armor& _armorData, bool _controllable, CloseCallback _closeCallback);
    void Open(const std::string& _armorUID, bool _controllable, CloseCallback _closeCallback);
    void Setup(const ClientDataRecords::Armor& _armorData, bool _controllable, CloseCallback _closeCallback);
    void Setup(const std::string& _armorUID, bool _controllable, CloseCallback _closeCallback);
    void Close();
    void OpenEnhancePage();
    void OpenQualityUpePage();

    static void DeclareOperations(platform::OperationTable& ops);

private:
    // Private, so callers go through a Setup overload, which wraps the record or looks it up
    // first.
    void Fill(const std::optional<ClientDataRecords::Armor>& record, bool _controllable,
              CloseCallback _closeCallback);
};
