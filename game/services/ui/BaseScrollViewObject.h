#pragma once
// An entry of a list view: a scene object identified within its view by a text uid, which is also the
// object's name (the layout sorts entries by name). Screens derive their entry types from it.
//
//   BaseScrollViewObject* entry = view->CreateObject();
//   entry->SetupUID(std::to_string(record.id));
//   fresh.push_back(entry);                  // then view->MergeUpdate(fresh, 0)
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class BaseScrollView;

class BaseScrollViewObject : public platform::Component {
public:
    // Compared exactly (case-sensitive).
    std::string uid;
    // The owning view, set when the entry is added.
    platform::Handle<::BaseScrollView> BaseScrollView;
    // Entry types that add references of their own put this list first in theirs.
    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&BaseScrollViewObject::BaseScrollView);
    }

    // Sets the uid and renames the object to it.
    void SetupUID(const std::string& _uid);
    const std::string& GetUID() const { return uid; }
};

// Wherever entries are added the owner's type is complete, as the copy's remap needs.
#include "game/services/ui/BaseScrollView.h"
