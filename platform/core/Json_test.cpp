/*
 * Exercises the reading and writing of JSON through records that list their own members in
 * JsonMembers. Tables of input texts run through FromJsonText or FromJsonTextOrNull, and the
 * results are compared with expected values or with exact error texts that carry the path to the
 * bad member. Other tests write records with ToJsonText and read the text back, and cover the
 * hooks and codecs that extend a plain member list. The last ones work on Json values directly:
 * order, lookup in wide objects and very deep nesting.
 */
#include "platform/core/Json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <limits>
#include <map>

#include "platform/core/JsonRecord.h"

using platform::FromJson;
using platform::FromJsonText;
using platform::FromJsonTextOrNull;
using platform::Json;
using platform::JsonField;
using platform::ToJsonText;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// The defaults are non-zero so that a member left alone can be told from one that was overwritten
// with zero.
struct Stats {
    int hp = 10;
    float speed = 1.5f;
    double ratio = 0.25;
    bool operator==(const Stats&) const = default;
    // Each entry pairs the JSON key with a pointer to the member. The tuple's order is the order
    // of the keys in written text.
    static constexpr auto JsonMembers() {
        return std::make_tuple(JsonField("hp", &Stats::hp), JsonField("speed", &Stats::speed),
                               JsonField("ratio", &Stats::ratio));
    }
};

// Holds one member of each kind whose null and absent handling differs: number, boolean, optional,
// list, text, nested record and text map.
struct SystemSetting {
    int Volumn_Background = 100;
    bool vibrate = true;
    // An unset optional is left out of written text, while an empty string in it is written as "",
    // so the two states survive a round trip.
    std::optional<std::string> PushID;
    std::vector<std::string> channels;
    std::string nickname = "guest";
    Stats stats;
    platform::OrderedTextMap extra;
    static constexpr auto JsonMembers() {
        return std::make_tuple(
            JsonField("Volumn_Background", &SystemSetting::Volumn_Background),
            JsonField("vibrate", &SystemSetting::vibrate), JsonField("PushID", &SystemSetting::PushID),
            JsonField("channels", &SystemSetting::channels), JsonField("nickname", &SystemSetting::nickname),
            JsonField("stats", &SystemSetting::stats), JsonField("extra", &SystemSetting::extra));
    }
};

// One accepted text, with the checks to run on the record read from it.
struct ReadCase {
    const char* name;
    std::string text;
    std::function<void(const SystemSetting&)> check;
};

