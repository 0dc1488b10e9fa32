/*
 * Checks the script reader, the link pass and the mark-up with short scripts and hand-made nodes.
 * Link tests pass the gender in directly and compare the tag or address each link leads to, so
 * they need no player data. Expected errors are looked up in the log of the fixture's TestEngine.
 * The mark-up test instead fills the ClientData singleton step by step.
 */
#include "game/lobby/story/EventNode.h"

#include <gtest/gtest.h>

#include "game/data/player/ClientData.h"
#include "game/services/Caption.h"
#include "platform/testing/TestEngine.h"

using Gender = ClientDataRecords::AvatarGender;
using platform::LogLevel;

namespace {

class StoryScriptTest : public ::testing::Test {
protected:
    // A failed read marks the test as failed but still returns an empty list, so callers that
    // index into the list rely on the script being valid.
    EventNodeList Script(std::string_view json) {
        auto read = EventScript::Read(json);
        EXPECT_TRUE(read.ok()) << read.error();
        return read.ok() ? std::move(read).value() : EventNodeList{};
    }
    // The tag of the node a link leads to, "-" for none.
    static std::string TagOf(const EventNode* node) { return node ? node->tag : "-"; }

    platform::testing::TestEngine engine;
};

TEST_F(StoryScriptTest, KeysAndDefaults) {
    // The last key, "Name", differs from "name" only in case and must be ignored: the name stays
    // "A". The empty object shows the defaults.
    EventNodeList list = Script(R"([{}, {"name":"A","message":"m","faceID":0,"command":"cutscene","param":"p",
        "uncontrollableTime":2,"music":"mu","sound":"so","background":"black","preloadCG":"pc","cg":"c",
        "tag":"t","option":[{"message":"o","to":"t"}],"to":"x","femaleTo":"f","maleTo":"m","Name":"ignored"}])");
    ASSERT_EQ(list.size(), 2u);
    const EventNode& plain = *list[0];
    EXPECT_EQ(plain.faceID, -1);
    EXPECT_EQ(plain.uncontrollableTime, -1);
    EXPECT_EQ(plain.param, "");
    EXPECT_TRUE(plain.command.empty() && plain.message.empty() && plain.option.empty());
    const EventNode& full = *list[1];
    EXPECT_EQ(full.name, "A");
    EXPECT_EQ(full.faceID, 0);
    EXPECT_EQ(full.uncontrollableTime, 2.0f);
    EXPECT_EQ(full.background, "black");
    ASSERT_EQ(full.option.size(), 1u);
    EXPECT_EQ(full.option[0].to, "t");
    EXPECT_EQ(full.maleTo, "m");

    // The constructor sets three fields and leaves the rest at their defaults. With no link and no
    // choices, the node counts as an end.
    EventNode made("Guide", "Hello", 4);
    EXPECT_EQ(made.param, "");
    EXPECT_EQ(made.uncontrollableTime, -1);
    EXPECT_TRUE(made.IsEnd());
}

TEST_F(StoryScriptTest, TextThatIsNoScriptFailsWhole) {
    // Each text breaks one rule, such as a fraction for the whole number faceID, an object where
    // the option array belongs, or a number written as a string. One bad value fails the whole
    // read.
    for (const char* text : {"", "{}", "[1]", R"([{"faceID":1.5}])", R"([{"message":3}])",
                             R"([{"option":{"to":"a"}}])", R"([{"uncontrollableTime":"2"}])", "[{"})
        EXPECT_FALSE(EventScript::Read(text).ok()) << text;
    // An empty array is a valid script without nodes.
    EXPECT_TRUE(EventScript::Read("[]").ok());
}

