/*
 * Tests the announcer from the served table to the visible box. ServeLines must come before
 * MakeRadio, because the lines are read once when the announcer starts. After that the tests send
 * events, step frames or seconds, and check the queue, the labels, the play log and the error log.
 * The timing is shared within one engine, so within a test it carries on from step to step.
 */
#include "game/arena/Radio.h"

#include <gtest/gtest.h>

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/data/tables/LocalDatabase.h"
#include "game/server/BuildSettings.h"
#include "game/services/BuiltInResources.h"
#include "game/testing/FighterPacks.h"
#include "platform/engine/Audio.h"
#include "tools/masterdata_builder/MasterDataBuilder.h"

namespace {

using E = Radio::EventType;

// Enciphers the text with the current build settings before adding it, so that it goes through the
// same table reading as real data.
void ServeLines(const std::string& text) {
    LocalDatabase::AddTable(Radio::kTableName, MasterDataBuilder::EncipherTable(text, BuildSettings::Current()).value());
}

// Two lines for an enemy down with a 2.5 s voice, one stun line without a voice, one low-health line.
constexpr const char* kLines = R"([
    {"Event": 9, "Msg": "down A", "CV": "cv_long", "Name": "Ops", "ConditionNPC": "", "ConditionStatge": "",
     "mark": false, "timestamp": 0},
    {"Event": 9, "Msg": "down B", "CV": "cv_long", "Name": "Ops"},
    {"Event": 3, "Msg": "stunned", "CV": "no_such_clip", "Name": "Ops"},
    {"Event": 5, "Msg": "careful", "CV": "", "Name": "Ops"}])";

class Announcer : public ::testing::Test {
protected:
    // The pack holds a single clip, cv_long, with a length of 2.5 s; the expected times below are
    // built on that number.
    Announcer()
        : packs({FighterPacks::Pack("sfx", {}, {{"cv_long", platform::AssetKind::AudioClip,
                                                   platform::testing::Bytes(R"({"length": 2.5})")}})}) {
        EXPECT_EQ(packs.error, "");
        RegisterBuiltInResources(*packs.run);
    }

    // The box and labels are wired up before the first frame, because Start hides the box through
    // its handle.
    Radio* MakeRadio() {
        auto* radio = platform::CreateObject("Radio")->AddComponent<Radio>();
        platform::SceneObject* box = platform::CreateObject("Box", &radio->Object());
        radio->RadioObject = box->AddComponent<platform::AtlasImage>()->HandleOf<platform::AtlasImage>();
        radio->NameLabel = platform::CreateObject("Name", box)->AddComponent<platform::TextLabel>()->HandleOf<platform::TextLabel>();
        radio->MsgLabel = platform::CreateObject("Msg", box)->AddComponent<platform::TextLabel>()->HandleOf<platform::TextLabel>();
        packs.Frames(1);
        return radio;
    }
    // Counts by the clip's own name, so the crackle is "radio_1" here although it is played as
    // "SFX/radio_1".
    int Played(const std::string& clip) {
        int n = 0;
        for (const auto& play : platform::AudioSystem::Current().PlayLog())
            n += play.clipName == clip;
        return n;
    }

    FighterPacks packs;
};

