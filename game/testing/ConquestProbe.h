#pragma once
// Counts the capture-point calls that reach a client: added to the battle object beside the controller,
// it hears every "Arena_ConquestBuffPoint" the controller hears.
//
//   arena.Object().AddComponent<ConquestProbe>();
//   EXPECT_EQ(arena.Object().GetComponent<ConquestProbe>()->calls, 1);
#include <string>

#include "game/arena/ArenaCalls.h"
#include "platform/engine/Component.h"
#include "platform/engine/NamedOperations.h"

class ConquestProbe : public platform::Component {
public:
    int calls = 0;
    static void DeclareOperations(platform::OperationTable& ops) {
        ArenaCalls::Bind<"Arena_ConquestBuffPoint">(ops, &ConquestProbe::Seen);
    }
    void Seen(std::string, std::string, const platform::net::MessageInfo&) { ++calls; }
};
