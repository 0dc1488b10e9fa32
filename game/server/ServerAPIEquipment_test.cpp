/*
 * Drives the equipment calls of ServerAPI against the test server and checks the exact text sent,
 * the verdicts, and what the player owns afterwards. Most tests judge an answer, pass its
 * updateList to Refresh and then read data(); where no reload has taken place they read the
 * server's copy through Server. ServerGrants adds pieces on the server without a call, so the
 * client's cache does not show them until it is refreshed. The expected numbers rest on the
 * starting stock: 5000 gold, ten weapons of which the third is worn, one card, and ten each of
 * items 10000001 to 10000003.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/server/api/EquipmentRecords.h"
#include "game/testing/OperationTest.h"
#include "tools/game_server/EquipmentFunctions.h"
#include "tools/game_server/Inventory.h"

namespace {

using Records = ClientDataRecords;

class EquipmentOperationsTest : public OperationTest {
protected:
    // Numbers start at 1, so Weapon(1) is the front of the player's weapon list.
    std::string Weapon(int n) const { return myUID + "-weapon-" + std::to_string(n); }

    // Looks in the client's cache and returns null when the piece is not there, which is how a
    // test shows that a weapon is gone. The pointer leads into the cached list, so look the weapon
    // up again after a Refresh.
    const Records::Weapon* CachedWeapon(const std::string& uuid) {
        auto& list = *data().weapon;
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& w) { return w.uuid == uuid; });
        return it == list.end() ? nullptr : &*it;
    }
    int CachedItem(int id) {
        for (const auto& item : *data().item)
            if (item.id == id) return item.amount;
        // An item that is not listed counts as 0, so one used up and one never owned look the
        // same.
        return 0;
    }
    // Gives the player things on the server's side, as a reward would.
    std::vector<Records::Stuff> ServerGrants(Catalogue::Kind kind, int id, int amount) {
        return bed.server.WithWorld([&](GameWorld& world) {
            PlayerWorld& players = world.Part<PlayerWorld>();
            Inventory stock(players, *players.PlayerOf(world, myUID), world.Part<Catalogue>());
            return stock.Grant(kind, id, amount);
        });
    }
};

TEST_F(EquipmentOperationsTest, EachOperationPutsItsKeysOnTheWireInOrder) {
    Records::Stuff material{"", 10000001, 5};
    Records::SuitSet suit;
    suit.name = "A";
    suit.card = std::vector<std::string>{"c-1"};
    // An empty list, not an unset one, so the expected text holds "armor":[].
    suit.armor = std::vector<std::string>{};
    suit.weapon = "w-1";
    suit.skill = std::vector<int>{4000001, 0, 0, 0};
    const std::string uid = R"("UID":")" + myUID + R"(")";
    struct Case {
        const char* function;
        // Each starter takes the callback from Run, so one loop can drive operations whose
        // arguments differ.
        std::function<void(ServerAPI::callback_sro)> start;
        std::string sent;
    };
    const Case cases[] = {
        {"LockStuffs", [](auto cb) { ServerAPI::LockStuffs({"w-1"}, true, cb); },
         "{" + uid + R"(,"uuidList":["w-1"],"isLock":true})"},
        {"TearStuffsDown",
         [](auto cb) {
             ServerAPI::TearStuffsDown({"w-1", "c-2"}, cb);
         },
         "{" + uid + R"(,"uuidList":["w-1","c-2"]})"},
        {"UpgradeSkillByItem", [](auto cb) { ServerAPI::UpgradeSkillByItem(4000001, cb); },
         "{" + uid + R"(,"skillID":4000001})"},
        {"EatCards",
         [](auto cb) {
             ServerAPI::EatCards("c-1", {"c-2", "c-3"}, cb);
         },
         "{" + uid + R"(,"targetCard":"c-1","eatCardList":["c-2","c-3"]})"},
        // Enhancement never names its materials, whatever the caller gave.
        {"UpgradeEquipment", [](auto cb) { ServerAPI::UpgradeEnhanceEquipment("w-1", {10000004}, cb); },
         "{" + uid + R"(,"upgradeType":"enhancement","targetUuid":"w-1"})"},
        {"UpgradeEquipment", [](auto cb) { ServerAPI::UpgradeQualityEquipment("w-1", {}, cb); },
         "{" + uid + R"(,"upgradeType":"quality","targetUuid":"w-1","materials":[]})"},
        {"UpgradeEquipment", [](auto cb) { ServerAPI::UpgradeEquipment("Quality", "w-1", {1}, cb); },
         "{" + uid + R"(,"upgradeType":"Quality","targetUuid":"w-1"})"},
        {"UseItem", [](auto cb) { ServerAPI::UseItem("use", 10000003, 1, cb); },
         "{" + uid + R"(,"type":"use","itemID":10000003,"count":1})"},
        {"MakeStuffs", [&](auto cb) { ServerAPI::MakeStuffs({material}, cb); },
         "{" + uid + R"(,"stuffs":[{"uuid":"","id":10000001,"amount":5}]})"},
        // No UID of its own: the transport adds the cached one after the operation's keys.
        {"ChangeSuitSet", [&](auto cb) { ServerAPI::ChangeSuitSet(2, suit, cb); },
         R"({"wearingSuitSet":2,"suitSet":{"name":"A","card":["c-1"],"armor":[],"weapon":"w-1",)"
         R"("skill":[4000001,0,0,0]},)" +
             uid + "}"},
    };
    for (const Case& c : cases) {
        // Traced by the text sent, because UpgradeEquipment appears three times and its name would
        // not tell which case failed.
        SCOPED_TRACE(c.sent);
        // The same function recurs from case to case, so earlier calls are cleared before its text
        // is looked up.
        bed.server.ClearCalls();
        // Run asks for an answer, not for a success: "w-1" is not the player's and locking it is
        // refused, yet the request text can still be compared.
        ASSERT_TRUE(Run(c.start));
        EXPECT_EQ(SentWithoutToken(c.function), c.sent);
    }
}

TEST_F(EquipmentOperationsTest, LockingFlipsTheLockAndNamesOnlyWhatChanged) {
    const std::string card = myUID + "-card-1";
    // One uuid here belongs to nobody. It is left out of the result without spoiling the other
    // two, whereas a request made up only of such uuids is refused, as the end of this test shows.
    auto locked = RunAndJudge<APIData::LockStuffsResponse>([&](auto cb) {
        ServerAPI::LockStuffs({Weapon(1), card, "nobody's"}, true, cb);
    });
    ASSERT_EQ(locked.verdict, Verdict::Success);
    EXPECT_EQ(*locked.record->successUuidList, (std::vector<std::string>{Weapon(1), card}));
    ASSERT_TRUE(Refresh({"Weapon", "Card"}));
    EXPECT_TRUE(CachedWeapon(Weapon(1))->isLocked);
    EXPECT_TRUE(data().card->front().isLocked);

    // Locking again changes nothing; unlocking changes it back.
    auto again = RunAndJudge<APIData::LockStuffsResponse>(
        [&](auto cb) { ServerAPI::LockStuffs({Weapon(1)}, true, cb); });
    EXPECT_TRUE(again.record->successUuidList->empty());
    auto unlocked = RunAndJudge<APIData::LockStuffsResponse>(
        [&](auto cb) { ServerAPI::LockStuffs({Weapon(1)}, false, cb); });
    EXPECT_EQ(*unlocked.record->successUuidList, std::vector<std::string>{Weapon(1)});
    // Read on the server, because the cache has not been reloaded since the unlocking.
    EXPECT_FALSE(Server([&](auto& player) { return player.weapon->front().isLocked; }));

    // A request naming nothing of the caller's is refused.
    auto foreign = RunAndJudge<APIData::LockStuffsResponse>(
        [&](auto cb) { ServerAPI::LockStuffs({"nobody's"}, true, cb); });
    EXPECT_EQ(foreign.verdict, Verdict::Refused);
}

TEST_F(EquipmentOperationsTest, DismantlingTakesThePiecesAndGrantsMaterialsButNeverALockedOrWornOne) {
    // Sets up the locked piece for the first refused case below.
    ASSERT_TRUE(Run([&](auto cb) { ServerAPI::LockStuffs({Weapon(2)}, true, cb); }));
    struct Refused {
        const char* what;
        std::vector<std::string> uuids;
    };
    // Weapon 3 is the one worn.
    const Refused refused[] = {
        {"locked", {Weapon(1), Weapon(2)}}, {"worn", {Weapon(3)}}, {"not owned", {"x"}}};
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        auto torn = RunAndJudge<APIData::TearStuffsDownResponse>(
            [&](auto cb) { ServerAPI::TearStuffsDown(r.uuids, cb); });
        EXPECT_EQ(torn.verdict, Verdict::Refused);
        // A refusal has to carry a text, not just a verdict.
        EXPECT_FALSE(torn.message.empty());
    }
    // Weapon 1 was free to go but was named together with the locked weapon 2. All ten remain, so
    // one bad piece refuses the whole request and nothing is taken in part.
    EXPECT_EQ(Server([](auto& player) { return player.weapon->size(); }), 10u);

    // Weapons 1 (rarity 1) and 4 (rarity 2) give 1 + 2 of the weapon material.
    auto torn = RunAndJudge<APIData::TearStuffsDownResponse>([&](auto cb) {
        ServerAPI::TearStuffsDown({Weapon(1), Weapon(4)}, cb);
    });
    ASSERT_EQ(torn.verdict, Verdict::Success);
    // Both pieces yield the same material, so it comes back as a single entry of 3 and not as
    // entries of 1 and 2.
    ASSERT_EQ(torn.record->stuffs->size(), 1u);
    EXPECT_EQ(torn.record->stuffs->at(0).id, 10000004);
    EXPECT_EQ(torn.record->stuffs->at(0).amount, 3);
    EXPECT_EQ(*torn.record->updateList, (std::vector<std::string>{"Item", "Weapon"}));
    ASSERT_TRUE(Refresh(*torn.record->updateList));
    // Ten weapons less the two dismantled leave eight.
    EXPECT_EQ(data().weapon->size(), 8u);
    EXPECT_EQ(CachedWeapon(Weapon(1)), nullptr);
    EXPECT_EQ(CachedItem(10000004), 3);
}

TEST_F(EquipmentOperationsTest, EnhancementPaysGoldAndOneMaterialAndRaisesThePiece) {
    auto poor = RunAndJudge<APIData::UpgradeEquipmentResponse>(
        [&](auto cb) { ServerAPI::UpgradeEnhanceEquipment(Weapon(1), {}, cb); });
    EXPECT_EQ(poor.verdict, Verdict::Refused) << "no material owned yet";

    // Grants two although one is needed, so that the one left over shows the price to be exactly
    // one.
    ServerGrants(Catalogue::Kind::Item, 10000004, 2);
    auto done = RunAndJudge<APIData::UpgradeEquipmentResponse>(
        [&](auto cb) { ServerAPI::UpgradeEnhanceEquipment(Weapon(1), {}, cb); });
    ASSERT_EQ(done.verdict, Verdict::Success);
    EXPECT_TRUE(done.record->upgradeSuccess);
    EXPECT_EQ(*done.record->updateList, (std::vector<std::string>{"Currency", "Item", "Weapon"}));
    ASSERT_TRUE(Refresh(*done.record->updateList));
    EXPECT_EQ(CachedWeapon(Weapon(1))->enhancement, 1);
    // Only one payment of 100 is gone, so the earlier refused attempt cost nothing.
    EXPECT_EQ(data().currency->gold, 5000 - 100);
    EXPECT_EQ(CachedItem(10000004), 1);
}

TEST_F(EquipmentOperationsTest, AQualityStepTakesForCertainWithEnoughMaterialAndPaysEvenWhenItFails) {
    // No material: nothing towards the step, which cannot take, yet the gold is spent.
    auto bare = RunAndJudge<APIData::UpgradeEquipmentResponse>(
        [&](auto cb) { ServerAPI::UpgradeQualityEquipment(Weapon(1), {}, cb); });
    // The verdict and upgradeSuccess answer different questions: the request was carried out and
    // paid for, but the step did not take. A caller must read both.
    ASSERT_EQ(bare.verdict, Verdict::Success);
    EXPECT_FALSE(bare.record->upgradeSuccess);
    // Only the gold changed, so neither the weapon nor the items are listed for reloading.
    EXPECT_EQ(*bare.record->updateList, std::vector<std::string>{"Currency"});

    // One item worth 10 meets the rarity-1 step at quality 0.
    auto step = RunAndJudge<APIData::UpgradeEquipmentResponse>(
        [&](auto cb) { ServerAPI::UpgradeQualityEquipment(Weapon(1), {10000001}, cb); });
    ASSERT_EQ(step.verdict, Verdict::Success);
    EXPECT_TRUE(step.record->upgradeSuccess);
    ASSERT_TRUE(Refresh(*step.record->updateList));
    EXPECT_EQ(CachedWeapon(Weapon(1))->quality, 1);
    EXPECT_EQ(CachedItem(10000001), 9);
    // The failed step and the successful one cost 100 each, leaving 4800.
    EXPECT_EQ(data().currency->gold, 5000 - 100 - 100);

    // The client passes an unknown type on unchanged, so this refusal is the server's.
    auto unknown = RunAndJudge<APIData::UpgradeEquipmentResponse>(
        [&](auto cb) { ServerAPI::UpgradeEquipment("polish", Weapon(1), {}, cb); });
    EXPECT_EQ(unknown.verdict, Verdict::Refused);
}

TEST_F(EquipmentOperationsTest, SkillsCardsAndItemsChangeAsTheirRulesSay) {
    // Skill cost type 1 at level 1: 100 gold and one item 10000001.
    auto skill = RunAndJudge<APIData::UpgradeSkillByItemResponse>(
        [&](auto cb) { ServerAPI::UpgradeSkillByItem(4000001, cb); });
    ASSERT_EQ(skill.verdict, Verdict::Success);
    ASSERT_TRUE(Refresh(*skill.record->updateList));
    // The skill began at level 1, and one of the ten items paid for the step.
    EXPECT_EQ(data().skill->front().level, 2);
    EXPECT_EQ(CachedItem(10000001), 9);

    // A second card fed to the first: 50 experience, 1 × 100 × level 1 × rarity 1 gold.
    const std::string food = ServerGrants(Catalogue::Kind::Card, 3000001, 1).at(0).uuid;
    const std::string target = myUID + "-card-1";
    auto eaten =
        RunAndJudge<APIData::EatCardsResponse>([&](auto cb) { ServerAPI::EatCards(target, {food}, cb); });
    ASSERT_EQ(eaten.verdict, Verdict::Success);
    ASSERT_TRUE(Refresh(*eaten.record->updateList));
    // The granted card made two on the server; feeding it to the first leaves one.
    ASSERT_EQ(data().card->size(), 1u);
    EXPECT_EQ(data().card->front().GetExperience(), 50);
    // 100 gold for the skill and 100 for the feeding leave 4800.
    EXPECT_EQ(data().currency->gold, 5000 - 100 - 100);
    // The target is owned and could be fed, so the refusal comes from naming it as its own food.
    auto self =
        RunAndJudge<APIData::EatCardsResponse>([&](auto cb) { ServerAPI::EatCards(target, {target}, cb); });
    EXPECT_EQ(self.verdict, Verdict::Refused);

    // Taken just before the use, so the gain is checked as a difference.
    const double points = data().userdata->actionPoint;
    auto used =
        RunAndJudge<APIData::UseItemResult>([&](auto cb) { ServerAPI::UseItem("use", 10000003, 1, cb); });
    ASSERT_EQ(used.verdict, Verdict::Success);
    ASSERT_TRUE(Refresh(*used.record->updateList));
    EXPECT_EQ(data().userdata->actionPoint, points + kActionPointsPerUse);
    EXPECT_EQ(CachedItem(10000003), 9);
    // Nine of item 10000001 are still owned, so the refusal is about the kind of item and not
    // about an empty stock.
    auto notUsable =
        RunAndJudge<APIData::UseItemResult>([&](auto cb) { ServerAPI::UseItem("use", 10000001, 1, cb); });
    EXPECT_EQ(notUsable.verdict, Verdict::Refused);
}

TEST_F(EquipmentOperationsTest, CraftingNeedsARecipesExactMaterialsAndMakesItsProduct) {
    // One short of the 5 that the recipe asks for. The player owns ten of each material, so the
    // amounts offered are at fault and not the stock.
    auto wrong = RunAndJudge<APIData::MakeStuffsResponse>([&](auto cb) {
        ServerAPI::MakeStuffs({Records::Stuff{"", 10000001, 4}, Records::Stuff{"", 10000002, 1}}, cb);
    });
    EXPECT_EQ(wrong.verdict, Verdict::Refused);

    auto made = RunAndJudge<APIData::MakeStuffsResponse>([&](auto cb) {
        ServerAPI::MakeStuffs({Records::Stuff{"", 10000001, 5}, Records::Stuff{"", 10000002, 1}}, cb);
    });
    ASSERT_EQ(made.verdict, Verdict::Success);
    ASSERT_TRUE(made.record->stuff);
    EXPECT_EQ(made.record->stuff->id, 1000002);
    ASSERT_TRUE(Refresh(*made.record->updateList));
    ASSERT_NE(CachedWeapon(made.record->stuff->uuid), nullptr);
    // The ten starting weapons and the crafted one.
    EXPECT_EQ(data().weapon->size(), 11u);
    // Ten less the 5 spent; the other material goes from ten to 9.
    EXPECT_EQ(CachedItem(10000001), 5);
    EXPECT_EQ(CachedItem(10000002), 9);
    // Only the successful crafting was paid for, at 50 gold; the refused one took nothing.
    EXPECT_EQ(data().currency->gold, 5000 - 50);
}

TEST_F(EquipmentOperationsTest, TheWornLoadoutIsStoredOnlyWhenEverythingInItIsOwned) {
    // A copy, so the edits below leave the cached loadout alone until the server has stored the
    // new one.
    Records::SuitSet suit = data().suitSet->at(0);
    suit.name = "Other";
    suit.weapon = Weapon(5);
    auto stored = RunAndJudge<APIData::Response>([&](auto cb) { ServerAPI::ChangeSuitSet(0, suit, cb); });
    ASSERT_EQ(stored.verdict, Verdict::Success);
    ASSERT_TRUE(Refresh({"SuitSet"}));
    EXPECT_EQ(data().suitSet->at(0).name, "Other");
    EXPECT_EQ(data().suitSet->at(0).weapon, Weapon(5));

    // Only the weapon differs from the loadout just accepted, so its ownership is what gets
    // refused.
    suit.weapon = "someone else's";
    EXPECT_EQ(RunAndJudge<APIData::Response>([&](auto cb) { ServerAPI::ChangeSuitSet(0, suit, cb); }).verdict,
              Verdict::Refused);
    // This loadout is the stored one and was accepted for set 0, so it is the set number 1 that
    // makes the difference.
    EXPECT_EQ(RunAndJudge<APIData::Response>([&](auto cb) {
                  ServerAPI::ChangeSuitSet(1, data().suitSet->at(0), cb);
              }).verdict,
              Verdict::Refused);
    // Asked of the server, to show that neither refusal replaced the weapon stored before.
    EXPECT_EQ(Server([](auto& player) { return player.suitSet->at(0).weapon; }), Weapon(5));
}

TEST_F(EquipmentOperationsTest, ALoadoutWithAPieceInTheWrongSlotOrTwiceIsRefusedAndTheStoredOneKept) {
    // Every piece used below is really owned, so the refusals to come are about slots and repeats
    // and not about ownership.
    const std::string armor = ServerGrants(Catalogue::Kind::Armor, 2000101, 1).at(0).uuid;
    const std::string otherArmor = ServerGrants(Catalogue::Kind::Armor, 2000102, 1).at(0).uuid;
    const std::string card = ServerGrants(Catalogue::Kind::Card, 3000001, 1).at(0).uuid;
    const std::string otherCard = ServerGrants(Catalogue::Kind::Card, 3000002, 1).at(0).uuid;
    Records::SuitSet good = data().suitSet->at(0);
    good.name = "Good";
    good.weapon = Weapon(5);
    good.armor = std::vector<std::string>{armor, otherArmor, ""};
    good.card = std::vector<std::string>{card, otherCard, "", ""};
    // The base loadout must be accepted first; otherwise the cases below could be refused for a
    // fault they all share.
    ASSERT_EQ(RunAndJudge<APIData::Response>([&](auto cb) { ServerAPI::ChangeSuitSet(0, good, cb); }).verdict,
              Verdict::Success);
    // Turns the server's whole record into text, so that a change to any field shows up in one
    // comparison.
    auto stored = [&] { return platform::ToJsonText(Server([](auto& player) { return player.suitSet->at(0); })); };
    // Taken after the good loadout is stored, since that is what each refusal must leave in place.
    const std::string kept = stored();

    struct Case {
        const char* what;
        std::function<void(Records::SuitSet&)> change;
    };
    // Each case spoils a single slot. The card and armour repeats copy the piece at index 0 into
    // index 1.
    const Case cases[] = {
        {"an armour piece as the weapon", [&](auto& suit) { suit.weapon = armor; }},
        {"a card as the weapon", [&](auto& suit) { suit.weapon = card; }},
        {"a weapon among the armour", [&](auto& suit) { suit.armor->at(1) = Weapon(4); }},
        {"a card among the armour", [&](auto& suit) { suit.armor->at(1) = card; }},
        {"an armour piece among the cards", [&](auto& suit) { suit.card->at(1) = armor; }},
        {"the same card twice", [&](auto& suit) { suit.card->at(1) = card; }},
        {"the same armour piece twice", [&](auto& suit) { suit.armor->at(1) = armor; }},
        {"the weapon again among the armour", [&](auto& suit) { suit.armor->at(2) = suit.weapon; }},
    };
    for (const Case& c : cases) {
        // Starts afresh from the good loadout, so that no case carries the damage of the one
        // before.
        Records::SuitSet suit = good;
        // The new name would show in the stored text even if only part of the refused loadout were
        // written.
        suit.name = "Bad";
        c.change(suit);
        EXPECT_EQ(RunAndJudge<APIData::Response>([&](auto cb) { ServerAPI::ChangeSuitSet(0, suit, cb); }).verdict,
                  Verdict::Refused)
            << c.what;
        // The verdict alone does not show that nothing was written, so the stored text is compared
        // after each refusal.
        EXPECT_EQ(stored(), kept) << c.what;
    }
}

}  // namespace