TEST(JsonRecordRead, AcceptedTexts) {
    const ReadCase cases[] = {
        {"empty object keeps every default", "{}",
         [](const SystemSetting& s) {
             // The number and boolean keep the initializers of the struct, so a missing key is
             // never an error here.
             EXPECT_EQ(s.Volumn_Background, 100);
             EXPECT_TRUE(s.vibrate);
             EXPECT_FALSE(s.PushID.has_value());
             EXPECT_TRUE(s.channels.empty());
             EXPECT_EQ(s.nickname, "guest");
             EXPECT_EQ(s.stats, Stats{});
         }},
        {"empty text is present, not absent", R"({"PushID":""})",
         [](const SystemSetting& s) { EXPECT_EQ(s.PushID, std::optional<std::string>("")); }},
        {"optional given null is absent", R"({"PushID":null})",
         [](const SystemSetting& s) { EXPECT_FALSE(s.PushID.has_value()); }},
        {"null text, list, map and record members are absent",
         R"({"nickname":null,"channels":null,"extra":null,"stats":null,"Volumn_Background":5})",
         [](const SystemSetting& s) {
             // The default text stays "guest" rather than turning empty: null counts as if the key
             // were missing. Numbers and booleans are stricter, and a null for them is an error.
             EXPECT_EQ(s.nickname, "guest");
             EXPECT_TRUE(s.channels.empty());
             EXPECT_TRUE(s.extra.Keys().empty());
             EXPECT_EQ(s.stats, Stats{});
             EXPECT_EQ(s.Volumn_Background, 5);
         }},
        {"keys are case-sensitive", R"({"volumn_background":5,"Nickname":"x"})",
         [](const SystemSetting& s) {
             EXPECT_EQ(s.Volumn_Background, 100);
             EXPECT_EQ(s.nickname, "guest");
         }},
        {"unknown keys are ignored", R"({"zzz":[1,{"a":2}],"Volumn_Background":7})",
         [](const SystemSetting& s) { EXPECT_EQ(s.Volumn_Background, 7); }},
        {"byte-order mark and white space", "\xEF\xBB\xBF \n{ \"Volumn_Background\" : -3 }\n",
         [](const SystemSetting& s) { EXPECT_EQ(s.Volumn_Background, -3); }},
        {"int32 limits", R"({"Volumn_Background":-2147483648})",
         [](const SystemSetting& s) { EXPECT_EQ(s.Volumn_Background, std::numeric_limits<int>::min()); }},
        {"nested record keeps its own defaults; a whole number fills a float",
         R"({"stats":{"speed":2,"ratio":1e-3}})",
         [](const SystemSetting& s) {
             EXPECT_EQ(s.stats.hp, 10);
             // The text holds the integer 2, which a float member accepts. The reverse fails: an
             // int member rejects even 100.0.
             EXPECT_EQ(s.stats.speed, 2.0f);
             EXPECT_EQ(s.stats.ratio, 0.001);
         }},
        {"list and text map", R"({"channels":["a","","c"],"extra":{"z":"1","a":"2"}})",
         [](const SystemSetting& s) {
             EXPECT_EQ(s.channels, (std::vector<std::string>{"a", "", "c"}));
             // The keys come back in the order of the text, z before a, and not sorted.
             EXPECT_EQ(s.extra.Keys(), (std::vector<std::string>{"z", "a"}));
             EXPECT_EQ(s.extra.Get("a"), "2");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = FromJsonText<SystemSetting>(c.text);
        // Stops here on failure, because the check below dereferences the result.
        ASSERT_TRUE(r.ok()) << r.error();
        c.check(*r);
    }
}

// An error starts with the record's type name, then adds .member for each step into a record or
// map and [index] for each step into a list, counted from zero. The third element of channels is
// thus SystemSetting.channels[2]. The table also fixes which kinds of value are refused: a float
// for an integer even when it is whole, a number for a boolean, and integers just past either end
// of int32.
TEST(JsonRecordRead, RejectedTextsNameTheMember) {
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {R"({"Volumn_Background":null})", "SystemSetting.Volumn_Background: expected integer, got null"},
        {R"({"Volumn_Background":"100"})", "SystemSetting.Volumn_Background: expected integer, got string"},
        {R"({"Volumn_Background":2.5})", "SystemSetting.Volumn_Background: expected integer, got float"},
        {R"({"Volumn_Background":100.0})", "SystemSetting.Volumn_Background: expected integer, got float"},
        {R"({"Volumn_Background":3000000000})",
         "SystemSetting.Volumn_Background: integer 3000000000 out of range for int32"},
        {R"({"Volumn_Background":-2147483649})",
         "SystemSetting.Volumn_Background: integer -2147483649 out of range for int32"},
        {R"({"vibrate":1})", "SystemSetting.vibrate: expected boolean, got number"},
        {R"({"vibrate":null})", "SystemSetting.vibrate: expected boolean, got null"},
        {R"({"stats":{"speed":null}})", "SystemSetting.stats.speed: expected number, got null"},
        {R"({"channels":["a",null]})", "SystemSetting.channels[1]: expected string, got null"},
        {R"({"PushID":5})", "SystemSetting.PushID: expected string, got number"},
        {R"({"channels":["a","b",3]})", "SystemSetting.channels[2]: expected string, got number"},
        {R"({"channels":"a"})", "SystemSetting.channels: expected array, got string"},
        {R"({"stats":{"hp":"x"}})", "SystemSetting.stats.hp: expected integer, got string"},
        {R"({"stats":{"speed":"fast"}})", "SystemSetting.stats.speed: expected number, got string"},
        {R"({"stats":{"speed":1e300}})", "SystemSetting.stats.speed: number out of range for float"},
        {R"({"stats":[]})", "SystemSetting.stats: expected object, got array"},
        {R"({"extra":{"a":"1","b":2}})", "SystemSetting.extra.b: expected string, got number"},
        {R"([])", "SystemSetting: expected object, got array"},
        {R"(null)", "SystemSetting: null, no record"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = FromJsonText<SystemSetting>(c.text);
        ASSERT_FALSE(r.ok());
        // Compares the whole message, so a change to the wording or to the path format fails here.
        EXPECT_EQ(r.error(), c.error);
    }
}

// Covers empty and blank text, a lone byte-order mark, cut-off documents, trailing characters,
// single quotes, a trailing comma and a comment. Each has to fail as a syntax error, before any
// member is looked at.
TEST(JsonRecordRead, TextThatIsNotJsonFails) {
    for (const char* text : {"", "   ", "nul", R"({"a":1)", R"({} x)", R"({"a":1}})", "{'a':1}",
                             "\xEF\xBB\xBF", R"({"a":1,})", "// c\n{}"}) {
        SCOPED_TRACE(text);
        auto r = FromJsonText<SystemSetting>(text);
        ASSERT_FALSE(r.ok());
        // Only the prefix is fixed, since the rest of the message depends on where the parser
        // stopped.
        EXPECT_THAT(r.error(), StartsWith("SystemSetting: not JSON: "));
        // Blank text is a failure for this variant too. Only the literal null means that there is
        // no record.
        EXPECT_FALSE(FromJsonTextOrNull<SystemSetting>(text).ok());
    }
}

// Texts can hold private values, and errors end up in logs, so the message may say that parsing
// failed but may not repeat the input. The inputs stop the parser after a finished string, inside
// an unclosed string and at a bare word.
TEST(JsonRecordRead, AParseFailureNeverQuotesTheTextItStoppedAt) {
    for (const char* text : {R"({"seqID":"acct-secret"x})", R"({"key":"hunter2)", "secret-token"}) {
        SCOPED_TRACE(text);
        auto parsed = platform::ParseJson(text);
        ASSERT_FALSE(parsed.ok());
        EXPECT_THAT(parsed.error(), HasSubstr("parse error"));
        EXPECT_EQ(parsed.error().find("last read"), std::string::npos) << parsed.error();
        EXPECT_EQ(parsed.error().find("secret"), std::string::npos) << parsed.error();
        EXPECT_EQ(parsed.error().find("hunter2"), std::string::npos) << parsed.error();
    }
}

// The result has three states: failed, read but empty, and read with a record. FromJsonText has no
// middle state and reports the same null as an error.
TEST(JsonRecordRead, NullTextIsNoRecordAndDistinctFromFailure) {
    auto none = FromJsonTextOrNull<SystemSetting>(" null ");
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none->has_value());

    auto some = FromJsonTextOrNull<SystemSetting>(R"({"Volumn_Background":1})");
    ASSERT_TRUE(some.ok());
    ASSERT_TRUE(some->has_value());
    // The first star opens the result and the arrow opens the optional inside it, which is why
    // both were asserted first.
    EXPECT_EQ((*some)->Volumn_Background, 1);

    auto bad = FromJsonTextOrNull<SystemSetting>(R"({"Volumn_Background":true})");
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "SystemSetting.Volumn_Background: expected integer, got boolean");
}

