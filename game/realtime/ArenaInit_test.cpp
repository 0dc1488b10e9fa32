/*
 * Runs the test scene's bootstrap on simulated clients and checks where each one ends up: in which
 * room, in which scene and with which published properties. The two networked tests put the
 * component into a client's engine through one shared helper and then step the rig until the room
 * and scene conditions hold. The last test needs no room: it fills the tables and the profile by
 * hand and reads the returned property set directly.
 */
#include "game/realtime/ArenaInit.h"

#include <gtest/gtest.h>

#include "game/data/storage/PlayerProfile.h"
#include "game/data/tables/ArmorData.h"
#include "game/data/tables/CardData.h"
#include "game/data/tables/LocalDatabase.h"
#include "game/data/tables/WeaponData.h"
#include "game/server/BuildSettings.h"
#include "game/services/SceneList.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/testing/MultiplayerRig.h"
#include "platform/testing/TestEngine.h"
#include "tools/masterdata_builder/MasterDataBuilder.h"

namespace {

using platform::Json;
using platform::testing::MultiplayerRig;

// Reads the engine that is current at the call, so it tells one client's scene only inside
// `rig.With`. Without an active scene it gives an empty string, which equals no scene name.
std::string ActiveScene() {
    const platform::Scene* scene = platform::Scenes().GetActiveScene();
    return scene ? scene->Name() : "";
}

// The device's master data holds the rows the profile's defaults name.
void AddBootstrap() {
    // The rows go in enciphered under the current build settings, not as plain JSON.
    auto add = [](const char* file, const char* rows) {
        LocalDatabase::AddTable(file,
                                MasterDataBuilder::EncipherTable(rows, BuildSettings::Current()).value());
    };
    add("Weapon.json", R"([{"id": 1000000, "type": 1, "sp": 100}])");
    add("Armor.json",
        R"([{"id": 2000000}, {"id": 2100000}, {"id": 2200000}, {"id": 2300000}, {"id": 2400000}])");
    SceneList::RegisterScenes(platform::Scenes());
    // The component is added last, so the tables and the scene list are in place before its
    // start-up code can run.
    platform::Scenes().CreateObject("ArenaInit")->AddComponent<ArenaInit>();
}

TEST(ArenaInitTest, TheFirstClientMakesTheTestRoomAndTheSecondJoinsTheListedOne) {
    MultiplayerRig rig(2);
    rig.With(0, AddBootstrap);
    ASSERT_TRUE(rig.StepUntil([&] { return rig.Client(0).InRoom(); }));
    const std::string name = rig.Client(0).CurrentRoom()->Name();
    // "KX2017-" + the profile's guest name + "-" + 0 to 8.
    ASSERT_EQ(name.rfind("KX2017-Guest", 0), 0u) << name;
    // One character is enough because the suffix is a single digit: '4' - '0' gives 4, while a
    // letter lands outside 0 to 8.
    const int n = name.back() - '0';
    EXPECT_TRUE(n >= 0 && n <= 8) << name;
    EXPECT_EQ(rig.Client(0).CurrentRoom()->MaxPlayers(), 10);

    // The second client starts only once the first is in its room, so that there is a room to be
    // listed.
    rig.With(1, AddBootstrap);
    ASSERT_TRUE(rig.StepUntil([&] { return rig.Client(1).InRoom(); }));
    EXPECT_EQ(rig.Client(1).CurrentRoom()->Name(), name);
    ASSERT_TRUE(rig.StepUntil([&] {
        bool both = true;
        for (int i = 0; i < 2; ++i)
            rig.With(i, [&] { both = both && ActiveScene() == "93_ArenaTest"; });
        return both;
    }));

    // The profile's properties, read by the other member.
    const auto* host =
        rig.Client(1).CurrentRoom()->GetPlayer(rig.Client(0).LocalPlayer().ActorNumber()).get();
    ASSERT_NE(host, nullptr);
    int value = -1;
    // `value` begins at -1 because the expected team is 0, which a getter that wrote nothing could
    // otherwise seem to deliver.
    for (auto [key, expected] : std::vector<std::pair<const char*, int>>{
             {"Team", 0}, {"CB_MaxHP", 45000}, {"Arena_Atk", 3400}, {"MoveSpeed", 7}, {"SkillLV_T", 1}}) {
        ASSERT_TRUE(host->TryGetProperty(key, value)) << key;
        EXPECT_EQ(value, expected) << key;
    }
    int hat = 0;
    EXPECT_TRUE(host->TryGetProperty("Hat", hat));
    EXPECT_EQ(hat, 2000000);
    std::string uid;
    EXPECT_FALSE(host->TryGetProperty("UID", uid)) << "the test road publishes no UID";
}

TEST(ArenaInitTest, OfflineTheRoomIsMadeAtStartWithoutALobby) {
    MultiplayerRig rig(1);
    rig.With(0, [&] {
        // Offline mode is switched on before the component exists, so its start-up already sees
        // it.
        ASSERT_TRUE(platform::net::MultiplayerClient::Get().SetOfflineMode(true));
        AddBootstrap();
    });
    ASSERT_TRUE(rig.StepUntil([&] { return rig.Client(0).InRoom(); }));
    EXPECT_TRUE(rig.Client(0).OfflineMode());
    ASSERT_TRUE(rig.StepUntil([&] {
        bool loaded = false;
        rig.With(0, [&] { loaded = ActiveScene() == "93_ArenaTest"; });
        return loaded;
    }));
    int speed = 0;
    EXPECT_TRUE(rig.Client(0).LocalPlayer().TryGetProperty("MoveSpeed", speed));
}

TEST(ArenaInitTest, TheDefenceIsScaledByTheWeaponAndCardsComeFirstInThePassives) {
    platform::testing::TestEngine engine;
    ASSERT_TRUE(WeaponData::GetInstance().SetWeaponDataInfo(
        R"([{"id": 7, "type": 2, "sp": 90, "defRate": 0.5, "atkAlpha": 10, "prefabName": "Dagger", "pskill2": 15}])"));
    ASSERT_TRUE(ArmorData::GetInstance().SetArmorDataInfo(
        R"([{"id": 1, "def": 3, "pskill1": 21}, {"id": 2, "def": 4}, {"id": 3}, {"id": 4}, {"id": 5, "defGamma": 6}])"));
    ASSERT_TRUE(CardData::GetInstance().SetCardDataInfo(R"([{"id": 9, "atkAlpha": 5, "pskill3": 33}])"));
    auto& profile = PlayerProfile::instance().globalValue;
    profile.Set("CB_Weapon", "7");
    // The five keys take the ids 1 to 5 in this order, so the hat gets the row with def 3 and the
    // boots the one with defGamma 6.
    int slot = 1;
    for (const char* key : {"CB_Hat", "CB_Cloth", "CB_Leggings", "CB_Hands", "CB_Boots"})
        profile.Set(key, std::to_string(slot++));
    profile.Set("CB_Card4", "9");
    auto table = ArenaInit::BuildProperties();
    ASSERT_TRUE(table) << engine.Log().Lines().back().text;
    EXPECT_EQ((*table)["Arena_Def"], 3);  // (3 + 4) × 0.5, cut
    // The weapon's 10 plus the card's 5.
    EXPECT_EQ((*table)["Arena_AtkAlpha"], 15);
    EXPECT_EQ((*table)["Arena_DefGamma"], 6);
    EXPECT_EQ((*table)["Class"], 2);
    EXPECT_EQ((*table)["Weapon"], "Dagger");
    const Json& passives = (*table)["PSkill"];
    ASSERT_EQ(passives.size(), 60u);
    // 33 is the card's, 15 the weapon's and 21 the hat's. Passives that the rows leave out take no
    // place in between, and the rest of the 60 entries follow.
    EXPECT_EQ(std::vector<int>(passives.begin(), passives.begin() + 4), (std::vector<int>{33, 15, 21, 0}));
    EXPECT_TRUE(engine.Log().Contains("Attribute : 15 , 0 , 0 , 3 , 0 , 0 , 6"));

    // A key that is not a number, or a piece without a row, publishes nothing.
    profile.Set("CB_Card4", "x");
    EXPECT_FALSE(ArenaInit::BuildProperties());
    // The card goes back to "0" first, so the bad card value cannot be what fails the second call;
    // no armour row has the id 99.
    profile.Set("CB_Card4", "0");
    profile.Set("CB_Boots", "99");
    EXPECT_FALSE(ArenaInit::BuildProperties());
    EXPECT_TRUE(engine.Log().AnyContains("Missing Armor Infomation: "));
}

}  // namespace
