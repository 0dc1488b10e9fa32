#pragma once
// A first-time story, played once per device. Placed in scenes where the room router runs, it names a
// tutorial key: the text setting of that name holds the story script, and the client flag of the same
// name counts how often the trigger was reached. The first time the story plays through the router, after
// the router's busy overlay has gone (unless waitLoaded is off); later times only the counter grows.
// The counter is stored before the story shows, so a story cut short is not offered again.
//
//   auto* trigger = object->AddComponent<PlayTutorialEvent>();
//   trigger->key = "Tutorial_Lobby";     // runs when the component starts
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Task.h"

class PlayTutorialEvent : public platform::Component {
public:
    std::string key;
    bool waitLoaded = true;
    // The script name read for the key.
    std::string storyFile;

    void TriggerTutorialEvent(const std::string& _key);

protected:
    void Start() override;

private:
    platform::Task ShowStory();
};
