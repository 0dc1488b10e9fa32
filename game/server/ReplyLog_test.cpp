/*
 * Checks the masking and cutting of reply text by the strings they return, and the written warning
 * by a test engine's log. Masked is tried alone on small records, then ForLog on generated records
 * around the limit and on a secret that straddles it. Only the last test makes an engine; the
 * others need nothing but their input text.
 */
#include "game/server/ReplyLog.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Text.h"
#include "platform/testing/TestEngine.h"

namespace {

TEST(ReplyLogTest, MasksTheValuesOfAccountSecretsOnly) {
    struct Case {
        const char* name;
        std::string reply;
        std::string logged;
    };
    // Stars replace the raw text of a value and leave its punctuation alone: the bare number 12345
    // becomes five stars without quotes, and a\"b becomes four, the backslash counted.
    const Case cases[] = {
        {"every secret key",
         R"({"seqID":"acct1001","transferID":"K3Y","sessionID":"s1","sessionKey":"Zm9v",)"
         R"("PushID":"p","pushID":"q","deviceID":"dev-9"})",
         R"({"seqID":"********","transferID":"***","sessionID":"**","sessionKey":"****",)"
         R"("PushID":"*","pushID":"*","deviceID":"*****"})"},
        {"nested, with spaces", R"({"userDataCache": {"seqID" : "ab", "publicID": "8000"}, "UID": "ab"})",
         R"({"userDataCache": {"seqID" : "**", "publicID": "8000"}, "UID": "ab"})"},
        {"escaped quotes stay inside the value", R"({"deviceID":"a\"b","name":"x"})",
         R"({"deviceID":"****","name":"x"})"},
        {"a secret's name as a value is no key", R"({"note":"seqID","seqIDs":"kept","x":"seqID"})",
         R"({"note":"seqID","seqIDs":"kept","x":"seqID"})"},
        {"bare values are masked, null is not", R"({"seqID":12345,"pushID":null,"deviceID":true})",
         R"({"seqID":*****,"pushID":null,"deviceID":****})"},
        {"one star per character", R"({"deviceID":"手機1"})", R"({"deviceID":"***"})"},
        {"cut-off text", R"({"name":"n","sessionKey":"abc)", R"({"name":"n","sessionKey":"***)"},
        {"no record at all", "errorConnectFail", "errorConnectFail"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplyLog::Masked(c.reply), c.logged) << c.name;
}

// A record text of exactly `length` characters.
std::string RecordOfLength(size_t length) {
    // The opening is 11 characters and the closing 2, so a length of 999 takes 986 fillers. A
    // length below 13 still gives 13.
    std::string text = R"({"result":")";
    while (platform::Utf16Length(text) + 2 < length)
        text += "x";
    return text + "\"}";
}

TEST(ReplyLogTest, CutsAtAThousandCharacters) {
    const std::string short999 = RecordOfLength(999);
    ASSERT_EQ(short999.size(), 999u);
    EXPECT_EQ(ReplyLog::ForLog(short999), short999);

    // The limit itself counts as too long: all 1000 characters are kept, yet the dots follow.
    const std::string exact1000 = RecordOfLength(1000);
    EXPECT_EQ(ReplyLog::ForLog(exact1000), exact1000 + "...");

    const std::string long1500 = RecordOfLength(1500);
    EXPECT_EQ(ReplyLog::ForLog(long1500), long1500.substr(0, 1000) + "...");

    // Characters, not bytes: a name of three-byte characters is cut after its thousandth character.
    std::string wide = R"({"name":")";
    while (platform::Utf16Length(wide) < 1200)
        wide += "名";
    // The 9 opening characters and 991 wide ones make 1000 units, and the dots make 1003. Valid
    // UTF-8 shows that no character was split.
    const std::string logged = ReplyLog::ForLog(wide);
    EXPECT_EQ(platform::Utf16Length(logged), 1003u);
    EXPECT_TRUE(platform::IsValidUtf8(logged));
}

TEST(ReplyLogTest, ASecretAcrossTheCutStaysMasked) {
    std::string text = R"({"result":")";
    while (text.size() < 980)
        text += "x";
    // The value starts nine characters before the cut.
    text += R"(","seqID":"secret-account-id-0123456789"})";
    // Filler ends at index 979 and the key with its punctuation takes 980 to 990, so nine stars
    // fit in 991 to 999.
    const std::string logged = ReplyLog::ForLog(text);
    EXPECT_EQ(logged.substr(980), R"(","seqID":"*********...)");
}

TEST(ReplyLogTest, WritesOneWarning) {
    platform::testing::TestEngine engine;
    ReplyLog::Warning(R"({"errorCode":0,"deviceID":"dev"})");
    EXPECT_TRUE(engine.Log().Contains(platform::LogLevel::Warning, R"({"errorCode":0,"deviceID":"***"})"));
}

}  // namespace
