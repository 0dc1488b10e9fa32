#pragma once
// A control of the story test scene: opens the story script `eventName`, either through the room router
// or in a story window of its own, made from the UI template "EventMode" and reused while it lives.
//
//   auto* test = panel->AddComponent<EventModeTest>();
//   test->eventName = "Story_001";
//   test->TestEventMode();             // bound to the scene's buttons by name as well
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/CopyMembers.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"

class EventMode;

class EventModeTest : public platform::Component {
public:
    std::string eventName;
    platform::Handle<EventMode> eventMode;
    static constexpr auto CopyMembers() { return platform::CopyFresh(&EventModeTest::eventMode); }

    // Through the room router, with no close callback; nothing without a router.
    void TestEventModeAtLobby();
    // In this control's own story window, with no callbacks.
    void TestEventMode();
    static void DeclareOperations(platform::OperationTable& ops);
};
