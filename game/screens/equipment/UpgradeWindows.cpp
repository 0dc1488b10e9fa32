/*
 * Finishes an upgrade request and builds the upgrade windows from their templates.
 * RefreshThenClose reloads the user's data, lets the calling window redraw and then takes down the
 * busy overlay, while TipParent finds the place for the window's tips. RegisterTemplateTypes ties
 * template type names to functions that add the window component to a scene object and link its
 * handles by property key. Weapon and armour windows differ only in member names and keys, so they
 * share function templates that take pointers to members.
 */
#include "game/screens/equipment/UpgradeWindows.h"

#include <memory>

#include "game/lobby/LobbyMode.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/screens/equipment/ArmorEnhance.h"
#include "game/screens/equipment/ArmorEnhanceConfirm.h"
#include "game/screens/equipment/ArmorQualityUp.h"
#include "game/screens/equipment/BackpackPanel.h"
#include "game/screens/equipment/CardEnhance.h"
#include "game/screens/equipment/WeaponEnhance.h"
#include "game/screens/equipment/WeaponEnhanceConfirm.h"
#include "game/screens/equipment/WeaponQualityUp.h"
#include "game/server/ServerAPI.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"

namespace UpgradeWindows {

// The caller must already have opened the busy overlay, as this only closes it. `done` runs before
// the closing, so the overlay is still up while the window redraws. After a failed refresh `done`
// is not called and the window keeps its drawing. An empty `done` is allowed.
void RefreshThenClose(const std::optional<std::vector<std::string>>& updateList, std::function<void()> done) {
    // Shared by the two roads so that exactly one of them closes the overlay.
    auto once = std::make_shared<bool>(false);
    // The lambda is copied into both callbacks. The flag sits behind a shared_ptr so that the
    // copies see one value; a bool captured by value would be separate in each.
    auto close = [once] {
        if (*once) return;
        *once = true;
        DetailBoxes::BusyClose();
    };
    ServerAPI::GetUserData(
        updateList, false,
        [done = std::move(done), close] {
            if (done) done();
            close();
        },
        close);
}

platform::Transform* TipParent() {
    MsgBoxPanel* box = DetailBoxes::LobbyBox();
    return box ? box->GetTransform().Parent() : nullptr;
}

namespace {

using platform::Json;
using platform::SceneObject;
using ScreenTemplates::Link;
using ScreenTemplates::LinkObject;

// Window and View are deduced from the member pointers, so `origin` and `next` must be handles to
// the same view type in the same window.
template <typename Window, typename View>
void RegisterEnhanceConfirm(platform::TemplateComponents& types, const char* name, platform::Handle<View> Window::*origin,
                            const char* originKey, platform::Handle<View> Window::*next, const char* nextKey) {
    // Captured by value, because the builder is kept and runs after this function has returned.
    // For the keys that copies only the pointer, so callers must pass text that lives on, such as
    // string literals.
    types.Register(name, [=](SceneObject& o, const Json& p, const platform::AssetResolver&) -> platform::Status {
        auto* w = o.AddComponent<Window>();
        LinkObject(o, p, "main", w->main);
        Link(o, p, originKey, w->*origin);
        Link(o, p, nextKey, w->*next);
        Link(o, p, "consumable", w->consumable);
        // Property keys are matched as text, so this spelling is part of the template format and
        // can only change together with the templates.
        Link(o, p, "requireAmoutLabel", w->requireAmoutLabel);
        Link(o, p, "needGoldLabel", w->needGoldLabel);
        return platform::Success();
    });
}

// Works like RegisterEnhanceConfirm with a third handle: the target on the main page, and the
// origin and next views of the information page. The three must share one view type.
template <typename Window, typename View>
void RegisterQualityUp(platform::TemplateComponents& types, const char* name, platform::Handle<View> Window::*target,
                       const char* targetKey, platform::Handle<View> Window::*origin, const char* originKey,
                       platform::Handle<View> Window::*next, const char* nextKey) {
    types.Register(name, [=](SceneObject& o, const Json& p, const platform::AssetResolver&) -> platform::Status {
        auto* w = o.AddComponent<Window>();
        Link(o, p, "panel", w->panel);
        LinkObject(o, p, "mainObject", w->mainObject);
        LinkObject(o, p, "targetModelViewerTrans", w->targetModelViewerTrans);
        Link(o, p, "targetModelViewerTex", w->targetModelViewerTex);
        Link(o, p, targetKey, w->*target);
        ScreenTemplates::LinkList(o, p, "materials", w->materials);
        LinkObject(o, p, "qualityObject", w->qualityObject);
        Link(o, p, "qualityGrid", w->qualityGrid);
        LinkObject(o, p, "newQualityTrans", w->newQualityTrans);
        Link(o, p, "needGoldLabel", w->needGoldLabel);
        Link(o, p, "successRateLabel", w->successRateLabel);
        LinkObject(o, p, "infoObject", w->infoObject);
        Link(o, p, originKey, w->*origin);
        Link(o, p, nextKey, w->*next);
        // The slot count is taken once the slots are linked.
        ScreenTemplates::Later([w] { w->maxMaterialAmount = static_cast<int>(w->materials.size()); });
        return platform::Success();
    });
}

// The standalone pages need a single link, the list from which a piece is chosen.
template <typename Page, typename Selector>
void RegisterStandalone(platform::TemplateComponents& types, const char* name, platform::Handle<Selector> Page::*list,
                        const char* listKey) {
    types.Register(name, [=](SceneObject& o, const Json& p, const platform::AssetResolver&) -> platform::Status {
        auto* page = o.AddComponent<Page>();
        Link(o, p, listKey, page->*list);
        return platform::Success();
    });
}

}  // namespace

void RegisterTemplateTypes(platform::TemplateComponents& types) {
    // The strings are the type names and property keys that templates use; the member pointers
    // next to them say where each link lands. A key paired with the wrong member of the same type
    // would still compile.
    RegisterEnhanceConfirm(types, "WeaponEnhanceConfirm", &WeaponEnhanceConfirm::originWeaponObject, "originWeaponObject",
                           &WeaponEnhanceConfirm::newWeaponObject, "newWeaponObject");
    RegisterEnhanceConfirm(types, "ArmorEnhanceConfirm", &ArmorEnhanceConfirm::originArmorObject, "originArmorObject",
                           &ArmorEnhanceConfirm::newArmorObject, "newArmorObject");
    RegisterQualityUp(types, "WeaponQualityUp", &WeaponQualityUp::targetWeaponObject, "targetWeaponObject",
                      &WeaponQualityUp::originWeapon, "originWeapon", &WeaponQualityUp::newWeapon, "newWeapon");
    RegisterQualityUp(types, "ArmorQualityUp", &ArmorQualityUp::targetArmorObject, "targetArmorObject",
                      &ArmorQualityUp::originArmor, "originArmor", &ArmorQualityUp::newArmor, "newArmor");
    RegisterStandalone(types, "WeaponEnhance", &WeaponEnhance::weaponSelector, "weaponSelector");
    RegisterStandalone(types, "ArmorEnhance", &ArmorEnhance::armorSelector, "armorSelector");
    // Written out by hand, since the card window has no weapon or armour twin to share a template
    // with.
    types.Register("CardEnhance", [](SceneObject& o, const Json& p, const platform::AssetResolver&) -> platform::Status {
        auto* c = o.AddComponent<CardEnhance>();
        Link(o, p, "panel", c->panel);
        LinkObject(o, p, "mainObject", c->mainObject);
        LinkObject(o, p, "cardTrans", c->cardTrans);
        ScreenTemplates::LinkList(o, p, "materials", c->materials);
        Link(o, p, "originLevelLabel", c->originLevelLabel);
        Link(o, p, "afterLevelLabel", c->afterLevelLabel);
        Link(o, p, "expProgressBar", c->expProgressBar);
        Link(o, p, "resultContentPanel", c->resultContentPanel);
        Link(o, p, "resultContentScrollView", c->resultContentScrollView);
        Link(o, p, "resultContentLabel", c->resultContentLabel);
        Link(o, p, "needGoldLabel", c->needGoldLabel);
        Link(o, p, "confirmButton", c->confirmButton);
        // Put off like the slot count of the quality windows: read here directly, `materials`
        // might not hold its cells yet. The component is captured as a plain pointer, so it must
        // still exist when the delayed call runs.
        ScreenTemplates::Later([c] { c->maxMaterialAmount = static_cast<int>(c->materials.size()); });
        return platform::Success();
    });
}

}  // namespace UpgradeWindows