// Text is written without white space, with members in the order of JsonMembers. PushID is missing
// from the first text because it is unset, while the empty list and map still appear as [] and {}.
TEST(JsonRecordWrite, CompactInDeclarationOrder) {
    SystemSetting s;
    EXPECT_EQ(ToJsonText(s), R"({"Volumn_Background":100,"vibrate":true,"channels":[],"nickname":"guest",)"
                             R"("stats":{"hp":10,"speed":1.5,"ratio":0.25},"extra":{}})");
    s.PushID = "";
    s.channels = {"x", "y"};
    s.extra.Set("b", "2");
    s.extra.Set("a", "1");
    // 0.1f is slightly more than 0.1 when widened to double, yet the expected text is 0.1: a float
    // is written with the digits a float needs, not with those of its double value.
    s.stats.speed = 0.1f;
    EXPECT_EQ(
        ToJsonText(s),
        R"({"Volumn_Background":100,"vibrate":true,"PushID":"","channels":["x","y"],"nickname":"guest",)"
        R"("stats":{"hp":10,"speed":0.1,"ratio":0.25},"extra":{"b":"2","a":"1"}})");
}

// Replacing a value keeps the key's place, but removing the key and setting it again puts it last.
// That is why z moves from the front to the back in the second text.
TEST(JsonRecordWrite, OrderedTextMapKeepsInsertionOrder) {
    platform::OrderedTextMap map;
    map.Set("z", "1");
    map.Set("a", "2");
    map.Set("m", "3");
    map.Set("z", "4");  // replacing keeps the place
    EXPECT_EQ(ToJsonText(map), R"({"z":"4","a":"2","m":"3"})");
    map.Remove("z");
    map.Set("z", "5");
    EXPECT_EQ(ToJsonText(map), R"({"a":"2","m":"3","z":"5"})");
    auto back = FromJsonText<platform::OrderedTextMap>(ToJsonText(map));
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, map);
}

