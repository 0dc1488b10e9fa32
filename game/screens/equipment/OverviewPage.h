#pragma once
// What the four overview pages (weapons, armour pieces, items, cards) share: the detail window made once
// from its UI template as a child of the page, the page's closing (the lobby's default interface comes
// back when a lobby router exists), and the registration of their template types.
//
//   WeaponInformation* window = OverviewPage::DetailWindow(*this, informaitonPage, "WeaponInformation");
//   OverviewPage::Close(*this);
#include "game/data/assets/FileManager.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

namespace platform {
class TemplateComponents;
}

namespace OverviewPage {

// The kept window, or a copy of the template made under the page and kept; null when the template does
// not load or carries no such component.
template <typename T>
T* DetailWindow(platform::Component& page, platform::Handle<T>& kept, const char* templateName) {
    if (T* window = kept.Get()) return window;
    FileManager::TemplatePtr made = FileManager::LoadUI(templateName);
    if (!made) return nullptr;
    platform::SceneObject* copy = platform::Scenes().CloneObjectAsChild(page.Object(), *made);
    T* window = copy ? copy->GetComponent<T>() : nullptr;
    if (!window) {
        if (copy) platform::Scenes().Destroy(copy);
        return nullptr;
    }
    kept = window->template HandleOf<T>();
    return window;
}

// The lobby's default interface, when a router exists; then the page hides.
void Close(platform::Component& page);

}  // namespace OverviewPage

// "WeaponOverview", "ArmorOverview", "ItemOverview" and "CardOverview", each naming its list by path.
void RegisterOverviewPageTypes(platform::TemplateComponents& types);
