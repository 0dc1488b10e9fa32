/*
 * Plays one fixed story through the rig and returns a message for the first step that fails, or an
 * empty string at the end. The engines each build the same objects with the same view ids, then
 * exchange one call and streamed positions before client 0 leaves. The two components record what
 * arrives, and the scenario polls those records between rounds. Each step builds on the state left
 * by the one before, so their order matters.
 */
#include "platform/testing/MultiplayerScenario.h"

#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/multiplayer/NetworkedComponent.h"

namespace platform::testing {

namespace {

using namespace platform::net;

// Keeps chat lines and member events in arrival order, so comparing a whole vector catches
// missing, repeated and reordered entries alike.
class ScenarioArena : public NetworkedComponent {
public:
    std::vector<std::string> chat;
    std::vector<std::string> seen;
    static void DeclareOperations(OperationTable& ops) { ops.Add("Arena_Chat", &ScenarioArena::Arena_Chat); }
    void Arena_Chat(const RemoteCall& call) {
        std::string text;
        // A call whose text cannot be read leaves no entry.
        if (call.Read(text)) chat.push_back(call.Sender()->NickName() + ":" + text);
    }
    void PlayerDeparted(const NetPlayer& p) override { seen.push_back("gone:" + p.NickName()); }
    void RoomHostChanged(const NetPlayer& p) override { seen.push_back("master:" + p.NickName()); }
};

class ScenarioFighter : public NetworkedComponent, public NetworkObservable {
public:
    Vector3 position;
    int32_t state = 0;
    int packets = 0;
    // Serves both directions, so values must be read in the order they are written: position, then
    // state. A packet counts only when both reads succeed.
    void SyncViewState(SyncStream& stream, const MessageInfo&) override {
        if (stream.IsWriting()) {
            stream.SendNext(position);
            stream.SendNext(state);
        } else if (stream.ReceiveNext(position) && stream.ReceiveNext(state)) {
            ++packets;
        }
    }
};

// Searches engine i's own scenes, so it also works outside With. The result is null when that
// engine has no object of this name.
template <typename T>
T* Find(MultiplayerRig& rig, int i, const std::string& name) {
    SceneObject* o = rig.EngineAt(i).Scenes().Find(name);
    return o ? o->GetComponent<T>() : nullptr;
}

}  // namespace

std::string RunBattleRoomScenario(MultiplayerRig& rig) {
    // The room size, view ids and expected events below are written for exactly three clients.
    if (rig.Count() != 3) return "the scenario needs three clients";
    if (!rig.ConnectAll()) return "the clients did not reach the lobby \"Lobby\"";
    LobbyRef stage{"StageLobby", LobbyType::Filtered};
    RoomOptions options;
    options.maxPlayers = 3;
    options.customRoomProperties = Json{{"C0", "1"}, {"C1", 3}};
    // The joins below filter on C0 and C1, so both are listed for the lobby as well as set on the
    // room.
    options.customRoomPropertiesForLobby = {"C0", "C1"};
    auto c = [&](int i) -> MultiplayerClient& { return rig.Client(i); };
    if (!c(0).CreateRoom("012345", options, &stage)) return "the room request was refused";
    if (!rig.StepUntil([&] { return c(0).InRoom(); })) return "the room was not created";
    // C0 was set as text and C1 as a number, hence the quotes around 1 and none around 3.
    for (int i : {1, 2})
        c(i).JoinAnyOpenRoom(&stage, "C0 = \"1\" AND C1 = 3");
    if (!rig.StepUntil([&] {
            for (int i = 0; i < 3; ++i)
                if (!c(i).InRoom() || c(i).CurrentRoom()->PlayerCount() != 3) return false;
            return true;
        }))
        return "the random joins by the stage filter did not fill the room";

    for (int i = 0; i < 3; ++i)
        rig.With(i, [&] {
            SceneObject* arena = CreateObject("Arena");
            auto* view = arena->AddComponent<SyncedView>();
            // Client 1 sends the chat call on this shared view, so sending is opened to any
            // member.
            view->SetCallSenders(RpcSenders::AnyMember);
            arena->AddComponent<ScenarioArena>();
            view->SetViewID(1);
            for (int actor = 1; actor <= 3; ++actor) {
                SceneObject* fighter = CreateObject("User" + std::to_string(actor));
                auto* fv = fighter->AddComponent<SyncedView>();
                fv->AddObserved(fighter->AddComponent<ScenarioFighter>());
                // Each actor's fighter takes an id from that actor's own block, clear of the
                // arena's id 1; actor 2 gets 2 * kViewIdsPerActor + 1 in all three engines.
                fv->SetViewID(actor * kViewIdsPerActor + 1);
            }
            // Client i positions only its own fighter, so client 1 puts User2 at (2, 0, 0). The
            // copies elsewhere can reach that position only through the stream.
            Find<ScenarioFighter>(rig, i, "User" + std::to_string(i + 1))->position = {float(i + 1), 0, 0};
        });
    bool sentAtOnce = false;
    rig.With(1, [&] {
        auto* arena = Find<ScenarioArena>(rig, 1, "Arena");
        arena->View()->RPC("Arena_Chat", RemoteCallTarget::All, std::string("hi"));
        // No round has run since the call, so only a direct local run can have added the line.
        sentAtOnce = arena->chat.size() == 1;
    });
    if (!sentAtOnce) return "a call to all did not run on its sender before the send returned";
    if (!rig.StepUntil([&] {
            for (int i = 0; i < 3; ++i) {
                // Exactly one line is expected, on the sender too: an echo coming back from the
                // service would make two and fail.
                if (Find<ScenarioArena>(rig, i, "Arena")->chat != std::vector<std::string>{"P2:hi"})
                    return false;
                for (int actor = 1; actor <= 3; ++actor) {
                    auto* f = Find<ScenarioFighter>(rig, i, "User" + std::to_string(actor));
                    // A client's own fighter is skipped, as it is written there rather than
                    // received.
                    if (actor != i + 1 && (f->packets == 0 || f->position != Vector3{float(actor), 0, 0}))
                        return false;
                }
            }
            return true;
        }))
        return "calls or streams did not reach every member";

    c(0).LeaveRoom();
    if (!rig.StepUntil([&] {
            // Only the number of events is awaited here. Content and order are compared
            // afterwards, so a wrong order gets its own message instead of a timeout.
            return Find<ScenarioArena>(rig, 1, "Arena")->seen.size() == 2 &&
                   Find<ScenarioArena>(rig, 2, "Arena")->seen.size() == 2;
        }))
        return "the master client's leave was not reported";
    for (int i : {1, 2})
        if (Find<ScenarioArena>(rig, i, "Arena")->seen != std::vector<std::string>{"gone:P1", "master:P2"})
            return "the leave and the master switch came in another order";
    if (!c(1).IsRoomHost()) return "the earliest remaining member did not become master client";
    // This is client 2's copy of the fighter that client 1 moves.
    auto* remote = Find<ScenarioFighter>(rig, 2, "User2");
    int before = remote->packets;
    rig.With(1, [&] { Find<ScenarioFighter>(rig, 1, "User2")->position = {5, 0, 0}; });
    // A newer packet alone could still carry the old (2, 0, 0), so the position has to match as
    // well.
    if (!rig.StepUntil([&] { return remote->packets > before && remote->position == Vector3{5, 0, 0}; }))
        return "streams stopped after the master switch";
    return "";
}

}  // namespace platform::testing
