/*
 * Builds the backlog from clones of a template entry and keeps a handle to each. Add clones, fills
 * and records an entry, then has the grid place it; Clear destroys the recorded ones. Enabling the
 * panel redoes the layout and starts Roll, which dims the entries, waits, moves the bar to the end
 * and shows them again.
 */
#include "game/lobby/story/UILogPanel.h"

#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/EventAction.h"

void UILogPanel::Clear() {
    // An entry whose object has already gone resolves to null and is skipped.
    for (const auto& entry : UILogObjects)
        if (UILogObject* o = entry.Get()) platform::Scenes().Destroy(&o->Object());
    UILogObjects.clear();
    hasLogObjects = true;
}

void UILogPanel::Add(const std::string& name, const std::string& log) {
    // Only the first use empties the list; Clear sets the flag too, so entries added after it
    // stay.
    if (!hasLogObjects) {
        UILogObjects.clear();
        hasLogObjects = true;
    }
    UILogObject* model = UILogObjectTemplate.Get();
    if (!model) return;
    platform::SceneObject* parent = Grid ? &Grid->Object() : &Object();
    platform::SceneObject* copy = platform::Scenes().CloneObject(model->Object(), parent);
    copy->SetActive(true);
    // Set explicitly, so the new parent cannot change the entry's size.
    copy->GetTransform().SetLocalScale(model->GetTransform().LocalScale());
    UILogObject* entry = copy->GetComponent<UILogObject>();
    if (!entry) return;
    if (entry->NameLabel) entry->NameLabel->SetText(name);
    if (entry->Label) entry->Label->SetText(log);
    UILogObjects.push_back(entry->HandleOf<UILogObject>());
    if (Grid) Grid->Reposition();
}

void UILogPanel::Close() {
    Object().SetActive(false);
}

void UILogPanel::WhenEnabled() {
    if (platform::CellGrid* grid = Grid.Get()) {
        grid->relayoutPending = true;
        grid->SetEnabled(true);
        grid->Reposition();
    }
    RunTask(Roll());
}

void UILogPanel::SetEntriesAlpha(float alpha) {
    for (const auto& handle : UILogObjects) {
        UILogObject* entry = handle.Get();
        if (!entry) continue;
        if (entry->NameLabel) entry->NameLabel->SetAlpha(alpha);
        if (entry->Label) entry->Label->SetAlpha(alpha);
    }
}

platform::Task UILogPanel::Roll() {
    SetEntriesAlpha(kSettlingAlpha);
    co_await platform::DelaySeconds{kRollSeconds};
    if (platform::ScrollListBar* bar = Scroll.Get()) {
        // Listeners hear of the end also when the bar stands there already.
        if (bar->Value() == 1)
            platform::EventAction::Execute(bar->onChange, 1.0f);
        else
            bar->SetValue(1);
    }
    // Outside the bar check, so the entries reappear even without a scroll bar.
    SetEntriesAlpha(1);
}

void UILogPanel::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Close", &UILogPanel::Close);
}
