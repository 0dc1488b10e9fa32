/*
 * Holds the open, click and close steps as templates over the page type. Open shows the page and
 * routes list clicks to the page's onClick; Click creates the confirm window on first use, keeps
 * it in the caller's handle and opens it for the clicked item; Close asks the lobby for its
 * default UI and hides the page.
 */
#pragma once
// The steps the two standalone enhancement pages share. Included only by their sources.
#include "game/data/assets/FileManager.h"
#include "game/lobby/LobbyMode.h"
#include "game/screens/equipment/UIItem.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

namespace standalone_enhance {

template <typename Page, typename Selector>
void Open(Page& page, platform::Handle<Selector>& selector, void (Page::*onClick)(UIItem*)) {
    page.Object().SetActive(true);
    Selector* list = selector.Get();
    if (!list) return;
    list->Open();
    // The callback holds a handle, so a click arriving after the page is gone does nothing.
    platform::Handle<Page> self = page.template HandleOf<Page>();
    list->SetButtonClickCallback([self, onClick](UIItem* item) {
        if (Page* p = self.Get()) (p->*onClick)(item);
    });
}

template <typename Page, typename Confirm>
void Click(Page& page, platform::Handle<Confirm>& kept, const char* templateName, UIItem* item) {
    if (!kept) {
        FileManager::TemplatePtr made = FileManager::LoadUI(templateName);
        if (!made) return;
        platform::SceneObject* copy = platform::Scenes().CloneObjectAsChild(page.Object(), *made);
        Confirm* confirm = copy->GetComponent<Confirm>();
        // On failure kept stays empty, so the next click tries again.
        if (!confirm) {
            platform::Scenes().Destroy(copy);
            return;
        }
        kept = confirm->template HandleOf<Confirm>();
    }
    if (item) kept->Open(item->UserContent, nullptr);
}

template <typename Page>
void Close(Page& page) {
    if (LobbyMode* lobby = LobbyMode::instance()) lobby->OpenDefaultUI();
    page.Object().SetActive(false);
}

}  // namespace standalone_enhance
