/*
 * Checks the player cache and the records kept in it: how a fresh cache looks, which defaults a
 * record has, and how records pass to and from JSON text. Each ClientDataTest case runs against
 * its own test engine, and since the cache instance belongs to the engine, nothing one case stores
 * reaches the next. The record cases parse a short reply, look at single members, and where the
 * wire format matters write the record back and compare the whole text.
 */
#include "game/data/player/ClientData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/JsonRecord.h"
#include "platform/testing/TestEngine.h"

namespace {

// GoogleTest builds a new fixture object for every case, so the engine is started before the test
// body and torn down after it. ClientData::instance() needs that engine to be alive.
class ClientDataTest : public ::testing::Test {
protected:
    platform::testing::TestEngine engine;
};

TEST_F(ClientDataTest, OneInstancePerEngineMadeEmpty) {
    ClientData& data = ClientData::instance();
    EXPECT_EQ(&ClientData::instance(), &data);

    EXPECT_EQ(data.lastSyncTimeSinceStartup, -1.0f);
    EXPECT_EQ(data._serverTime, platform::DateTime());
    EXPECT_EQ(data.UID, "");
    EXPECT_EQ(data.wearingSuitSet, 0);
    EXPECT_FALSE(data.LocalDataCache || data.clientInfo || data.enterBattleResult || data.exitBattleResult ||
                 data.lobbyNPCRes || data.signUpPVPRes || data.getSignUpResultPvPRes || data.exitPVPResult);
    EXPECT_FALSE(data.userdata || data.avatardata || data.currency || data.item || data.card || data.armor ||
                 data.weapon || data.skill || data.suitSet);
    EXPECT_FALSE(data.myFriend || data.toBeConfirmedFriend || data.otherUsers || data.taskList ||
                 data.progress || data.lotteryDataList || data.shopDataList || data.stageOpenInfo);
    // The settings are made on their first use only.
    EXPECT_FALSE(data._SystemSetting);
    EXPECT_FALSE(engine->PersistentData().Exists("SystemSetting"));

    data.UID = "U1";
    {
        // While a second engine exists, instance() answers with that engine's own empty cache.
        // When the scope ends the first engine is current again and its UID is still "U1", so the
        // switch neither copies nor clears data.
        platform::testing::TestEngine other;
        EXPECT_EQ(ClientData::instance().UID, "");
    }
    EXPECT_EQ(ClientData::instance().UID, "U1");
}

TEST_F(ClientDataTest, RecordsBuiltWithoutValues) {
    const ClientData::Stuff stuff;
    EXPECT_EQ(stuff.uuid, "");
    EXPECT_EQ(stuff.id, -1);
    EXPECT_EQ(stuff.amount, 1);
    // Values a reply leaves out keep those defaults too.
    auto read = platform::FromJsonText<ClientData::Stuff>(R"({"id":100001})");
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->uuid, "");
    EXPECT_EQ(read->amount, 1);

    // A card's level values count as not computed until something computes them.
    auto card = platform::FromJsonText<ClientData::Card>(R"({"uuid":"c1","id":300001,"experience":130})");
    ASSERT_TRUE(card) << card.error();
    EXPECT_EQ(card->GetExperience(), 130);
    EXPECT_EQ(card->_beforeEXP, 0);
    EXPECT_EQ(card->_beforeLimit, 0);
    EXPECT_EQ(card->_maxLevel, 0);
    EXPECT_EQ(card->_level, 0);
    EXPECT_EQ(card->_currentExp, -1);
    EXPECT_EQ(card->_maxExp, -1);

    EXPECT_EQ(ClientData::AvatarData().gender, ClientData::AvatarGender::GIRL);
    // A limit of 0 means sold out and -1 means no limit, so an article built without a limit
    // cannot be bought by default.
    EXPECT_EQ(ClientData::ShopData::GoodsData().limit, 0);
}

