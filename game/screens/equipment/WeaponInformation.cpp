/*
 * Shows one weapon's details and leads on to its enhancement and quality windows. Callers give
 * either a record or a uid; both forms end up as an optional record handed to the shared
 * equipment_information code, which works on the window through the Twin specialization. The end
 * of the file registers the template types for the weapon window and also for its armour
 * counterpart and both piece views.
 */
#include "game/screens/equipment/WeaponInformation.h"

#include "game/data/tables/WeaponData.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/screens/equipment/ArmorInformation.h"
#include "game/screens/equipment/ArmorObject.h"
#include "game/screens/equipment/EquipmentInformationImpl.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/TemplateComponents.h"

// Must be declared before the info calls below could instantiate Twin for this window.
template <>
struct Twin<WeaponInformation> {
    using Record = ClientDataRecords::Weapon;
    static WeaponObject* View(WeaponInformation& w) { return w.weaponObject.Get(); }
    // A mutable reference, so shared code can write the window's uid as well as read it.
    static std::string& Uid(WeaponInformation& w) { return w.weaponUID; }
    static const std::optional<Record>& Origin(WeaponObject& v) { return v.originWeaponData; }
    static void Draw(WeaponObject& v) { v.UpdateOriginWeaponData(true); }
    static const WeaponData::WeaponDataInfo* Row(int id) { return WeaponData::GetInstance().GetWeaponDataInfo(id); }
};

namespace info = equipment_information;

void WeaponInformation::Open(const ClientDataRecords::Weapon& _weaponData, bool _controllable,
                             CloseCallback _closeCallback) {
    // The record is copied into an optional, giving this overload the same kind of argument as a
    // lookup by uid.
    info::Open(*this, std::optional(_weaponData), _controllable, std::move(_closeCallback));
}

void WeaponInformation::Open(const std::string& _weaponUID, bool _controllable, CloseCallback _closeCallback) {
    // The uid is resolved against the client's weapon collection at the moment of the call, so the
    // window starts from the data held then.
    info::Open(*this, info::ByUuid(ClientData::instance().weapon, _weaponUID), _controllable,
               std::move(_closeCallback));
}

void WeaponInformation::Setup(const ClientDataRecords::Weapon& _weaponData, bool _controllable,
                              CloseCallback _closeCallback) {
    // The plain record converts implicitly to a temporary optional, which lives until Fill
    // returns; a reference to it must not be kept beyond that.
    Fill(_weaponData, _controllable, std::move(_closeCallback));
}

void WeaponInformation::Setup(const std::string& _weaponUID, bool _controllable, CloseCallback _closeCallback) {
    Fill(info::ByUuid(ClientData::instance().weapon, _weaponUID), _controllable, std::move(_closeCallback));
}

void WeaponInformation::Fill(const std::optional<ClientDataRecords::Weapon>& record, bool _controllable,
                             CloseCallback _closeCallback) {
    info::Fill(*this, record, _controllable, std::move(_closeCallback));
}

void WeaponInformation::Close() {
    info::Close(*this);
}

void WeaponInformation::OpenEnhancePage() {
    // The window's own handle goes along with the template name, so the shared code can work with
    // the child through that member.
    info::OpenChild(*this, weaponEnhanceConfirm, "WeaponEnhanceConfirm");
}

void WeaponInformation::OpenQualityUpePage() {
    info::OpenChild(*this, weaponQualityUp, "WeaponQualityUp");
}

void WeaponInformation::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Close", &WeaponInformation::Close);
    ops.Add("OpenEnhancePage", &WeaponInformation::OpenEnhancePage);
    ops.Add("OpenQualityUpePage", &WeaponInformation::OpenQualityUpePage);
}

namespace {

// One template serves both windows, since their links differ only in the piece view. The lambda
// captures nothing: the window type is fixed at compile time, and the name is needed only for the
// registration itself.
template <typename Window>
void RegisterWindow(platform::TemplateComponents& types, const char* name) {
    types.Register(name, [](platform::SceneObject& o, const platform::Json& p,
                            const platform::AssetResolver&) -> platform::Status {
        using ScreenTemplates::Link;
        using ScreenTemplates::LinkObject;
        auto* w = o.AddComponent<Window>();
        LinkObject(o, p, "main", w->main);
        // The branch not taken is discarded at compile time, so a window type needs only the view
        // field named in its own branch. With a plain if, both fields would have to exist in both
        // types.
        if constexpr (std::is_same_v<Window, WeaponInformation>) Link(o, p, "weaponObject", w->weaponObject);
        else Link(o, p, "armorObject", w->armorObject);
        Link(o, p, "enhanceButton", w->enhanceButton);
        Link(o, p, "qualityUpButton", w->qualityUpButton);
        ScreenTemplates::LinkObjectList(o, p, "controllableObjects", w->controllableObjects);
        return platform::Success();
    });
}

}  // namespace

// A single call covers both equipment kinds, so armour templates depend on this weapon method
// being run.
void WeaponInformation::RegisterTemplateTypes(platform::TemplateComponents& types) {
    RegisterWindow<WeaponInformation>(types, "WeaponInformation");
    RegisterWindow<ArmorInformation>(types, "ArmorInformation");
    WeaponObject::RegisterTemplateType(types);
    ArmorObject::RegisterTemplateType(types);
}