// Enums travel as their integer value, so Water is written as -2. The int8_t base also sets the
// range that reading accepts: 200 is refused, because int8 ends at 127.
enum class Element : int8_t { None = 0, Fire = 3, Water = -2 };
enum Rank { RankLow = 1, RankHigh = 9 };

// Serves as a record inside a list and inside an optional, and has a list of its own, so that
// error paths can cross several levels.
struct Skill {
    std::string id;
    Element element = Element::Fire;
    std::vector<int> levels;
    bool operator==(const Skill&) const = default;
    static constexpr auto JsonMembers() {
        return std::make_tuple(JsonField("id", &Skill::id), JsonField("element", &Skill::element),
                               JsonField("levels", &Skill::levels));
    }
};

// Gathers the harder member types in one record: 64-bit integers, both kinds of enum, nested
// lists, maps with text and integer keys, and a raw Json value.
struct Character {
    int64_t serial = 0;
    uint64_t mask = 0;
    Rank rank = RankLow;
    float power = 0;
    double precise = 0;
    std::vector<Skill> skills;
    std::vector<std::vector<float>> grid;
    std::optional<Skill> special;
    // std::vector<bool> hands out proxies instead of bool references, so its elements can't be
    // filled in place the way those of other vectors can.
    std::vector<bool> flags;
    std::map<std::string, int> counts;
    // JSON keys are always strings, so the int key is written as decimal text, such as "-5", and
    // has to be parsed back when read.
    std::map<int, std::string> names;
    platform::OrderedMap<Stats> byMode;
    Json raw;
    bool operator==(const Character&) const = default;
    static constexpr auto JsonMembers() {
        return std::make_tuple(JsonField("serial", &Character::serial), JsonField("mask", &Character::mask),
                               JsonField("rank", &Character::rank), JsonField("power", &Character::power),
                               JsonField("precise", &Character::precise),
                               JsonField("skills", &Character::skills), JsonField("grid", &Character::grid),
                               JsonField("special", &Character::special),
                               JsonField("flags", &Character::flags), JsonField("counts", &Character::counts),
                               JsonField("names", &Character::names), JsonField("byMode", &Character::byMode),
                               JsonField("raw", &Character::raw));
    }
};

