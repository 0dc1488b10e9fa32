// The friend screens' parts on one client in its room: reading a look, the portrait printer's queue
// and files, and the two card orders.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/data/player/ClientData.h"
#include "game/data/storage/LocalFileHandler.h"
#include "game/screens/sns/AvatarIcon.h"
#include "game/screens/sns/SNSFriendList.h"
#include "game/server/DeEncode.h"
#include "game/testing/ScreenBench.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"
#include "platform/ui/TextureImage.h"

namespace {

using Gender = ClientDataRecords::AvatarGender;
using Look = FriendIconPrinter::AvatarConfing;

// Builds a record with a look, an armour list and exactly one loadout. Each owned pair is a
// piece's uuid and its armour id, while worn holds uuids only, so a case can wear a uuid that
// nothing in owned matches.
APIData::UserDataResponse Wearing(std::vector<std::pair<std::string, int>> owned, std::vector<std::string> worn,
                                  std::string face = "1") {
    APIData::UserDataResponse record;
    record.UID = "friend-1";
    ClientDataRecords::AvatarData look;
    look.gender = Gender::BOY;
    look.faceID = face;
    look.hairID = "2";
    look.hairColorID = "3";
    record.avatardata = look;
    record.armor.emplace();
    for (auto& [uuid, id] : owned) {
        ClientDataRecords::Armor piece;
        piece.uuid = uuid;
        piece.id = id;
        record.armor->push_back(piece);
    }
    ClientDataRecords::SuitSet first;
    first.armor = std::move(worn);
    record.suitSet = std::vector<ClientDataRecords::SuitSet>{first};
    return record;
}

// Signs in and enters the room before each test, because the helpers and tests hang their objects
// under LobbyMode's windowLayer. Whatever touches game objects goes through bench.On(0, ...),
// which runs it for client 0.
class FriendPartsTest : public ::testing::Test {
protected:
    void SetUp() override {
        bench.SignIn(0, "Tester");
        ASSERT_TRUE(bench.EnterRoom(0));
    }
    platform::TextureImage* Frame(const std::string& name) {
        return bench.On(0, [&] {
            platform::SceneObject* o = platform::Scenes().CreateObject(name, LobbyMode::instance()->windowLayer.Get());
            return o->AddComponent<platform::TextureImage>();
        });
    }
    // Setup takes the look as separate values in the order hat, cloth, hands, boots, leggings,
    // eyes, hair, hair colour. Five of them are strings, so a swapped pair would still compile.
    void Request(platform::TextureImage* target, const Look& l) {
        bench.On(0, [&] {
            FriendIconPrinter::instance()->Setup(target, l.gender, l.hatName, l.clothName, l.handsName, l.bootsName,
                                                 l.leggingsName, l.eyesID, l.hairID, l.hairColor);
        });
    }
    // Steps the client until the printer is idle. One wait covers several requests, since the
    // printer stays busy until its queue is served.
    bool Served() {
        return bench.StepUntil([&] { return bench.On(0, [] { return !FriendIconPrinter::instance()->isBusy; }); });
    }
    ScreenBench bench;
};

TEST_F(FriendPartsTest, TheLookComesFromTheFirstLoadoutsArmourByPart) {
    // 2000104 is a hands piece (part 8), 2000103 leggings (part 4), 2000102 a cloth.
    struct Case {
        const char* what;
        APIData::UserDataResponse record;
        // Empty means that ReadLook must give no look at all, which differs from a look whose
        // parts are all "0".
        std::optional<std::vector<std::string>> parts;  // hat, cloth, hands, boots, leggings
        int eyes;
    };
    // In the first case "h" leads to 2000104 and fills the hands, and "l" leads to 2000103 and
    // fills the leggings. "missing" matches no owned uuid, and "x" is owned but its id 999 has no
    // row, so hat, cloth and boots keep "0".
    const std::vector<Case> cases = {
        {"hands and leggings; a uuid without a piece and a piece without a row are skipped",
         Wearing({{"h", 2000104}, {"l", 2000103}, {"x", 999}}, {"h", "missing", "l", "x"}),
         std::vector<std::string>{"0", "0", "2000104", "0", "2000103"}, 1},
        {"nothing worn", Wearing({{"c", 2000102}}, {}), std::vector<std::string>{"0", "0", "0", "0", "0"}, 1},
        {"a face id that is no number reads 0", Wearing({{"c", 2000102}}, {"c"}, "x1"),
         std::vector<std::string>{"0", "2000102", "0", "0", "0"}, 0},
        {"no loadout", [] {
             auto r = Wearing({}, {});
             // The loadout list stays present but empty, so this covers reading a first entry that
             // isn't there, not an absent list.
             r.suitSet->clear();
             return r;
         }(),
         std::nullopt, 0},
        {"no look data", [] {
             auto r = Wearing({}, {});
             r.avatardata.reset();
             return r;
         }(),
         std::nullopt, 0},
    };
    bench.On(0, [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const std::optional<Look> look = AvatarIcon::ReadLook(c.record);
            // A failed ASSERT leaves only this lambda, so the file name checks after it still run.
            ASSERT_EQ(look.has_value(), c.parts.has_value());
            if (!look) continue;
            EXPECT_EQ(look->gender, Gender::BOY);
            EXPECT_EQ((std::vector<std::string>{look->hatName, look->clothName, look->handsName, look->bootsName,
                                                look->leggingsName}),
                      *c.parts);
            // The eyes come from the record's faceID: the default "1" gives 1 and "x1" gives 0.
            // The hair values 2 and 3 are the ones Wearing sets for every record.
            EXPECT_EQ(look->eyesID, c.eyes);
            EXPECT_EQ(look->hairID, 2);
            EXPECT_EQ(look->hairColor, 3);
        }
    });
    // The file name: the gender by name (a number past the names as digits), then the parts and ids.
    EXPECT_EQ((Look{Gender::BOY, "0", "102", "0", "0", "103", 1, 2, 3}.FileName()),
              DeEncode::GetMd5Hash(std::string("BOY010200103123")) + ".png");
    // GetHash is the file name without ".png". Gender 7 has no name and becomes the digit 7,
    // followed by five "0" parts and three zero ids, which makes 700000000.
    EXPECT_EQ((Look{static_cast<Gender>(7), "0", "0", "0", "0", "0", 0, 0, 0}.GetHash()),
              DeEncode::GetMd5Hash(std::string("700000000")));
}