TEST_F(StoryScriptTest, LinksFollowTheAvatarsGender) {
    const char* script = R"([
        {"tag":"start","to":"plain","femaleTo":"girl","maleTo":"boy",
         "option":[{"to":"plain","femaleTo":"girl","maleTo":"boy"},{"femaleTo":"nowhere","to":"plain"},{}]},
        {"tag":"plain"}, {"tag":"girl"}, {"tag":"boy"}])";
    struct Case {
        std::optional<Gender> gender;
        const char* node;
        const char* choice0;
    };
    // BOTH and a missing gender pick neither gender target, so the node and its first choice use
    // `to`.
    const Case cases[] = {{Gender::GIRL, "girl", "girl"},
                          {Gender::BOY, "boy", "boy"},
                          {Gender::BOTH, "plain", "plain"},
                          {std::nullopt, "plain", "plain"}};
    for (const Case& c : cases) {
        // Read anew for each case, so no links carry over from the gender before.
        EventNodeList list = Script(script);
        EventScript::Link(list, c.gender);
        const EventNode& start = *list[0];
        EXPECT_EQ(TagOf(start.Next(-1)), c.node);
        EXPECT_EQ(TagOf(start.Next(0)), c.choice0);
        // A choice whose gender target is missing falls back to its own `to`; one without any ends.
        EXPECT_EQ(TagOf(start.Next(1)), "plain");
        EXPECT_EQ(TagOf(start.Next(2)), "-");
    }
    // Only the GIRL case looks up "nowhere"; the log is read after the loop and still holds it.
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Error, "Tag:nowhere is not exist."));
    // The choice `{}` has an empty `to`, which is looked up all the same and logged with an empty
    // tag.
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Error, "Tag: is not exist."));
}

TEST_F(StoryScriptTest, NodesFallThroughToTheFollowingNode) {
    EventNodeList list = Script(R"([
        {"tag":"a","femaleTo":"missing","to":"c"}, {"tag":"b","to":"d"}, {"tag":"c"}, {"tag":"d"},
        {"tag":"d"}, {"tag":"last","to":"gone"}])");
    // With GIRL, node 0 looks for "missing" and never tries "c". Node 1 finds "d" at positions 3
    // and 4 and takes 3.
    EventScript::Link(list, Gender::GIRL);
    // A missing gender target goes to the next node in the array, not to `to`.
    EXPECT_EQ(list[0]->next, list[1].get());
    // Two nodes with one tag: the first.
    EXPECT_EQ(list[1]->next, list[3].get());
    EXPECT_EQ(list[2]->next, list[3].get());
    // "gone" matches nothing and no node follows the last one, so the story ends there.
    EXPECT_EQ(list[5]->next, nullptr);
    EXPECT_TRUE(list[5]->IsEnd());
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Error, "Tag:missing is not exist."));
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Error, "Tag:d has 2 or more.(use first)"));
    EXPECT_EQ(EventScript::FindEventNode(list, ""), nullptr);

    // Node 0 has no choices, so even index 0 is out of range.
    EXPECT_EQ(list[0]->Next(0), nullptr);
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Error, "unknown index:0"));
}

TEST_F(StoryScriptTest, CodeMadeLinksStayWhenNoTargetIsNamed) {
    auto first = std::make_shared<EventNode>("A", "one", -1);
    auto second = std::make_shared<EventNode>("B", "two", -1);
    auto third = std::make_shared<EventNode>("C", "three", -1);
    // Array order alone would lead from the first node to the second; the link set here must win,
    // since no target is named.
    first->SetNext(third.get());
    EventNodeList list{first, second, third};
    EventScript::Link(list, std::nullopt);
    EXPECT_EQ(first->next, third.get());
    EXPECT_EQ(second->next, third.get());
    EXPECT_FALSE(first->IsEnd());
}

TEST_F(StoryScriptTest, MarkupNeedsAvatarData) {
    ClientData& data = ClientData::instance();
    // User data comes first and alone, to show that a known name is not enough: without avatar
    // data the line stays as it is.
    data.userdata.emplace();
    data.userdata->name = "Lin";
    const std::string line = "<title> <name>, <name>!";
    EXPECT_EQ(EventScript::ReplaceMarkup(line), line);
    data.avatardata.emplace();
    data.avatardata->gender = Gender::GIRL;
    EXPECT_EQ(EventScript::ReplaceMarkup(line), Caption::Get("TitleFemale") + " Lin, Lin!");
    data.avatardata->gender = Gender::BOTH;
    EXPECT_EQ(EventScript::ReplaceMarkup(line), Caption::Get("TitleMale") + " Lin, Lin!");
    // A name that holds the mark-up itself is not replaced again.
    data.userdata->name = "<name>";
    // The search goes on behind the inserted name, so the result is one "<name>" and the call
    // returns.
    EXPECT_EQ(EventScript::ReplaceMarkup("<name>"), "<name>");
}

}  // namespace
