/*
 * Keeps a list of handles to entry objects, matched by uid, and lays it out through one refresh
 * coroutine. The bulk removals collect their entries first and pass them to Discard, which updates
 * the list before it destroys anything. Refresh starts a task that hides the panel, waits a frame,
 * lays the entries out, sets the scroll position as asked and fades back in. AddObject and
 * CreateObject start no refresh, so callers that use them directly must ask for one.
 */
#include "game/services/ui/BaseScrollView.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/Text.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/FadeTween.h"
#include "platform/ui/CellGrid.h"
#include "platform/ui/UIMath.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/ValueBar.h"
#include "platform/ui/ScrollListBar.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/CellTable.h"

using platform::Handle;
using platform::SceneObject;

namespace {

constexpr float kFadeSeconds = 0.3f;

bool HasUid(const std::vector<BaseScrollViewObject*>& objs, const std::string& uid) {
    return std::any_of(objs.begin(), objs.end(),
                       [&](const BaseScrollViewObject* o) { return o && o->uid == uid; });
}

bool Contains(const std::vector<BaseScrollViewObject*>& objs, const BaseScrollViewObject* entry) {
    return std::find(objs.begin(), objs.end(), entry) != objs.end();
}

// Grids and tables are the only layouts a list repositions or sorts.
bool IsGridOrTable(platform::UILayout* layout) {
    return dynamic_cast<platform::CellGrid*>(layout) || dynamic_cast<platform::CellTable*>(layout);
}

// As numbers "9" comes before "10", where text order would put "10" first. One name that does not
// parse sends the pair to text comparison.
int CompareNames(const SceneObject& a, const SceneObject& b) {
    int32_t x = 0, y = 0;
    if (platform::ParseInt32(a.Name(), x) && platform::ParseInt32(b.Name(), y))
        return x < y ? -1 : (x > y ? 1 : 0);
    return platform::CompareInLocale(a.Name(), b.Name());
}

}  // namespace

void BaseScrollView::WhenWoken() {
    // Needs Grid to be set by the time the view wakes; without it SetSort does nothing and the
    // default order is not installed.
    SetSort(&BaseScrollView::SortByNumericNameDesc);
    refreshAlpha = -1;
}

int BaseScrollView::SortByNumericNameDesc(SceneObject& a, SceneObject& b) {
    return CompareNames(b, a);
}

int BaseScrollView::SortByNumericNameAscending(SceneObject& a, SceneObject& b) {
    return CompareNames(a, b);
}

void BaseScrollView::SetSort(platform::UIComparison sortFunc) {
    if (IsGridOrTable(Grid.Get())) Grid->SetSort(std::move(sortFunc));
}

BaseScrollViewObject* BaseScrollView::GetObject(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= Objects.size()) return nullptr;
    return Objects[static_cast<size_t>(index)].Get();
}

BaseScrollViewObject* BaseScrollView::GetObject(const std::string& uuid) const {
    for (const auto& entry : Objects)
        if (entry && entry->uid == uuid) return entry.Get();
    return nullptr;
}

BaseScrollViewObject* BaseScrollView::GetLastObject() const {
    return Objects.empty() ? nullptr : Objects.back().Get();
}

BaseScrollViewObject* BaseScrollView::CreateObject() {
    if (!ObjectPrefab || !Grid) return nullptr;
    SceneObject* copy = platform::Scenes().CloneObject(ObjectPrefab->Object(), &Grid->Object());
    copy->GetTransform().SetLocalPosition({0, 0, 0});
    copy->GetTransform().SetLocalScale({1, 1, 1});
    return copy->GetComponent<BaseScrollViewObject>();
}

void BaseScrollView::AddObject(BaseScrollViewObject* obj) {
    if (!obj) return;
    // The uid must be set before this call, since an entry whose uid is already listed is not
    // listed again, though it is still activated and linked to this view.
    if (!GetObject(obj->uid)) Objects.push_back(obj->HandleOf<BaseScrollViewObject>());
    obj->Object().SetActive(true);
    obj->BaseScrollView = HandleOf<::BaseScrollView>();
}

void BaseScrollView::Discard(const std::vector<BaseScrollViewObject*>& doomed) {
    // Runs before the destruction below because it reads uids through both the handles and the
    // doomed pointers.
    std::erase_if(Objects, [&](const Handle<BaseScrollViewObject>& entry) {
        return !entry || HasUid(doomed, entry->uid);
    });
    for (BaseScrollViewObject* entry : doomed)
        platform::Scenes().Destroy(&entry->Object());
}

