#pragma once
// The emote picker, in its least form: the list that sits one level below the panel of the UI template
// "SocialPanel"; opening and closing show and hide that panel. The emote rows come with the picker's own
// work.
//
//   LobbyMode::instance()->OpenSocialPanel();   // makes the panel once, then socialView->Open()
#include "platform/engine/Component.h"

class SocialView : public platform::Component {
public:
    // Show, respectively hide, the panel root (the list's parent object).
    void Open();
    void Close();
};