// Writes a record full of edge values, reads it back, and expects both an equal record and the
// same text on a second write.
TEST(JsonRecordRoundTrip, NestedRecordsListsEnumsWideIntegersAndFloats) {
    Character c;
    c.serial = 9007199254740993;  // not representable as a double
    // This value is above the int64 maximum, so it has to stay unsigned all the way through.
    c.mask = std::numeric_limits<uint64_t>::max();
    c.rank = RankHigh;
    c.power = 0.1f;
    c.precise = 1.0 / 3.0;
    c.skills = {{"s1", Element::Water, {1, 2, 3}}, {"s2", Element::None, {}}};
    // The floats are chosen for their edges: negative zero, the largest finite float, the smallest
    // subnormal, and 16777217, which is 2^24 + 1 and already rounds to 16777216 as a float
    // literal.
    c.grid = {{1.25f, -0.0f, 3.4028235e38f}, {}, {1e-45f, 16777217.0f}};
    c.special = Skill{"ult", Element::Fire, {7}};
    c.flags = {true, false, true};
    // std::map sorts its keys, so a is written before b whatever the order here. The ordered map
    // in byMode keeps pvp before pve instead.
    c.counts = {{"b", 2}, {"a", -1}};
    c.names = {{-5, "minus"}, {12, "twelve"}};
    c.byMode.Set("pvp", Stats{1, 2.5f, 0.5});
    c.byMode.Set("pve", Stats{});
    c.raw = Json::parse(R"({"z":[1,"two",null],"a":{"nested":true}})");

    std::string text = ToJsonText(c);
    EXPECT_THAT(text,
                HasSubstr(R"("serial":9007199254740993,"mask":18446744073709551615,"rank":9,"power":0.1,)"));
    EXPECT_THAT(text, HasSubstr(R"("element":-2)"));
    EXPECT_THAT(text, HasSubstr(R"("names":{"-5":"minus","12":"twelve"})"));
    // The raw value keeps its own key order, z before a, and its null.
    EXPECT_THAT(text, HasSubstr(R"("raw":{"z":[1,"two",null],"a":{"nested":true}})"));

    auto back = FromJsonText<Character>(text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, c);
    // Negative zero compares equal to zero, so the equality check above would miss a lost sign.
    EXPECT_TRUE(std::signbit(back->grid[0][1]));
    EXPECT_EQ(ToJsonText(*back), text);
}

// Limits follow the member's own type: -1 is below uint64, and 9223372036854775808 is 2^63, one
// more than int64 can hold. Paths run through lists of lists, map keys and optionals, and a map
// key that isn't an integer is reported under that key.
TEST(JsonRecordRead, WideAndKeyedValuesAreChecked) {
    const struct {
        std::string text;
        std::string error;
    } cases[] = {
        {R"({"mask":-1})", "Character.mask: integer -1 out of range for uint64"},
        {R"({"serial":9223372036854775808})",
         "Character.serial: integer 9223372036854775808 out of range for int64"},
        {R"({"skills":[{"id":"a"},{"element":200}]})",
         "Character.skills[1].element: integer 200 out of range for int8"},
        {R"({"grid":[[1],[2,"x"]]})", "Character.grid[1][1]: expected number, got string"},
        {R"({"names":{"7":"ok","x":"bad"}})", "Character.names.x: key \"x\" is not an int32"},
        {R"({"byMode":{"pvp":{"hp":1.5}}})", "Character.byMode.pvp.hp: expected integer, got float"},
        {R"({"special":{"levels":[null]}})", "Character.special.levels[0]: expected integer, got null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto r = FromJsonText<Character>(c.text);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), c.error);
    }
    // A raw member takes any JSON value, so null is accepted here although it is an error for a
    // number.
    auto raw = FromJsonText<Character>(R"({"raw":null})");
    ASSERT_TRUE(raw.ok()) << raw.error();
    EXPECT_TRUE(raw->raw.is_null());
}

// The default name shows which rows of a table left the key out.
struct Row {
    int id = 0;
    std::string name = "unnamed";
    static constexpr auto JsonMembers() {
        return std::make_tuple(JsonField("id", &Row::id), JsonField("name", &Row::name));
    }
};

// A list can be the whole document. Its errors start with the element's type name, so the second
// row is Row[1], and the document itself is just Row.
TEST(JsonRecordRead, TableOfRows) {
    auto rows = FromJsonText<std::vector<Row>>(R"([{"id":1,"name":"a"},{"id":2},{}])");
    ASSERT_TRUE(rows.ok()) << rows.error();
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ((*rows)[0].name, "a");
    EXPECT_EQ((*rows)[1].id, 2);
    // Every row starts from fresh defaults, so nothing carries over from the row before it.
    EXPECT_EQ((*rows)[1].name, "unnamed");
    EXPECT_EQ(ToJsonText(*rows),
              R"([{"id":1,"name":"a"},{"id":2,"name":"unnamed"},{"id":0,"name":"unnamed"}])");

    auto bad = FromJsonText<std::vector<Row>>(R"([{"id":1},{"id":"2"}])");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "Row[1].id: expected integer, got string");
    EXPECT_EQ(FromJsonText<std::vector<Row>>(R"({"id":1})").error(), "Row: expected array, got object");
}

