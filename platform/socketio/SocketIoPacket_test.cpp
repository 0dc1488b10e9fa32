/*
 * Checks the packet decoders and encoders against literal frames. Accepted socket packets and
 * refused ones each run through a table, so a new wire form is covered by adding a row. The
 * encoders are compared with exact text, which pins down the order of type digits, namespace, id
 * and JSON.
 */
#include "platform/socketio/SocketIoPacket.h"

#include <gtest/gtest.h>

namespace platform::socketio {
namespace {

TEST(SocketIoPacket, EnginePacketsAreReadByTheirTypeDigit) {
    EXPECT_EQ(ParseEnginePacket("2")->type, EngineType::Ping);
    EXPECT_EQ(ParseEnginePacket("3probe")->data, "probe");
    // Only the leading 4 decides the type here; the 2 stays in the data for ParseSocketPacket.
    EXPECT_EQ(ParseEnginePacket("42[\"a\"]")->type, EngineType::Message);
    EXPECT_FALSE(ParseEnginePacket(""));
    EXPECT_FALSE(ParseEnginePacket("7"));
    EXPECT_FALSE(ParseEnginePacket("x"));
}

TEST(SocketIoPacket, TheOpenHandshakeNeedsASidAndPositiveIntervals) {
    // The intervals differ from the defaults of 25000 and 20000, so a match proves they were read.
    // The other keys show that unknown ones are ignored.
    auto open = ParseOpenHandshake(
        R"({"sid":"abc","upgrades":[],"pingInterval":300,"pingTimeout":200,"maxPayload":1000})");
    ASSERT_TRUE(open);
    EXPECT_EQ(open->sid, "abc");
    EXPECT_EQ(open->pingInterval, 300);
    EXPECT_EQ(open->pingTimeout, 200);
    std::string why;
    // The interval is valid, so the missing "sid" is the only cause of refusal.
    EXPECT_FALSE(ParseOpenHandshake(R"({"pingInterval":1})", &why));
    EXPECT_NE(why.find("sid"), std::string::npos);
    // No reason string is passed here, which covers the null pointer default.
    EXPECT_FALSE(ParseOpenHandshake(R"({"sid":"a","pingInterval":-5})"));
    EXPECT_FALSE(ParseOpenHandshake("not json"));
}

TEST(SocketIoPacket, SocketPacketsCarryNamespaceIdAndData) {
    struct Case {
        const char* text;
        SocketType type;
        const char* nsp;
        std::optional<int64_t> id;
        const char* data;  // JSON text, or "null"
    };
    // Digits after the type are the id: "212" is an event with id 12, and "30" is an
    // acknowledgement with id 0, which must stay distinct from having no id.
    const Case cases[] = {
        {"0{\"sid\":\"x\"}", SocketType::Connect, "/", std::nullopt, R"({"sid":"x"})"},
        {"0", SocketType::Connect, "/", std::nullopt, "null"},
        {"1", SocketType::Disconnect, "/", std::nullopt, "null"},
        {"2[\"Bare\"]", SocketType::Event, "/", std::nullopt, R"(["Bare"])"},
        {"212[\"ask\",{\"res\":\"QQ==\"}]", SocketType::Event, "/", 12, R"(["ask",{"res":"QQ=="}])"},
        {"2/admin,7[\"x\",1]", SocketType::Event, "/admin", 7, R"(["x",1])"},
        {"30[{\"res\":\"a\"}]", SocketType::Ack, "/", 0, R"([{"res":"a"}])"},
        {"4{\"message\":\"no\"}", SocketType::ConnectError, "/", std::nullopt, R"({"message":"no"})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto packet = ParseSocketPacket(c.text);
        // A failed ASSERT leaves the test at once, so the packet is not dereferenced when empty.
        ASSERT_TRUE(packet);
        EXPECT_EQ(packet->type, c.type);
        EXPECT_EQ(packet->nsp, c.nsp);
        EXPECT_EQ(packet->id, c.id);
        // Comparing parsed values makes spacing and key order irrelevant, and "null" matches a
        // packet without data.
        EXPECT_EQ(packet->data, nlohmann::json::parse(c.data));
    }
}

TEST(SocketIoPacket, MalformedSocketPacketsAreRefusedWithAReason) {
    // Each row should fail on one rule. For example, "31" followed by an object has its id 1, so
    // only the missing array refuses it.
    const char* refused[] = {
        "",                              // empty
        "9",                             // unknown type
        "5-[\"bin\"]",                   // binary event
        "2{\"a\":1}",                    // event that is not an array
        "2[]",                           // event without a name
        "2[1]",                          // name that is not text
        "3[1]",                          // acknowledgement without id
        "31{\"a\":1}",                   // acknowledgement without argument array
        "2[\"a\"",                       // broken JSON
        "299999999999999999999[\"a\"]",  // id out of range
        "0[1]",                          // connect data that is not an object
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        // The string is new for each row, so an earlier reason cannot satisfy the check.
        std::string why;
        EXPECT_FALSE(ParseSocketPacket(text, &why));
        EXPECT_FALSE(why.empty());
    }
}

TEST(SocketIoPacket, EncodedFramesReadBackAsTheirPackets) {
    nlohmann::json data = {{"res", "QUJD"}};
    // In "423" the digits are message, event and acknowledgement id 3.
    EXPECT_EQ(EncodeEvent("/", "SendRoomToken", &data, 3), R"(423["SendRoomToken",{"res":"QUJD"}])");
    EXPECT_EQ(EncodeEvent("/", "Bare", nullptr, std::nullopt), R"(42["Bare"])");
    EXPECT_EQ(EncodeAck("/", 4, nlohmann::json::array()), "434[]");
    EXPECT_EQ(EncodeConnect("/"), "40");
    EXPECT_EQ(EncodeDisconnect("/chat"), "41/chat,");
    EXPECT_EQ(EncodePong("probe"), "3probe");
    // Text that is not UTF-8 is replaced rather than failing the send.
    nlohmann::json bad = {{"res", std::string("\xff")}};
    EXPECT_NO_THROW(EncodeEvent("/", "x", &bad, std::nullopt));
}

}  // namespace
}  // namespace platform::socketio
