#pragma once
// Several client engines with the player cache, the settings and the persistent room manager each, on one
// realtime service (in process, or ENet elsewhere), brought into one battle room with "20_Arena" loaded
// and its controller started on every member.
//
//   ArenaRoomRig rig(3);
//   ASSERT_TRUE(rig.OpenRoom(RelayManager::StageType::Stage, "1", 1));
//   rig.On(1, [](ArenaMain& arena) { arena.RequestGameStart(); });
//   EXPECT_TRUE(rig.Until([&] { return rig.ChatHas(0, "P2 準備出擊。"); }));
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/arena/UIGameRoom.h"
#include "game/data/player/ClientData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/fighters/FighterTemplateTypes.h"
#include "game/realtime/RelayManager.h"
#include "game/services/BuiltInResources.h"
#include "game/services/CoroutineHub.h"
#include "game/services/SceneList.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/startup/AssetBundleManager.h"
#include "game/testing/RigPacks.h"
#include "platform/core/Json.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/testing/MultiplayerRig.h"
#include "platform/ui/TextLabel.h"

namespace game::testing {

class ArenaRoomRig {
public:
    static constexpr const char* kSettings =
        R"([{"key":"lobbyMaxPlayer","content":20},{"key":"lobbyRoomMaxCount","content":5},)"
        R"({"key":"lobbyJoinThreshold","content":2},{"key":"relayManagerTimeOut","content":3}])";

    // A player's fighter properties on `team`: no skills, small bars.
    static platform::Json PlainFighter(int team) {
        platform::Json props = {{"Team", team},   {"Class", 1},     {"Gender", 0}, {"CB_MaxHP", 500},
                                {"CB_MaxSP", 10}, {"MoveSpeed", 5}, {"Voice", 1},  {"RankLevel", 3}};
        for (const char* slot : {"Q", "W", "E", "R", "T"}) {
            props[std::string("SkillID_") + slot] = -1;
            props[std::string("SkillLV_") + slot] = 1;
        }
        return props;
    }

    // `clients` engines; each connects and joins the default lobby. Players "P1" … with UIDs "uid1" ….
    // With link conditions (and no ENet address) the in-process service is reached over the simulating
    // transport.
    explicit ArenaRoomRig(int clients, const std::string& enetAddress = "", const char* settings = kSettings,
                          const platform::net::LinkConditions* conditions = nullptr) {
        rig_ = enetAddress.empty()
                   ? std::make_unique<platform::testing::MultiplayerRig>(clients, conditions)
                   : std::make_unique<platform::testing::MultiplayerRig>(clients, enetAddress);
        for (int i = 0; i < clients; ++i)
            rig_->With(i, [&] {
                platform::Engine& engine = *platform::Engine::Current();
                RegisterBuiltInResources(engine);
                SceneList::RegisterScenes(engine.Scenes());
                ClientData& data = ClientData::instance();
                data.clientInfo.emplace();
                data.clientInfo->RelayRealtimeAppID = platform::testing::MultiplayerRig::kAppId;
                data.UID = "uid" + std::to_string(i + 1);
                data.serviceToken = platform::testing::MultiplayerRig::Token(data.UID);
                data.userdata.emplace();
                data.userdata->name = "P" + std::to_string(i + 1);
                ConfigIntData::GetInstance().SetConfigIntDataInfo(settings);
                RelayManager::EnsureInstance()->Init();
                engine.Step();
            });
        connected_ = Until([&] {
            for (int i = 0; i < Count(); ++i)
                if (!Client(i).InLobby()) return false;
            return true;
        });
    }

    bool Connected() const { return connected_; }
    platform::testing::MultiplayerRig& Rig() { return *rig_; }
    int Count() const { return rig_->Count(); }
    platform::net::MultiplayerClient& Client(int i) { return rig_->Client(i); }
    platform::testing::TestEngine& Test(int i) { return rig_->Test(i); }
    bool Until(const std::function<bool()>& condition, int rounds = 3000) {
        return rig_->StepUntil(condition, rounds);
    }
    // Rounds with a millisecond of real time between them, for peers that answer on their own threads.
    bool UntilReal(const std::function<bool()>& condition,
                   std::chrono::seconds timeout = std::chrono::seconds(30)) {
        return RigPacks::StepReal(*rig_, condition, timeout);
    }
    // Every engine loads every pack of the content server, the way the download scene does.
    bool LoadPacks(const std::string& cdnUrl) {
        std::vector<platform::ManifestLoadOperationPtr> manifests(Count());
        for (int i = 0; i < Count(); ++i)
            rig_->With(i, [&] {
                RegisterFighterTemplateTypes(
                    platform::Engine::Current()->Single<platform::TemplateComponents>());
                AssetBundles::AssetBundleManager::SetSourceAssetBundleURL(cdnUrl);
                manifests[i] = AssetBundles::AssetBundleManager::Initialize();
            });
        if (!UntilReal([&] {
                for (auto& m : manifests)
                    if (!m->IsDone()) return false;
                return true;
            }))
            return false;
        std::vector<platform::TaskHandle> prepared(Count());
        for (int i = 0; i < Count(); ++i)
            rig_->With(i, [&] {
                prepared[i] = CoroutineHub::GetInstance()->RunTask(
                    AssetBundles::AssetBundleManager::PrepareAllAssetBundle());
            });
        if (!UntilReal([&] {
                for (auto& p : prepared)
                    if (p.IsRunning()) return false;
                return true;
            }))
            return false;
        bool failed = false;
        for (int i = 0; i < Count(); ++i)
            rig_->With(i, [&] {
                failed = failed || !AssetBundles::AssetBundleManager::FailedAssetBundles().empty();
            });
        return !failed;
    }
    void Frames(int rounds) { rig_->StepFrames(rounds); }
    void With(int i, const std::function<void()>& fn) { rig_->With(i, fn); }
    void Relay(int i, const std::function<void(RelayManager&)>& fn) {
        rig_->With(i, [&] { fn(*RelayManager::GetInstance()); });
    }
    // Runs fn on engine i's controller; nothing when the battle scene is not there.
    void On(int i, const std::function<void(ArenaMain&)>& fn) {
        rig_->With(i, [&] {
            if (ArenaMain* arena = ArenaMain::Instance()) fn(*arena);
        });
    }