// A record with rules of its own: a derived member and a cross-member check after reading, and a member
// that is written only in a derived form.
struct Ticket {
    int price = 0;
    int count = 1;
    int total = 0;  // not in the list: derived
    static constexpr auto JsonMembers() {
        return std::make_tuple(JsonField("price", &Ticket::price), JsonField("count", &Ticket::count));
    }
    // Runs once the listed members are in place, so price and count can be used here. A failure is
    // returned with the plain message, and the reader puts the path in front of it.
    static platform::Status AfterJsonRead(Ticket& t, const Json& j) {
        // A missing count passes, because its default is 1. An explicit 0 fails.
        if (t.count < 1) return platform::Status::Failure("count must be positive");
        t.total = t.price * t.count;
        // Looks at the JSON itself for a key that isn't a listed member. When it holds an integer
        // it replaces the product: price 5 with legacyTotal 4 gives 4, not 5. Other kinds of value
        // are ignored.
        if (auto it = j.find("legacyTotal"); it != j.end() && it->is_number_integer())
            t.total = it->get<int>();
        return platform::Success();
    }
    // Runs after the listed members are written, so total becomes the last key.
    static void AfterJsonWrite(const Ticket& t, Json& j) { j["total"] = t.total; }
};

// Puts the hook's record inside a list, to show that a hook failure gets the path of its element.
struct Basket {
    std::vector<Ticket> tickets;
    static constexpr auto JsonMembers() { return std::make_tuple(JsonField("tickets", &Basket::tickets)); }
};

TEST(JsonRecordHooks, RunAfterReadingAndWriting) {
    auto t = FromJsonText<Ticket>(R"({"price":5,"count":3})");
    ASSERT_TRUE(t.ok()) << t.error();
    EXPECT_EQ(t->total, 15);
    EXPECT_EQ(FromJsonText<Ticket>(R"({"price":5,"legacyTotal":4})")->total, 4);
    EXPECT_EQ(ToJsonText(*t), R"({"price":5,"count":3,"total":15})");

    // The first ticket is valid and the second has count 0, so the error has to name index 1.
    auto bad = FromJsonText<Basket>(R"({"tickets":[{"price":1},{"count":0}]})");
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "Basket.tickets[1]: count must be positive");
}

// Has no JsonMembers. The JsonCodec specialization below turns it into a single text instead of an
// object.
struct Version {
    int major = 0, minor = 0;
    bool operator==(const Version&) const = default;
};

