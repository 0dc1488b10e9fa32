#pragma once
// The one list component of the client: entries are live scene objects made from one template, each
// with a BaseScrollViewObject and known by its uid, laid out by a grid or table under a scroll view.
// A merge replaces only the entries whose uid comes again; every change ends in a refresh that hides
// the list for one frame, lays it out again, keeps or resets the scroll position and fades it back in.
//
//   auto* entry = view->GetObject(uid);       // update a listed entry in place, or:
//   if (!entry) { entry = view->CreateObject(); entry->SetupUID(uid); fresh.push_back(entry); }
//   view->RemoveOld(shown, 0);                // entries whose records are gone
//   view->MergeUpdate(fresh, 0);
//
// `toTop`: 0 leaves the scroll position, 1 returns to the start, 2 keeps what the scroll bars show; any
// other value acts as 0. The default order is by name read as a number, largest first.
#include <string>
#include <vector>

#include "game/services/ui/BaseScrollViewObject.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/UILayout.h"
#include "platform/ui/ScrollListBar.h"
#include "platform/ui/ScrollList.h"

class BaseScrollView : public platform::Component {
public:
    // Nothing reads it.
    platform::Handle<platform::ScrollListBar> ScrollBar;
    // May be absent: without it a refresh only lays the list out.
    platform::Handle<platform::ScrollList> ScrollView;
    // A grid or a table, the parent of every entry object.
    platform::Handle<platform::UILayout> Grid;
    // The entry template, on a hidden object; screens may set it before their first CreateObject.
    platform::Handle<BaseScrollViewObject> ObjectPrefab;
    // In the order added; the layout sorts what is shown.
    std::vector<platform::Handle<BaseScrollViewObject>> Objects;
    // The opacity a refresh fades back to, recorded by the first refresh.
    float refreshAlpha = -1;
    static constexpr auto CopyMembers() {
        using V = BaseScrollView;
        return platform::CopyRemapped(&V::ScrollBar, &V::ScrollView, &V::Grid, &V::ObjectPrefab, &V::Objects);
    }

    virtual void Clear();
    virtual void Refresh(int toTop);
    // `objs` are new entries; listed ones with the same uids are destroyed, the rest stay as they are.
    virtual void MergeUpdate(const std::vector<BaseScrollViewObject*>& objs, int toTop);
    virtual void AddObject(BaseScrollViewObject* obj);
    // A new entry under Grid, neither listed nor activated.
    virtual BaseScrollViewObject* CreateObject();
    virtual bool Remove(const std::string& uid);
    // All of them or none.
    virtual bool RemoveList(const std::vector<std::string>& uidList);
    // Removes every entry whose uid is not among `objs`; adds nothing.
    virtual void RemoveOld(const std::vector<BaseScrollViewObject*>& objs, int toTop);
    virtual void MoveTo(BaseScrollViewObject*) {}
    virtual void ToEnd() {}
    virtual void ToBegin() {}
    virtual void Sort() {}
    virtual void SetSort(platform::UIComparison sortFunc);

    std::vector<platform::Handle<BaseScrollViewObject>>& GetObjects() { return Objects; }
    BaseScrollViewObject* GetObject(int index) const;
    BaseScrollViewObject* GetObject(const std::string& uuid) const;
    BaseScrollViewObject* GetLastObject() const;

    platform::Task _refresh(int toTop);

    // By the names read as whole numbers when both are; otherwise as text in the locale's order.
    static int SortByNumericNameDesc(platform::SceneObject& a, platform::SceneObject& b);
    static int SortByNumericNameAscending(platform::SceneObject& a, platform::SceneObject& b);

protected:
    void WhenWoken() override;

private:
    // Takes every entry sharing a uid with one of `doomed` out of Objects, destroys the objects of
    // `doomed`, then drops entries whose objects other code destroyed.
    void Discard(const std::vector<BaseScrollViewObject*>& doomed);
};