// Runs the same case for armour and for weapons, which both take their JSON members from
// OwnedEquipment. It needs no engine because copying and writing a piece reads no table row.
template <typename Piece>
class OwnedPieceTest : public ::testing::Test {};
using OwnedPieces = ::testing::Types<ClientData::Armor, ClientData::Weapon>;
TYPED_TEST_SUITE(OwnedPieceTest, OwnedPieces);

TYPED_TEST(OwnedPieceTest, CopyKeepsEveryMemberWithTheLock) {
    TypeParam piece;
    piece.uuid = "p-7";
    piece.id = 200003;
    piece.quality = 2;
    piece.enhancement = 5;
    piece.isLocked = true;
    const TypeParam copy(piece);
    // Comparing the whole text covers all five members at once and also fixes their order, which
    // follows JsonMembers. Each value differs from its default, so a member lost in the copy would
    // show.
    EXPECT_EQ(platform::ToJsonText(copy),
              R"({"uuid":"p-7","id":200003,"quality":2,"enhancement":5,"isLocked":true})");
}

TEST_F(ClientDataTest, StageProgressIsKeyedByDecimalText) {
    auto read = platform::FromJsonText<ClientData::StageProgress>(R"({"3":{"12":[1,6],"2":[]},"10":{}})");
    ASSERT_TRUE(read) << read.error();
    ClientData& data = ClientData::instance();
    data.progress = std::move(read).value();

    ASSERT_TRUE(data.progress->contains("3"));
    EXPECT_EQ(data.progress->at("3").at("12"), (std::vector<int>{1, 6}));
    // A cleared stage without stars is still a key.
    EXPECT_TRUE(data.progress->at("3").contains("2"));
    // Keys are compared as text: "012" and "12" are the same number but different keys, so callers
    // must look stages up without leading zeros.
    EXPECT_FALSE(data.progress->at("3").contains("012"));
    EXPECT_TRUE(data.progress->at("10").empty());
}

TEST_F(ClientDataTest, OffersReadWithTheirWindowsAndCosts) {
    // The members stand in the order in which the records declare them, because the text written
    // back below must match this one character for character.
    const std::string shopText =
        R"({"shopID":2,"time":{"dateBegin":"","dateEnd":"2017-03-09 07:05:00","weekdays":[0,6],)"
        R"("hourBegin":0,"hourEnd":24},"goodsList":[{"goodsID":5,"price":{"type":"gem","id":0,"amount":50},)"
        R"("goods":{"type":"item","id":100001,"amount":1},"limit":-1}]})";
    auto shop = platform::FromJsonText<ClientData::ShopData>(shopText);
    ASSERT_TRUE(shop) << shop.error();
    ASSERT_TRUE(shop->goodsList && shop->goodsList->size() == 1);
    const ClientData::ShopData::GoodsData& goods = shop->goodsList->front();
    EXPECT_EQ(goods.price->type, "gem");
    EXPECT_EQ(goods.limit, -1);
    EXPECT_EQ(shop->time->dateEnd, "2017-03-09 07:05:00");
    // The end-date cache is the client's own and never written.
    shop->endTimeCache = platform::DateTime::FromParts(2017, 3, 9);
    EXPECT_EQ(platform::ToJsonText(*shop), shopText);

    // This window has no weekdays, unlike the shop's, and the text written back must lack them too
    // instead of gaining an empty or null entry.
    const std::string lotteryText =
        R"({"id":7,"consume":{"type":"gem","id":0,"amount":300},"comboAmount":10,"banner":"b.png",)"
        R"("web":"https://info/7","webBanner":"","time":{"dateBegin":"","dateEnd":"","hourBegin":0,"hourEnd":24}})";
    auto lottery = platform::FromJsonText<ClientData::LotteryData>(lotteryText);
    ASSERT_TRUE(lottery) << lottery.error();
    EXPECT_EQ(lottery->consume->amount, 300);
    EXPECT_EQ(platform::ToJsonText(*lottery), lotteryText);

    // A cost without a kind stays distinguishable from one with an empty kind.
    auto noKind = platform::FromJsonText<ClientData::ConsumeData>(R"({"amount":5})");
    ASSERT_TRUE(noKind);
    EXPECT_FALSE(noKind->type);
}

}  // namespace
