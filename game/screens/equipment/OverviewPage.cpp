/*
 * Holds what the weapon, armour, item and card overview pages share: the way they close and their
 * registration as template types. Each page type differs only in its class, its two fields and the
 * keys that name them, so one template builds all four registrations.
 */
#include "game/screens/equipment/OverviewPage.h"

#include "game/lobby/LobbyMode.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/screens/equipment/ArmorOverview.h"
#include "game/screens/equipment/CardOverview.h"
#include "game/screens/equipment/ItemOverview.h"
#include "game/screens/equipment/WeaponOverview.h"
#include "platform/engine/TemplateComponents.h"

void OverviewPage::Close(platform::Component& page) {
    // Without a lobby the page is still hidden; only the return to the default interface is
    // skipped.
    if (LobbyMode* lobby = LobbyMode::instance()) lobby->OpenDefaultUI();
    page.Object().SetActive(false);
}

namespace {

// A page type whose list and detail window are named by path under the keys of its two fields.
template <typename Page, typename List, typename Detail>
void RegisterPage(platform::TemplateComponents& types, const char* name, platform::Handle<List> Page::*list,
                  const char* listKey, platform::Handle<Detail> Page::*detail, const char* detailKey) {
    // The lambda runs later, each time a template creates such a page. It keeps the keys as bare
    // pointers, so callers must pass strings that live as long as the registration, as the
    // literals below do.
    types.Register(name,
                   [list, listKey, detail, detailKey](platform::SceneObject& object, const platform::Json& p,
                                                      const platform::AssetResolver&) -> platform::Status {
                       auto* page = object.AddComponent<Page>();
                       // The member pointer selects the field of the new page that receives the
                       // link, so one body serves pages whose fields have different names.
                       ScreenTemplates::Link(object, p, listKey, page->*list);
                       ScreenTemplates::Link(object, p, detailKey, page->*detail);
                       return platform::Success();
                   });
}

}  // namespace

void RegisterOverviewPageTypes(platform::TemplateComponents& types) {
    // Each key is looked up in the template's data exactly as spelled here, so changing a key such
    // as "informaitonPage" means changing the templates with it.
    RegisterPage(types, "WeaponOverview", &WeaponOverview::weaponSelector, "weaponSelector",
                 &WeaponOverview::informaitonPage, "informaitonPage");
    RegisterPage(types, "ArmorOverview", &ArmorOverview::armorSelector, "armorSelector",
                 &ArmorOverview::informaitonPage, "informaitonPage");
    RegisterPage(types, "ItemOverview", &ItemOverview::itemSelector, "itemSelector", &ItemOverview::infoPage,
                 "infoPage");
    RegisterPage(types, "CardOverview", &CardOverview::cardSelector, "cardSelector", &CardOverview::infoPage,
                 "infoPage");
}