TEST_F(Announcer, LinesShowOneAtATimeSpacedByTheCooldownAndTheVoice) {
    ServeLines(kLines);
    Radio* radio = MakeRadio();
    EXPECT_FALSE(radio->RadioObject->Object().ActiveSelf()) << "hidden at start";
    // Takes the cooldown past its 2 s, so the first line can show in the next frame.
    packs.Seconds(2.1);

    // All three are accepted although they are the same kind, because no voice is playing yet.
    for (int i = 0; i < 3; ++i)
        Radio::SendEvent(E::ENEMY_DOWN, nullptr);
    ASSERT_EQ(radio->QueuedKinds(), (std::vector<E>{E::ENEMY_DOWN, E::ENEMY_DOWN, E::ENEMY_DOWN}));
    EXPECT_GT(radio->queue.front().timestamp, 2.0f);

    packs.Frames(1);
    EXPECT_TRUE(radio->RadioObject->Object().ActiveSelf());
    EXPECT_EQ(radio->NameLabel->Text(), "Ops");
    EXPECT_EQ(radio->MsgLabel->Text().substr(0, 5), "down ");
    EXPECT_EQ(Played("cv_long"), 1);
    // Either crackle may be drawn at random, so the sum of the two is checked.
    EXPECT_EQ(Played("radio_1") + Played("radio_2"), 1);
    EXPECT_EQ(radio->queue.size(), 2u);

    // While its voice plays the same kind is dropped; another kind is queued.
    Radio::SendEvent(E::ENEMY_DOWN, nullptr);
    // This also makes ENEMY_STUN the last kind queued.
    Radio::SendEvent(E::ENEMY_STUN, nullptr);
    EXPECT_EQ(radio->QueuedKinds(), (std::vector<E>{E::ENEMY_DOWN, E::ENEMY_DOWN, E::ENEMY_STUN}));

    // The 2.5 s voice, not the 2 s cooldown, sets the pace.
    packs.Seconds(2.3);
    EXPECT_EQ(radio->queue.size(), 3u);
    packs.Seconds(0.3);
    EXPECT_EQ(radio->queue.size(), 2u);
    EXPECT_EQ(Played("cv_long"), 2);

    packs.Seconds(2.6);
    EXPECT_EQ(radio->QueuedKinds(), (std::vector<E>{E::ENEMY_STUN}));
    packs.Seconds(2.6);
    ASSERT_TRUE(radio->queue.empty());
    EXPECT_EQ(radio->MsgLabel->Text(), "stunned");

    // The stun line's voice is not found: the box goes 3 s after it appeared.
    packs.Seconds(2.4);
    EXPECT_TRUE(radio->RadioObject->Object().ActiveSelf());
    packs.Seconds(0.6);
    EXPECT_FALSE(radio->RadioObject->Object().ActiveSelf());
}

TEST_F(Announcer, LowHealthIsSpacedAndPlayerVersusPlayerIsSilent) {
    ServeLines(kLines);
    Radio* radio = MakeRadio();
    int accepted = 0;
    // Sends low health in every frame for 25 s. The mark starts at 0, so one gets through just
    // after 10 s and one just after 20 s; the next would need 30 s.
    for (double until = packs.run->GetTime().GameTime() + 25; packs.run->GetTime().GameTime() < until;) {
        size_t before = radio->queue.size();
        Radio::SendEvent(E::LOW_HP, nullptr);
        // Compared before the frame runs, as Update may take the line out of the queue again.
        accepted += radio->queue.size() > before;
        packs.Frames(1);
    }
    EXPECT_EQ(accepted, 2) << "one line per 10 s of engine time";
    EXPECT_EQ(Radio::Shared().lastEvent, E::LOW_HP) << "kept in the engine";

    // A kind without a line is ignored.
    Radio::SendEvent(E::MISSION_FAILED, nullptr);
    EXPECT_TRUE(radio->queue.empty() || radio->queue.back().Event == static_cast<int>(E::LOW_HP));

    auto* battle = platform::CreateObject("Arena");
    battle->AddComponent<ArenaMain>();
    battle->AddComponent<ArenaReferee>()->isPVP = true;
    // Lets the arena and the referee start, as SendEvent looks both up before it goes silent.
    packs.Frames(1);
    // Removes any low-health line left over, so that an empty queue proves both events were
    // dropped.
    radio->queue.clear();
    Radio::SendEvent(E::ENEMY_DOWN, nullptr);
    Radio::SendEvent(E::ENEMY_STUN, nullptr);
    EXPECT_TRUE(radio->queue.empty());
}

TEST_F(Announcer, AMissingOrMalformedTableLeavesItSilentWithOneError) {
    // An empty text, an object where a list belongs, and a list whose Event is not a number: the
    // first counts as missing, the others fail to parse.
    for (const char* text : {"", R"({"Event": 9, "Msg": "not a list"})", R"([{"Event": "nine"}])"}) {
        // Cleared for each table, so that the single error expected is its own.
        packs.run.Log().Clear();
        ServeLines(text);
        Radio* radio = MakeRadio();
        int errors = 0;
        for (const auto& line : packs.run.Log().Lines())
            errors += line.level == platform::LogLevel::Error;
        EXPECT_EQ(errors, 1) << text << packs.run.Log().Dump();
        EXPECT_TRUE(packs.run.Log().AnyContains("Radio.json")) << text;
        EXPECT_TRUE(radio->events.empty()) << text;
        // Past the cooldown, so a line would show here if one had been queued.
        packs.Seconds(2.1);
        Radio::SendEvent(E::ENEMY_DOWN, nullptr);
        packs.Frames(1);
        EXPECT_TRUE(radio->queue.empty()) << text;
        EXPECT_FALSE(radio->RadioObject->Object().ActiveSelf()) << text;
        // Removes this round's announcer before the next table gets its own.
        packs.run->Scenes().Destroy(&radio->Object());
        packs.Frames(1);
    }
}

}  // namespace
