#pragma once
// The spectator's camera (a player of team 5566 in a custom room): fixed cameras at the map's anchors
// "Director1" … "Director9", held "Q" to "T" (or the on-screen "CB_Q" to "CB_T") for the first five, and
// "Lock" ("CB_Lock") pressed to follow the fighting players in turn with the battle's third-person rig.
// The lists are gathered once, when it starts. Without anchor 1, or without a fighting player, the view
// stays as it is.
//
//   if (!arena.Object().GetComponent<DirectorSystem>()) arena.Object().AddComponent<DirectorSystem>();
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

class DirectorSystem : public platform::Component {
public:
    static constexpr int kSpectatorTeam = 5566;
    static constexpr int kMaxAnchors = 9;
    static constexpr int kFixedKeys = 5;

    // Fighter names ("User" + actor number) of the members not watching, in member order.
    std::vector<std::string> playerList;
    std::vector<platform::Handle<platform::SceneObject>> directorList;
    // -1 … -5 on fixed camera 1 … 5; 0 or more following that player of playerList.
    int32_t currentPlayer = -1;

    static constexpr auto CopyMembers() { return platform::CopyFresh(&DirectorSystem::directorList); }

protected:
    void Start() override;
    void Update() override;

private:
    void GoFixed(int index);
    void Follow(const std::string& name);
};
