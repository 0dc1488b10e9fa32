#pragma once
// A test fixture for server operations through the real transport: the stand-in server with every
// function, the fixture captions, and a player signed in on this device whose record the server has
// made, so an operation's reply can be judged and its updateList refreshed into the player cache.
//
//   TEST_F(OperationTest, ...) {
//       auto locked = RunAndJudge<APIData::LockStuffsResponse>(
//           [&](auto cb) { ServerAPI::LockStuffs({uuid}, true, cb); });
//       ASSERT_EQ(locked.verdict, ServerAPI::Verdict::Success);
//       Refresh(*locked.record->updateList);
//   }
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/data/player/ClientData.h"
#include "game/data/tables/LocalDatabase.h"
#include "game/server/BuildSettings.h"
#include "game/server/ServerAPI.h"
#include "game/services/BuiltInResources.h"
#include "game/testing/ServerTestBed.h"
#include "platform/core/Files.h"
#include "tools/masterdata_builder/MasterDataBuilder.h"

class OperationTest : public ::testing::Test {
protected:
    using Response = std::shared_ptr<ServerResponseObject>;
    using Verdict = ServerAPI::Verdict;

    OperationTest() {
        RegisterBuiltInResources(*bed.engine);
        EXPECT_TRUE(MasterDataBuilder::WriteEncipheredTables(
            {{"LanguageTC.json",
              platform::files::ReadText(ServerTestBed::FixtureTables() / "LanguageTC.json").value()}},
            LocalDatabase::Dir(), BuildSettings::Current()));
        // The tests start past the log-in: the server takes the account their calls name.
        bed.World([](AccountWorld& world) { world.acceptNamedAccount = true; });
        myUID = NewAccount("Tester", 1, 1000003);
        ClientData& data = ClientData::instance();
        data.LocalDataCache = LocalDataCacheObject{myUID, "device-Tester", ""};
        data.UID = myUID;
        EXPECT_TRUE(Refresh({"UserData", "Currency", "Item", "Card", "Armor", "Weapon", "Skill", "SuitSet"}));
        bed.server.ClearCalls();
    }

    // An account with a character, which the server's player functions know.
    std::string NewAccount(const std::string& name, int gender, int weaponID) {
        std::string made = bed.World([&](AccountWorld& world) {
            AccountWorld::Account& account = world.NewAccount("device-" + name);
            account.name = name;
            account.avatar = platform::Json{
                {"gender", gender}, {"voiceID", "1"}, {"faceID", "2"}, {"hairID", "3"}, {"hairColorID", "4"}};
            account.weaponID = weaponID;
            return account.uid;
        });
        bed.server.WithWorld([&](GameWorld& world) { world.Part<PlayerWorld>().PlayerOf(world, made); });
        return made;
    }

    // Runs one operation that delivers an outcome, to its delivery.
    Response Run(const std::function<void(ServerAPI::callback_sro)>& start) { return bed.Run(start); }
    template <typename Record>
    ServerAPI::Judged<Record> RunAndJudge(const std::function<void(ServerAPI::callback_sro)>& start) {
        return bed.RunAndJudge<Record>(start);
    }

    // One row of a table of what operations send: the function the server sees, the operation started
    // with a callback for its end, and the parameter text the server deciphers (without the token).
    struct WireCase {
        const char* function;
        std::function<void(std::function<void()>)> start;
        std::string sent;
    };
    // A WireCase start for an operation that delivers an outcome: its end is the delivery.
    static std::function<void(std::function<void()>)> Delivered(
        std::function<void(ServerAPI::callback_sro)> start) {
        return [start](std::function<void()> done) { start([done](auto) { done(); }); };
    }

    // Brings the named collections into the player cache, as a screen does with an updateList.
    bool Refresh(std::vector<std::string> list) {
        bool done = false;
        ServerAPI::GetUserData(std::move(list), false, [&] { done = true; });
        return bed.StepUntil([&] { return done; }, std::chrono::seconds(10));
    }

    // The parameter text the server deciphered for the only call of `function`, without its token.
    std::string SentWithoutToken(const std::string& function) {
        std::vector<GameServer::CallRecord> sent;
        for (const auto& call : bed.server.Calls())
            if (call.function == function) sent.push_back(call);
        EXPECT_EQ(sent.size(), 1u) << function;
        if (sent.size() != 1) return "";
        const std::string text = sent[0].paramText;
        const auto at = text.find(R"("token":)");
        if (at == std::string::npos) return text;
        const auto end = text.find_first_of(",}", at);
        std::string without = text.substr(0, at) + text.substr(end + (text[end] == ',' ? 1 : 0));
        if (without.size() >= 2 && without[without.size() - 2] == ',') without.erase(without.size() - 2, 1);
        return without;
    }

    // The player's record as the server holds it.
    template <typename F>
    auto Server(F&& f) {
        return bed.server.WithWorld(
            [&](GameWorld& world) { return f(*world.Part<PlayerWorld>().PlayerOf(world, myUID)); });
    }

    ClientData& data() { return ClientData::instance(); }

    ServerTestBed bed;
    std::string myUID;
};
