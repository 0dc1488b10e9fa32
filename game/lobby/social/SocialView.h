#pragma once
// The emote panel: one button per emote of the chosen fighter, captioned "SocialAnimation_" + its index;
// a pick plays the emote and closes the panel. The fighter is the own one ("User" + the own actor
// number) in a realtime room, whose stream carries the emote to the other clients; elsewhere the room
// router's preview avatar; else none, and the list stays empty. The list only grows: items made by an
// earlier opening stay. The panel root is the object above the list.
//
//   if (SocialView* emotes = room->socialView.Get()) emotes->Open();
//   emotes->DoSocial(2);      // plays emote 2 on the chosen fighter, then closes
#include <string>

#include "game/services/ui/BaseScrollView.h"
#include "platform/engine/CopyMembers.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"

class ActionActor;
class SocialView;

namespace platform {
class TemplateComponents;
class TextLabel;
}  // namespace platform

class SocialObject : public BaseScrollViewObject {
public:
    platform::Handle<platform::TextLabel> buttonLabel;
    platform::Handle<SocialView> socialView;
    static constexpr auto CopyMembers() {
        return std::tuple_cat(BaseScrollViewObject::CopyMembers(),
                              platform::CopyRemapped(&SocialObject::buttonLabel, &SocialObject::socialView));
    }

    // Named and known by the emote index.
    void Initialize(int index);
    // The item's button.
    void DoSocial();
    static void DeclareOperations(platform::OperationTable& ops);
};

class SocialView : public BaseScrollView {
public:
    // Shows the panel root and refreshes.
    void Open();
    using BaseScrollView::Refresh;
    // An item for each emote of the chosen fighter that has none yet.
    void Refresh();
    // Plays the emote on the chosen fighter when there is one, and closes in every case.
    void DoSocial(int index);
    void Close();

    static void DeclareOperations(platform::OperationTable& ops);
    // "SocialView" (its Grid and ObjectPrefab) and "SocialObject" (its buttonLabel) for the ui pack.
    static void RegisterTemplateTypes(platform::TemplateComponents& types);

    // The fighter an emote plays on; null when there is none.
    static ActionActor* ChosenFighter();
};