// Uses the codec's type both as a direct member and as a list element.
struct Manifest {
    Version version;
    std::vector<Version> accepted;
    static constexpr auto JsonMembers() {
        return std::make_tuple(JsonField("version", &Manifest::version),
                               JsonField("accepted", &Manifest::accepted));
    }
};

}  // namespace

// The unnamed namespace is closed above because a specialization has to be declared in a namespace
// that encloses the primary template. It also has to come before the first read or write of a
// Manifest, which would otherwise instantiate the general codec.
template <>
struct platform::JsonCodec<Version> {
    static Status Read(const Json& j, Version& out) {
        if (!j.is_string()) return Status::Failure("expected version text");
        // sscanf returns the number of fields it converted. "2.7" gives 2, while "2.x" stops after
        // the first number, gives 1 and is refused.
        if (std::sscanf(j.get_ref<const std::string&>().c_str(), "%d.%d", &out.major, &out.minor) != 2)
            return Status::Failure("bad version \"" + j.get<std::string>() + "\"");
        return Success();
    }
    // Writes the form that Read takes, so {3, 1} becomes "3.1".
    static Json Write(const Version& v) { return std::to_string(v.major) + "." + std::to_string(v.minor); }
};

namespace {

// The codec's failure text gets the same path prefix as built-in errors. The valid version and the
// first list element are passed before the error at index 1.
TEST(JsonRecordHooks, CodecForAValueType) {
    auto m = FromJsonText<Manifest>(R"({"version":"2.7","accepted":["1.0","2.x"]})");
    ASSERT_FALSE(m.ok());
    EXPECT_EQ(m.error(), "Manifest.accepted[1]: bad version \"2.x\"");

    Manifest good;
    good.version = {3, 1};
    good.accepted = {{1, 0}};
    EXPECT_EQ(ToJsonText(good), R"({"version":"3.1","accepted":["1.0"]})");
    auto back = FromJsonText<Manifest>(ToJsonText(good));
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back->version, good.version);
}

// Reading into a live object changes only the members the text names, so nickname stays "kept"
// instead of going back to "guest".
TEST(JsonRecordRead, IntoAnExistingValueLeavesItOnFailure) {
    SystemSetting s;
    s.nickname = "kept";
    ASSERT_TRUE(platform::FromJsonInto(Json::parse(R"({"Volumn_Background":3})"), s).ok());
    EXPECT_EQ(s.Volumn_Background, 3);
    EXPECT_EQ(s.nickname, "kept");

    auto status = platform::FromJsonInto(Json::parse(R"({"Volumn_Background":4,"nickname":1})"), s);
    EXPECT_FALSE(status.ok());
    // The 4 was valid and came before the bad nickname, yet the old 3 is still there: a failed
    // read leaves no partial update.
    EXPECT_EQ(s.Volumn_Background, 3);
}

// ParseJson skips a leading byte-order mark and keeps the key order, and ToCompactText drops the
// white space.
TEST(JsonText, ParseAndCompactText) {
    auto parsed = platform::ParseJson("\xEF\xBB\xBF{ \"b\" : 1, \"a\" : [ 1.5, \"x\", null, true ] }");
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    EXPECT_EQ(platform::ToCompactText(*parsed), R"({"b":1,"a":[1.5,"x",null,true]})");

    auto broken = platform::ParseJson("[1,2");
    ASSERT_FALSE(broken.ok());
    EXPECT_THAT(broken.error(), HasSubstr("parse error"));

    // Bytes that are not UTF-8 are replaced, not thrown on.
    EXPECT_EQ(platform::ToCompactText(Json("a\xFF")), "\"a\xEF\xBF\xBD\"");
}

