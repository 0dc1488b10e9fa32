#pragma once
// The steps the weapon and the armour detail windows share, written once over the twin's traits
// (`Twin<Window>`: its record, view, list, uuid field and child windows). Included only by the two
// windows' sources.
#include <optional>
#include <string>
#include <utility>

#include "game/data/assets/FileManager.h"
#include "game/data/player/ClientData.h"
#include "game/services/SystemSFX.h"
#include "game/services/ui/UIUtility.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

template <typename Window>
struct Twin;

namespace equipment_information {

template <typename Record>
std::optional<Record> ByUuid(const std::optional<std::vector<Record>>& list, const std::string& uuid) {
    if (list)
        for (const Record& r : *list)
            if (r.uuid == uuid) return r;
    return std::nullopt;
}

template <typename Window>
void Fill(Window& window, const std::optional<typename Twin<Window>::Record>& record, bool controllable,
          typename Window::CloseCallback closeCallback) {
    using T = Twin<Window>;
    window.closeCallback = std::move(closeCallback);
    window.controllable = controllable;
    if (record) T::Uid(window) = record->uuid;
    if (auto* view = T::View(window)) {
        view->Setup(record);
        T::Draw(*view);
    }
    if (record && window.qualityUpButton) {
        if (const auto* row = T::Row(record->id)) window.qualityUpButton->SetIsEnabled(record->quality < row->qualityMax);
    }
    for (const auto& part : window.controllableObjects)
        if (platform::SceneObject* o = part.Get()) o->SetActive(controllable);
}

template <typename Window>
void Open(Window& window, const std::optional<typename Twin<Window>::Record>& record, bool controllable,
          typename Window::CloseCallback closeCallback) {
    if (platform::SceneObject* body = window.main.Get()) UIUtility::PopUp(body, 0.15f, "SFX/connect");
    window.Object().SetActive(true);
    Fill(window, record, controllable, std::move(closeCallback));
}

template <typename Window>
void Close(Window& window) {
    SystemSFX::GetInstance()->Play("SFX/se_click");
    if (typename Window::CloseCallback callback = window.closeCallback) callback(&window);
    window.Object().SetActive(false);
}

// Makes the child once from its template as a child of the window and opens it for the shown piece;
// when it closes the window is filled again from the player's cache.
template <typename Window, typename Child>
void OpenChild(Window& window, platform::Handle<Child>& kept, const char* templateName) {
    using T = Twin<Window>;
    auto* view = T::View(window);
    if (!view || !T::Origin(*view)) return;
    SystemSFX::GetInstance()->Play("SFX/se_click");
    if (!kept) {
        FileManager::TemplatePtr made = FileManager::LoadUI(templateName);
        if (!made) return;
        platform::SceneObject* copy = platform::Scenes().CloneObjectAsChild(window.Object(), *made);
        Child* child = copy->GetComponent<Child>();
        if (!child) return;
        kept = child->template HandleOf<Child>();
    }
    platform::Handle<Window> self = window.template HandleOf<Window>();
    kept->Open(T::Origin(*view)->uuid, [self](Child*) {
        if (Window* w = self.Get()) w->Setup(T::Uid(*w), w->controllable, w->closeCallback);
    });
}

}  // namespace equipment_information