void BaseScrollView::MergeUpdate(const std::vector<BaseScrollViewObject*>& objs, int toTop) {
    std::vector<BaseScrollViewObject*> replaced;
    for (const auto& entry : Objects)
        // An entry passed again is kept: destroying it would list a dead object.
        if (entry && HasUid(objs, entry->uid) && !Contains(objs, entry.Get()))
            replaced.push_back(entry.Get());
    // The old entries have to leave first, or AddObject would find their uids and not list the new
    // ones. With a and b listed, merging a new b and c leaves a, b, c.
    Discard(replaced);
    for (BaseScrollViewObject* obj : objs)
        AddObject(obj);
    Refresh(toTop);
}

void BaseScrollView::RemoveOld(const std::vector<BaseScrollViewObject*>& objs, int toTop) {
    std::vector<BaseScrollViewObject*> gone;
    for (const auto& entry : Objects)
        if (entry && !HasUid(objs, entry->uid)) gone.push_back(entry.Get());
    Discard(gone);
    Refresh(toTop);
}

bool BaseScrollView::RemoveList(const std::vector<std::string>& uidList) {
    std::vector<BaseScrollViewObject*> found;
    for (const auto& entry : Objects) {
        if (found.size() == uidList.size()) break;
        if (entry && std::find(uidList.begin(), uidList.end(), entry->uid) != uidList.end())
            found.push_back(entry.Get());
    }
    // Nothing has been touched yet, so a failed match leaves the list whole. The counts must
    // agree, so a uid named twice also returns false; an empty list returns true after a refresh.
    if (found.size() != uidList.size()) return false;
    Discard(found);
    Refresh(0);
    return true;
}

bool BaseScrollView::Remove(const std::string& uid) {
    auto it = std::find_if(Objects.begin(), Objects.end(), [&](const Handle<BaseScrollViewObject>& entry) {
        return entry && entry->uid == uid;
    });
    if (it == Objects.end()) return false;
    platform::Scenes().Destroy(&(*it)->Object());
    Objects.erase(it);
    Refresh(0);
    return true;
}

void BaseScrollView::Clear() {
    for (const auto& entry : Objects)
        if (entry) platform::Scenes().Destroy(&entry->Object());
    Objects.clear();
    Refresh(0);
}

void BaseScrollView::Refresh(int toTop) {
    // An inactive view skips its refresh without a word.
    if (Object().ActiveInHierarchy()) RunTask(_refresh(toTop));
}

platform::Task BaseScrollView::_refresh(int toTop) {
    if (platform::ScrollList* view = ScrollView.Get(); view && view->Panel()) {
        // Recorded once only: a refresh that starts while an earlier one has the panel at 0 would
        // otherwise take 0 as the opacity to return to, and the list would stay hidden.
        if (refreshAlpha < 0) refreshAlpha = view->Panel()->Alpha();
        view->Panel()->SetAlpha(0);
    }
    // The view may change or go during this frame, so its handle is looked up afresh afterwards.
    co_await platform::NextFrame{};

    // Repositioning sets the bars from the new layout; what they showed before is the position to keep.
    platform::ScrollList* view = ScrollView.Get();
    platform::ValueBar* horizontal = view ? view->horizontalScrollBar.Get() : nullptr;
    platform::ValueBar* vertical = view ? view->verticalScrollBar.Get() : nullptr;
    const float shownX = horizontal ? horizontal->Value() : 0;
    const float shownY = vertical ? vertical->Value() : 0;

    if (IsGridOrTable(Grid.Get())) Grid->Reposition();

    if (!view) co_return;
    if (toTop == 2) {
        // With the pivot at y = 1 and the bar at 0.25, pivot.y becomes 0.75 and the drag amount 1
        // - 0.75 = 0.25; with y = 0 it becomes 0.25 and the amount 0.75. A centred pivot of 0.5 is
        // passed on as it is, whatever the bar shows.
        platform::Vector2 pivot = platform::UIMath::PivotOffset(view->contentPivot);
        if (horizontal) {
            if (pivot.x == 1)
                pivot.x = 1 - shownX;
            else if (pivot.x == 0)
                pivot.x = shownX;
        }
        if (vertical) {
            if (pivot.y == 1)
                pivot.y = 1 - shownY;
            else if (pivot.y == 0)
                pivot.y = shownY;
        }
        view->InvalidateBounds();
        view->SetDragAmount(pivot.x, 1 - pivot.y, false);
        view->SetDragAmount(pivot.x, 1 - pivot.y, true);
    } else if (toTop == 1) {
        view->ResetPosition();
    }

    platform::WidgetPanel* panel = view->Panel();
    if (!panel) co_return;
    SceneObject& target = view->Object();
    auto* fade = target.GetComponent<platform::FadeTween>();
    if (!fade) fade = target.AddComponent<platform::FadeTween>();
    fade->from = panel->Alpha();
    fade->to = refreshAlpha;
    fade->duration = kFadeSeconds;
    // The fade is reused between refreshes and may stand at its end, so it is put back to its
    // start before it plays.
    fade->ReturnToStart();
    fade->PlayOnward();
}
