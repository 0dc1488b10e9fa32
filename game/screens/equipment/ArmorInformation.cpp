/*
 * Joins the armour detail window to the steps in equipment_information, which work through the
 * Twin specialization. A piece comes in as a record or as a uuid; the uuid is looked up in the
 * player's own armour, and from there both forms pass the same kind of argument on. The child
 * windows for enhancement and quality are opened by one shared helper that gets a handle and a
 * template name.
 */
#include "game/screens/equipment/ArmorInformation.h"

#include "game/data/tables/ArmorData.h"
#include "game/screens/equipment/EquipmentInformationImpl.h"
#include "platform/engine/NamedOperations.h"

// Declared ahead of the methods because they instantiate the shared templates that use it. Uid
// returns a reference, so the shared code can write armorUID as well as read it.
template <>
struct Twin<ArmorInformation> {
    using Record = ClientDataRecords::Armor;
    static ArmorObject* View(ArmorInformation& w) { return w.armorObject.Get(); }
    static std::string& Uid(ArmorInformation& w) { return w.armorUID; }
    static const std::optional<Record>& Origin(ArmorObject& v) { return v.originArmorData; }
    static void Draw(ArmorObject& v) { v.UpdateOriginArmorData(true); }
    static const ArmorData::ArmorDataInfo* Row(int id) { return ArmorData::GetInstance().GetArmorDataInfo(id); }
};

namespace info = equipment_information;

void ArmorInformation::Open(const ClientDataRecords::Armor& _armorData, bool _controllable,
                             CloseCallback _closeCallback) {
    // The optional holds a copy of the record, which gives this overload the same form as a lookup
    // by uuid.
    info::Open(*this, std::optional(_armorData), _controllable, std::move(_closeCallback));
}

void ArmorInformation::Open(const std::string& _armorUID, bool _controllable, CloseCallback _closeCallback) {
    info::Open(*this, info::ByUuid(ClientData::instance().armor, _armorUID), _controllable,
               std::move(_closeCallback));
}

void ArmorInformation::Setup(const ClientDataRecords::Armor& _armorData, bool _controllable,
                              CloseCallback _closeCallback) {
    Fill(_armorData, _controllable, std::move(_closeCallback));
}

void ArmorInformation::Setup(const std::string& _armorUID, bool _controllable, CloseCallback _closeCallback) {
    // The lookup runs at the time of the call, so a new Setup with the same uuid picks up changes
    // in the player's list.
    Fill(info::ByUuid(ClientData::instance().armor, _armorUID), _controllable, std::move(_closeCallback));
}

void ArmorInformation::Fill(const std::optional<ClientDataRecords::Armor>& record, bool _controllable,
                             CloseCallback _closeCallback) {
    info::Fill(*this, record, _controllable, std::move(_closeCallback));
}

void ArmorInformation::Close() {
    info::Close(*this);
}

void ArmorInformation::OpenEnhancePage() {
    info::OpenChild(*this, armorEnhanceConfirm, "ArmorEnhanceConfirm");
}

void ArmorInformation::OpenQualityUpePage() {
    info::OpenChild(*this, armorQualityUp, "ArmorQualityUp");
}

void ArmorInformation::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Close", &ArmorInformation::Close);
    ops.Add("OpenEnhancePage", &ArmorInformation::OpenEnhancePage);
    // The string repeats the method's spelling, and whatever names this operation has to match it
    // letter for letter.
    ops.Add("OpenQualityUpePage", &ArmorInformation::OpenQualityUpePage);
}