// Makes three requests for two different looks, then repeats a known look, then changes the scene
// with a request still open. The render count tells a rendered portrait from one read back from
// its file.
TEST_F(FriendPartsTest, EachLookRendersOnceIntoItsFileAndLaterRequestsReadTheFile) {
    const Look boy{Gender::BOY, "0", "2000102", "0", "0", "0", 1, 1, 1};
    const Look girl{Gender::GIRL, "2000101", "0", "0", "0", "0", 2, 2, 2};
    platform::TextureImage* first = Frame("First");
    platform::TextureImage* same = Frame("Same");
    platform::TextureImage* other = Frame("Other");
    // The second and third arrive while the first renders; the same task serves them in order.
    Request(first, boy);
    // The same look again, while its file does not exist yet. It has to wait its turn and then
    // find the file that the first request wrote.
    Request(same, boy);
    Request(other, girl);
    // The printer's object is active only while there is work, and is expected to be inactive
    // again once the queue is served.
    EXPECT_TRUE(bench.On(0, [] { return FriendIconPrinter::instance()->Object().ActiveSelf(); }));
    ASSERT_TRUE(Served());
    bench.On(0, [&] {
        FriendIconPrinter* printer = FriendIconPrinter::instance();
        EXPECT_EQ(printer->RenderCount(), 2) << "the second boy came from the file";
        EXPECT_FALSE(printer->Object().ActiveSelf());
        EXPECT_TRUE(FriendIconPrinter::handleList().empty());
        for (platform::TextureImage* shown : {first, same, other}) {
            ASSERT_NE(shown->MainTexture(), nullptr);
            // All three images must have the size of the printer's own texture, whether they were
            // just rendered or loaded from the file.
            EXPECT_EQ(shown->MainTexture()->Width(), printer->tex->Width());
            EXPECT_EQ(shown->MainTexture()->Height(), printer->tex->Height());
        }
        EXPECT_TRUE(LocalFileHandler::instance().FileExsist(boy.FileName()));
        EXPECT_TRUE(LocalFileHandler::instance().FileExsist(girl.FileName()));
    });

    // A known look is applied in the same frame, without a render.
    platform::TextureImage* later = Frame("Later");
    // No wait follows this request, so the texture checked next can only have been set during the
    // call itself.
    Request(later, girl);
    bench.On(0, [&] {
        EXPECT_NE(later->MainTexture(), nullptr);
        EXPECT_EQ(FriendIconPrinter::instance()->RenderCount(), 2);
    });

    // A scene change takes the printer and what it had queued; the next request starts afresh.
    Request(Frame("Dropped"), Look{Gender::GIRL, "0", "0", "0", "2000105", "0", 3, 3, 3});
    // The scene is changed without waiting for the request above, so the printer goes away with
    // work outstanding.
    bench.On(0, [&] { bench.Engine(0).Scenes().LoadScene("5_MyRoom"); });
    ASSERT_TRUE(bench.StepUntil([&] { return bench.On(0, [] { return LobbyMode::instance() != nullptr; }); }));
    bench.Seconds(0.1);
    bench.On(0, [&] {
        FriendIconPrinter* fresh = FriendIconPrinter::instance();
        ASSERT_NE(fresh, nullptr);
        // The queue is reached without a printer instance, so it could outlive the old printer. It
        // must be empty here, or the new printer would start with a request for a frame of the old
        // scene.
        EXPECT_TRUE(FriendIconPrinter::handleList().empty());
        // The old printer had already counted two renders, so zero shows that this is a new one.
        EXPECT_EQ(fresh->RenderCount(), 0);
        EXPECT_FALSE(fresh->isBusy);
    });
}