    std::string Scene(int i) {
        std::string name;
        rig_->With(i, [&] {
            const platform::Scene* scene = platform::Scenes().GetActiveScene();
            name = scene ? scene->Name() : "";
        });
        return name;
    }
    // The match state of engine i, -1 without a referee.
    int State(int i) {
        int state = -1;
        rig_->With(i, [&] {
            if (ArenaReferee* referee = ArenaReferee::Instance())
                state = static_cast<int>(referee->GameState);
        });
        return state;
    }
    // The room screen's chat box and the battle box of engine i ("" when hidden).
    std::string Chat(int i) {
        std::string text;
        rig_->With(i, [&] {
            if (UIGameRoom* room = UIGameRoom::GetInstance())
                if (platform::TextLabel* area = room->ChatTextArea.Get()) text = area->Text();
        });
        return text;
    }
    bool ChatHas(int i, const std::string& line) { return Chat(i).find(line) != std::string::npos; }
    // The actor numbers of engine i's three room slots (-1 empty; -2 without the room screen).
    std::array<int, 3> Slots(int i) {
        std::array<int, 3> slots{-2, -2, -2};
        rig_->With(i, [&] {
            if (UIGameRoom* room = UIGameRoom::GetInstance())
                for (int s = 0; s < 3; ++s)
                    slots[s] = room->SlotActor(s);
        });
        return slots;
    }
    std::string Box(int i) {
        std::string text;
        On(i, [&](ArenaMain& arena) {
            MsgBoxPanel* box = arena.msgBoxPanel.Get();
            if (box && box->Object().ActiveInHierarchy() && box->Message) text = box->Message->Text();
        });
        return text;
    }
    std::string RoomName(int i) { return Client(i).CurrentRoom() ? Client(i).CurrentRoom()->Name() : ""; }

    // Engine 0 creates a room of that kind; the others join it by name, one after another. True once
    // every member's battle scene runs in the room of all of them.
    bool OpenRoom(RelayManager::StageType kind, const std::string& area, int stageID, int members = -1) {
        std::vector<int> engines;
        for (int i = 0; i < (members < 0 ? Count() : members); ++i)
            engines.push_back(i);
        return OpenRoomOf(engines, kind, area, stageID);
    }
    // The first engine creates the room, the others join it.
    bool OpenRoomOf(const std::vector<int>& engines, RelayManager::StageType kind, const std::string& area,
                    int stageID) {
        const int creator = engines.front();
        Relay(creator, [&](RelayManager& m) { m.CreateRoom(kind, area, stageID, 0); });
        if (!Until([&] { return Client(creator).InRoom() && Started(creator); })) return false;
        Frames(3);
        const std::string name = RoomName(creator);
        for (size_t k = 1; k < engines.size(); ++k) {
            const int i = engines[k];
            Relay(i, [&](RelayManager& m) { m.JoinRoom(name); });
            if (!Until([&] { return RoomName(i) == name && Started(i); })) return false;
            Frames(3);
        }
        if (!Until([&] {
                return Client(creator).CurrentRoom()->PlayerCount() == static_cast<int>(engines.size());
            }))
            return false;
        Frames(3);
        return true;
    }
    // The battle scene of engine i is loaded with its controller (which starts in the next frame).
    bool Started(int i) {
        bool started = false;
        rig_->With(i, [&] {
            const platform::Scene* scene = platform::Scenes().GetActiveScene();
            started = scene && scene->Name() == RelayManager::kArenaScene && ArenaMain::Instance();
        });
        return started;
    }

private:
    std::unique_ptr<platform::testing::MultiplayerRig> rig_;
    bool connected_ = false;
};

}  // namespace game::testing
