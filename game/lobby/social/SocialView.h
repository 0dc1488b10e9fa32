#pragma once
// The emote panel in its least form: it opens and closes its panel root (the object above it) and plays
// a chosen emote on the player's own fighter: "User" + the own actor number in a realtime room, else
// none. The list of emotes is not built yet.
//
//   if (SocialView* emotes = room->socialView.Get()) emotes->Open();
//   emotes->DoSocial(2);      // plays emote 2 on the own fighter, then closes
#include "platform/engine/Component.h"

class ActionActor;

class SocialView : public platform::Component {
public:
    // Shows the panel root and refreshes.
    void Open();
    // Nothing to list yet.
    void Refresh() {}
    // Plays the emote on the own fighter when there is one, and closes in every case.
    void DoSocial(int index);
    void Close();

    // The fighter an emote plays on; null when there is none.
    static ActionActor* ChosenFighter();
};