// Converts values that are already parsed. A list of plain integers has no record name to start
// the path, so the error begins with "value".
TEST(JsonText, FromJsonOnValues) {
    auto ints = FromJson<std::vector<int64_t>>(Json::parse("[1,-2,9007199254740993]"));
    ASSERT_TRUE(ints.ok()) << ints.error();
    EXPECT_EQ(ints->back(), 9007199254740993);
    EXPECT_EQ(FromJson<std::vector<int>>(Json::parse("[1,\"2\"]")).error(),
              "value[1]: expected integer, got string");
    // At the top level, null gives an empty optional and counts as success.
    auto maybe = FromJson<std::optional<int>>(Json(nullptr));
    ASSERT_TRUE(maybe.ok());
    EXPECT_FALSE(maybe->has_value());
}

}  // namespace

// Objects wide enough to be indexed keep their order and find every member through parsing, adding,
// replacing, removing and copying; a repeated key keeps its first place and its last value.
TEST(JsonText, WideObjectsKeepOrderAndFindEveryMember) {
    std::string text = "{";
    // Keys run down from k299 to k0 while the values run up from 0, so key kN holds 299 - N and
    // sits at that same position.
    for (int i = 0; i < 300; ++i)
        text += (i ? ",\"k" : "\"k") + std::to_string(299 - i) + "\":" + std::to_string(i);
    // Repeats k5, whose first value was 294. The value becomes -1, the place stays 294 and the
    // size stays 300.
    text += ",\"k5\":-1}";
    auto parsed = platform::ParseJson(text);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    platform::Json j = *parsed;
    ASSERT_EQ(j.size(), 300u);
    EXPECT_EQ(j.begin().key(), "k299");
    EXPECT_EQ(j["k5"], -1);
    EXPECT_EQ(std::next(j.begin(), 294).key(), "k5");
    // Samples keys across the whole object, from k0 to k296.
    for (int i = 0; i < 300; i += 37)
        EXPECT_EQ(j.find("k" + std::to_string(i)).key(), "k" + std::to_string(i));
    EXPECT_EQ(j.find("k300"), j.end());

    // Removing one member and adding another brings the size back to 300. In this order k151 lies
    // before the gap and k149 after it, so the lookups below cover both sides.
    EXPECT_EQ(j.erase("k150"), 1u);
    j["new"] = true;
    // The checks run on a copy, so lookups there have to work without help from the source object.
    platform::Json copy = j;
    EXPECT_FALSE(copy.contains("k150"));
    EXPECT_EQ(copy["k149"], 150);
    EXPECT_EQ(copy["k151"], 148);
    EXPECT_EQ(std::prev(copy.end()).key(), "new");
    EXPECT_EQ(copy.size(), 300u);
    EXPECT_EQ(platform::ToCompactText(copy).substr(0, 18), "{\"k299\":0,\"k298\":1");
}

// Every level's member list grows after its nested member is in place: the growth moves members, so a
// document tens of thousands of levels deep reads whole, each level keeping its members in order.
TEST(JsonDepth, ADeepDocumentReadsWholeWithItsOrder) {
    constexpr int kLevels = 20000;
    std::string text;
    // Opens every level first and closes them from the inside out, so the innermost object gets n
    // = 0 and the outermost n = 19999.
    for (int i = 0; i < kLevels; ++i)
        text += "{\"k\":";
    text += "\"end\"";
    for (int i = 0; i < kLevels; ++i)
        text += ",\"n\":" + std::to_string(i) + "}";
    auto parsed = platform::ParseJson(text);
    ASSERT_TRUE(parsed) << parsed.error();
    // Walks down by pointer in a loop, so the test neither copies a subtree nor recurses.
    const platform::Json* level = &*parsed;
    for (int i = kLevels - 1; i >= 0; --i) {
        ASSERT_TRUE(level->is_object());
        ASSERT_EQ(level->size(), 2u);
        ASSERT_EQ(level->begin().key(), "k");
        ASSERT_EQ((*level)["n"], i);
        // The last step leaves the objects and lands on the innermost string.
        level = &(*level)["k"];
    }
    EXPECT_EQ(*level, "end");
}