TEST_F(FriendPartsTest, CardsOrderOnlineFirstThenByLevelOrByJoinTime) {
    bench.On(0, [&] {
        // Sets only what the comparisons need: the UID to find the friend in ClientData, the
        // experience for the level order, and the online flag.
        auto card = [&](const std::string& uid, int experience, bool online) {
            platform::SceneObject* o = platform::Scenes().CreateObject(uid, LobbyMode::instance()->windowLayer.Get());
            auto* c = o->AddComponent<SNSFriendCard>();
            c->userDataResponse.UID = uid;
            c->userDataResponse.userdata.emplace();
            c->userDataResponse.userdata->experience = experience;
            c->isOnline = online;
            return o;
        };
        platform::SceneObject* high = card("high", 500, true);
        platform::SceneObject* low = card("low", 300, true);
        platform::SceneObject* away = card("away", 100, false);
        // Online but not in myFriend, so it has no join position to compare.
        platform::SceneObject* stranger = card("stranger", 50, true);
        // Has no SNSFriendCard, which is how the comparisons are given an object that they cannot
        // rank.
        platform::SceneObject* bare = platform::Scenes().CreateObject("bare");
        // The server lists "high" before "low": "low" joined later.
        ClientData::instance().myFriend = std::vector<APIData::UserDataResponse>(2);
        (*ClientData::instance().myFriend)[0].UID = "high";
        (*ClientData::instance().myFriend)[1].UID = "low";
        struct Case {
            const char* what;
            int (*compare)(platform::SceneObject&, platform::SceneObject&);
            platform::SceneObject* a;
            platform::SceneObject* b;
            int expected;
        };
        // A result of 1 puts b first and -1 puts a first. By level, high (500) against low (300)
        // gives 1, so low leads; away has only 100 and still comes after low, because being online
        // counts before experience. By join time, low is at index 1 and high at index 0, so low
        // leads. The away card is missing from myFriend as well, yet low against away gives -1, so
        // the online check comes before the lookup.
        const std::vector<Case> cases = {
            {"level: less experience first", &SNSFriendList::SortByLV, high, low, 1},
            {"level: less experience first, the other way", &SNSFriendList::SortByLV, low, high, -1},
            {"level: online before offline", &SNSFriendList::SortByLV, away, low, 1},
            {"join time: the later friend first", &SNSFriendList::SortByJoinTime, high, low, 1},
            {"join time: online before offline", &SNSFriendList::SortByJoinTime, low, away, -1},
            {"join time: not a friend yet, equal", &SNSFriendList::SortByJoinTime, stranger, low, 0},
            {"no card, equal", &SNSFriendList::SortByJoinTime, bare, away, 0},
            {"no card, equal by level too", &SNSFriendList::SortByLV, away, bare, 0},
        };
        // Compares the exact values 1, -1 and 0, so a comparison that returned a plain difference
        // would fail here.
        for (const Case& c : cases) EXPECT_EQ(c.compare(*c.a, *c.b), c.expected) << c.what;
    });
}

}  // namespace
