// Writes the fuzz targets' seed corpora, fuzz/corpus/<target>/, from the project's own builders and the
// stand-in servers: real replies of the game server over loopback, the master-data archive and tables
// built from the fixtures, the fixture asset packs, device files as the client writes them. Run from the
// source folder after a change of format: fuzz_corpus_builder [source folder]
#include <httplib.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fuzz/CorpusReaderSeeds.h"
#include "game/data/player/ClientData.h"
#include "game/data/player/SystemSetting.h"
#include "game/data/storage/LocalDataCacheObject.h"
#include "game/server/BuildSettings.h"
#include "game/server/DeEncode.h"
#include "game/server/ServerResponseObject.h"
#include "game/server/ServerUtil.h"
#include "game/server/SystemConfig.h"
#include "game/server/api/CollectionName.h"
#include "platform/core/Crypto.h"
#include "platform/core/Files.h"
#include "platform/core/Flags.h"
#include "platform/core/Json.h"
#include "platform/core/JsonRecord.h"
#include "platform/core/Zip.h"
#include "platform/engine/Texture.h"
#include "platform/testing/TestEngine.h"
#include "tools/local_stack/LocalStack.h"
#include "tools/masterdata_builder/MasterDataBuilder.h"
#include "tools/pack_builder/PackBuilder.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Every seed goes through one Corpus object, because counts_ does two jobs: it holds the totals
// for Report, and a target missing from it has not yet had its old seeds cleared in this run. A
// target that gets no Add keeps its folder untouched.
class Corpus {
public:
    explicit Corpus(fs::path root) : root_(std::move(root)) {}

    void Add(const std::string& target, std::string_view bytes) {
        fs::create_directories(root_ / target);
        // Clearing happens once per target, before its first write. The count is raised only after
        // a write succeeds, so later Adds find the target in counts_ and leave the seeds just
        // written alone.
        if (counts_.find(target) == counts_.end()) RemoveOwnSeeds(root_ / target);
        // Named by content, so rebuilding gives the same files.
        const std::string name = platform::Md5Hex(bytes).substr(0, 16);
        if (!platform::files::WriteBytes(root_ / target / name, Bytes(bytes.begin(), bytes.end())))
            Fail("cannot write " + (root_ / target / name).string());
        // Counts calls, not files: equal bytes added twice give the same name and overwrite one
        // file, yet count as two.
        ++counts_[target];
    }
    void Add(const std::string& target, const Bytes& bytes) {
        Add(target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    // [length][part] prefixes, as fuzz::Input reads them.
    static std::string Part(std::string_view part) {
        // The length takes one byte, so a part may hold at most 255 bytes. "abc" becomes the byte
        // 3 and then the text; an empty part is a single zero byte.
        return std::string(1, static_cast<char>(part.size())) + std::string(part);
    }
    void Report() const {
        for (const auto& [target, count] : counts_)
            std::printf("%-20s %d seeds\n", target.c_str(), count);
    }
    // Being noreturn lets callers go straight on to use a value after the failing branch.
    // std::exit does not unwind the stack, so destructors of the callers' locals do not run.
    [[noreturn]] static void Fail(const std::string& why) {
        std::fprintf(stderr, "fuzz_corpus_builder: %s\n", why.c_str());
        std::exit(1);
    }

private:
    // The seeds an earlier run wrote (sixteen hex digits, as Add names them) make way for this run's;
    // inputs that fuzzing kept or that were added by hand have other names and stay.
    static void RemoveOwnSeeds(const fs::path& folder) {
        // With an error_code, a folder that cannot be opened gives an empty loop instead of an
        // exception, and a file that cannot be removed is passed over.
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            const std::string name = entry.path().filename().string();
            // Upper-case digits or an extension make a name foreign. libFuzzer names the inputs it
            // keeps by a forty-digit SHA-1, so the length test spares them; a file added by hand
            // must not be named with exactly sixteen lower-case hex digits.
            const bool own = name.size() == 16 && std::all_of(name.begin(), name.end(), [](char c) {
                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
            });
            if (own && entry.is_regular_file()) fs::remove(entry.path(), error);
        }
    }

    fs::path root_;
    std::map<std::string, int> counts_;
};

// Unwraps a result or ends the whole run with "what: error", so a broken fixture stops the build
// instead of leaving a seed out quietly.
template <typename T>
T Must(platform::Result<T> result, const char* what) {
    if (!result) Corpus::Fail(std::string(what) + ": " + result.error());
    return std::move(result).value();
}

// Talks the protocol by hand with the stand-in game server and keeps every reply body.
class ReplyRecorder {
public:
    ReplyRecorder(int port, const BuildSettings& settings)
        : client_("127.0.0.1", port), settings_(settings) {}

    // The body is kept as received, its result still enciphered. withSession records which form
    // the request took, and later decides the seed's flags, its key and how Record reads it.
    struct Reply {
        std::string function;
        std::string body;
        bool withSession;
    };

    // With a session, the parameter is enciphered with the session key and the session ID travels
    // beside it; without one, the fixed key and IV of the settings are used. OpenSession must come
    // before any call with a session, since EncryptFast needs its key and the result is
    // dereferenced at once.
    std::string Call(const std::string& function, const platform::Json& param, bool withSession) {
        const std::string text = platform::ToCompactText(param);
        platform::Json body = platform::Json::object();
        if (withSession) {
            body["sessionID"] = sessionID_;
            body["param"] = *DeEncode::EncryptFast(text, sessionKey_);
        } else {
            body["param"] =
                Must(DeEncode::EncryptString(text, settings_.cryptKey, settings_.cryptIV), "encipher");
        }
        const httplib::Headers headers = {{"X-Parse-Application-Id", settings_.sid},
                                          {"X-Parse-REST-API-Key", settings_.rest_id}};
        auto res = client_.Post("/" + function, headers, platform::ToCompactText(body),
                                "application/json;charset=utf-8");
        // Only a missing reply ends the run. The HTTP status is not looked at, so a refusal by the
        // server is recorded as a seed like any other answer.
        if (!res) Corpus::Fail("no reply to " + function);
        replies_.push_back({function, res->body, withSession});
        return res->body;
    }

    // CreateSession is itself called without a session, so its reply is read with none. The ID and
    // key taken from it serve every later call with a session, and Record too.
    void OpenSession() {
        const std::string body = Call("CreateSession", platform::Json::object(), false);
        ServerResponseObject output;
        ServerUtil::ReadReply("CreateSession", body, std::nullopt, false, settings_, output);
        auto session = Must(platform::FromJsonText<ServerUtil::Session>(output.Result), "CreateSession");
        sessionID_ = session.ID;
        sessionKey_ = session.Key;
    }

    // The record a reply carries, as the transport hands it on.
    std::string Record(const Reply& reply) const {
        // ReadReply gets a session only for replies that were asked for with one, built from the
        // ID and key of the latest OpenSession. A failed reply gives an empty string, which
        // ServerSeeds takes as nothing to store.
        std::optional<ServerUtil::Session> session;
        if (reply.withSession) {
            ServerUtil::Session open;
            open.ID = sessionID_;
            open.Key = sessionKey_;
            session = std::move(open);
        }
        ServerResponseObject output;
        ServerUtil::ReadReply(reply.function, reply.body, session, false, settings_, output);
        return output.IsFailed ? "" : output.Result;
    }

    const std::vector<Reply>& Replies() const { return replies_; }
    const std::string& SessionKey() const { return sessionKey_; }

private:
    httplib::Client client_;
    BuildSettings settings_;
    std::string sessionID_;
    std::string sessionKey_;
    std::vector<Reply> replies_;
};

void ServerSeeds(Corpus& corpus, const fs::path& source, const BuildSettings& settings) {
    // Declared before the stack that works in it, so it is destroyed after the stack.
    platform::testing::TempFolder work("corpus");
    LocalStack::Options options;
    options.fixtures = source / "tests/fixtures";
    options.workFolder = work.Path();
    options.settings = settings;
    auto stack = Must(LocalStack::Start(options), "local stack");

    ReplyRecorder recorder(stack->GameServerPort(), settings);
    recorder.OpenSession();
    platform::Json collections = platform::Json::array();
    for (const char* name : APIData::CollectionName::All)
        collections.push_back(name);
    recorder.Call("GetServerTime", platform::Json::object(), true);
    recorder.Call("Login", {{"userCache", {{"seqID", ""}, {"deviceID", "fuzz-device"}}}, {"platform", 1}},
                  true);
    recorder.Call("GetUserData", {{"collectionList", collections}}, true);
    recorder.Call("GetPlayersUserData", {{"playersUIDList", platform::Json::array({"nobody"})}}, true);
    recorder.Call("NoSuchFunction", platform::Json::object(), true);
    // Expiry comes after every call that needs a live session; the one call below is there to
    // record the answer to an expired one.
    stack->Game().ExpireSessions();
    recorder.Call("GetServerTime", platform::Json::object(), true);  // "401"

    for (const auto& reply : recorder.Replies()) {
        const bool creating = reply.function == "CreateSession";
        // CreateSession gives 0 | 2 | 4 = 6, and a call with a session gives 1 | 0 | 4 = 5. The
        // session key follows as a part, empty when there was no session.
        const uint8_t flags = (reply.withSession ? 1 : 0) | (creating ? 2 : 0) | 4;
        corpus.Add("server_reply", std::string(1, static_cast<char>(flags)) +
                                       Corpus::Part(reply.withSession ? recorder.SessionKey() : "") +
                                       reply.body);

        // The enciphered result alone, for the cipher targets.
        auto envelope = platform::FromJsonText<ServerUtil::RESTResponse>(reply.body);
        // A body that does not parse as an envelope, or whose result is empty, has no cipher text
        // to offer, but is still kept whole as a server_reply seed.
        if (envelope && !envelope->result.empty()) {
            if (reply.withSession && !creating)
                corpus.Add("fast_cipher", Corpus::Part(recorder.SessionKey()) + envelope->result);
            else
                corpus.Add("aes_cipher", Corpus::Part(settings.cryptKey) + Corpus::Part(settings.cryptIV) +
                                             envelope->result);
        }
        const std::string record = recorder.Record(reply);
        if (record.empty()) continue;
        // The leading bytes 0, 1 and 2 are the case numbers in json_records_fuzz; the two must
        // change together.
        if (reply.function == "GetUserData") corpus.Add("json_records", std::string(1, '\0') + record);
        if (reply.function == "GetPlayersUserData") corpus.Add("json_records", std::string(1, '\1') + record);
        if (creating) corpus.Add("json_records", std::string(1, '\2') + record);
    }
    corpus.Add("device_files", std::string(1, '\0') + stack->ClientConfig());
}

void MasterDataSeeds(Corpus& corpus, const fs::path& source, const BuildSettings& settings) {
    const fs::path fixtures = source / "tests/fixtures/masterdata";
    auto tables = Must(MasterDataBuilder::ReadTables(fixtures), "master-data fixtures");
    corpus.Add("zip_extract", Must(MasterDataBuilder::BuildArchive(tables, settings), "archive"));

    std::vector<std::string_view> files = ClientData::MasterTableFiles();
    for (const auto& [name, json] : tables) {
        // The byte is 3 plus the table's place in MasterTableFiles, the list json_records_fuzz
        // indexes after taking the 3 off. The table at index 2 gets byte 5, which the target turns
        // back into index 2. A table missing from the list gets no record seed.
        auto it = std::find(files.begin(), files.end(), name);
        if (it != files.end())
            corpus.Add("json_records", std::string(1, static_cast<char>(3 + (it - files.begin()))) + json);
        // The limit is on the plain JSON, before enciphering: a table of 4095 bytes gets a cipher
        // seed, one of 4096 does not.
        if (json.size() < 4096)
            corpus.Add("aes_cipher", Corpus::Part(settings.localDataKey) +
                                         Corpus::Part(settings.localDataIV) +
                                         Must(MasterDataBuilder::EncipherTable(json, settings), "table"));
    }

    // Archives with folders, nesting and names that must be refused.
    using platform::ZipEntry;
    auto text = [](std::string_view s) { return Bytes(s.begin(), s.end()); };
    corpus.Add("zip_extract", Must(platform::WriteZipToMemory({{"QuestData/", true, {}},
                                                               {"QuestData/AreaInfo.json", false, text("[]")},
                                                               {"Item.json", false, text("[{\"id\":1}]")}}),
                                   "zip"));
    corpus.Add("zip_extract", Must(platform::WriteZipToMemory({{"../outside.json", false, text("x")},
                                                               {"/absolute.json", false, text("x")},
                                                               {"a/./b/../c.json", false, text("x")},
                                                               {"ok.json", false, text("{}")}}),
                                   "zip"));
    // The edge case of an archive with no entries.
    corpus.Add("zip_extract", Must(platform::WriteZipToMemory({}), "zip"));
}

void PackSeeds(Corpus& corpus, const fs::path& source) {
    const fs::path packs = source / "tests/fixtures/packs";
    auto built = Must(PackBuilder::BuildFromFolder(packs), "packs");
    // Packs of 256 KiB or more are left out to keep seeds small; the manifest pack is added
    // whatever its size.
    for (const auto& pack : built.packs)
        if (pack.bytes.size() < 256 * 1024) corpus.Add("asset_pack", pack.bytes);
    corpus.Add("asset_pack", built.manifestPack);

    for (const auto& entry : fs::directory_iterator(packs)) {
        if (!entry.is_directory()) continue;
        auto contents = Must(PackBuilder::ReadPackFolder(entry.path()), "pack folder");
        for (const auto& asset : contents.assets) {
            // An asset of exactly 64 KiB is still kept here, while the banner pictures below must
            // be smaller than that.
            if (asset.bytes.size() > 64 * 1024) continue;
            // asset_description_fuzz takes this byte modulo 7, so a kind below 7 comes back
            // unchanged.
            std::string seed(1, static_cast<char>(asset.kind));
            seed.append(asset.bytes.begin(), asset.bytes.end());
            corpus.Add("asset_description", seed);
            // The picture target decodes its whole input, so the same bytes go there without the
            // kind byte.
            if (asset.kind == platform::AssetKind::Texture) corpus.Add("picture", asset.bytes);
        }
    }
    for (const auto& entry : fs::directory_iterator(source / "tests/fixtures/content/banner"))
        if (auto bytes = platform::files::ReadBytes(entry.path()); bytes && bytes->size() < 64 * 1024)
            corpus.Add("picture", *bytes);
}

void PictureSeeds(Corpus& corpus) {
    platform::PixelTexture small(5, 3);
    // The largest values are 4 * 50 = 200 and 2 * 80 = 160, so both fit a byte and each pixel
    // differs from its neighbours.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            small.SetPixel(x, y, {static_cast<uint8_t>(x * 50), static_cast<uint8_t>(y * 80), 90, 255});
    corpus.Add("picture", small.EncodeToPNG());
    Bytes jpeg;
    // stb hands over the file in pieces through the callback, so each piece is appended. The 4 is
    // the number of channels and must match the RGBA pixels, 5 * 3 * 4 = 60 bytes; JPEG drops the
    // alpha.
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<Bytes*>(context);
            out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &jpeg, 5, 3, 4, small.Pixels().data(), 80);
    corpus.Add("picture", jpeg);
}

void DeviceFileSeeds(Corpus& corpus) {
    platform::testing::TestEngine engine;
    // In this function the leading byte picks the reader in device_files_fuzz: 0 for the flat map,
    // 1 for SystemSetting, 2 for the cache object.
    corpus.Add("device_files",
               std::string(1, '\0') + platform::ToJsonText(SystemConfig::GenerateConfig("dev")));
    SystemSetting setting;
    setting.PushID = "push-id";
    setting.subscribedChannel = {"world", "guild"};
    corpus.Add("device_files", std::string(1, '\1') + platform::ToJsonText(setting));
    corpus.Add("device_files", std::string(1, '\1') + platform::ToJsonText(SystemSetting{}));
    LocalDataCacheObject cache;
    cache.seqID = "1234567";
    cache.deviceID = "device";
    cache.publicID = "P1234";
    corpus.Add("device_files", std::string(1, '\2') + platform::ToJsonText(cache));
}

// The fixture story scripts for each avatar gender byte, and a few of links that go nowhere or in circles.
void StorySeeds(Corpus& corpus, const fs::path& source) {
    for (const auto& entry : fs::directory_iterator(source / "tests/fixtures/packs/text_event")) {
        auto text = platform::files::ReadText(entry.path());
        // An unreadable story file is skipped, whereas an unreadable stage script ends the run.
        if (!text) continue;
        for (char gender : {'\0', '\1', '\2', '\3'})
            corpus.Add("story_script", std::string(1, gender) + *text);
    }
    // By hand: an empty list, a line that leads to itself, options leading to the missing tag "y"
    // or back to "x" where "x" appears twice, and a message with colour marks and an unclosed
    // bracket.
    for (std::string_view script :
         {R"([])", R"([{"tag":"a","to":"a","command":"impact"}])",
          R"([{"tag":"x","option":[{"to":"y"},{"femaleTo":"x","maleTo":"x"},{}]},{"tag":"x","maleTo":"z"}])",
          R"([{"name":"<title>","message":"[ff0000]<name>[-] [","faceID":0,"uncontrollableTime":1.5}])"})
        corpus.Add("story_script", std::string(1, '\0') + std::string(script));
}

void CipherSeeds(Corpus& corpus, const BuildSettings& settings) {
    const std::string key = "Qm9vdHN0cmFwS2V5MTIzNDU2Nzg5MGFiY2RlZg";
    // From the empty text up to one with a UTF-8 byte order mark and a three-byte character. Each
    // is enciphered both ways, so both cipher targets start from text that deciphers.
    for (std::string_view text :
         {"", "{}", "{\"errorCode\":0,\"result\":\"\"}", "\xEF\xBB\xBF{\"a\":\"\xE4\xB8\xAD\"}"}) {
        corpus.Add("fast_cipher", Corpus::Part(key) + *DeEncode::EncryptFast(text, key));
        corpus.Add("aes_cipher",
                   Corpus::Part(settings.cryptKey) + Corpus::Part(settings.cryptIV) +
                       Must(DeEncode::EncryptString(text, settings.cryptKey, settings.cryptIV), "aes"));
    }
}

}  // namespace

// Stage scripts: [name byte][text], from the script fixtures.
void StageScriptSeeds(Corpus& corpus, const fs::path& source) {
    for (const fs::path& folder :
         {source / "tests/fixtures/stage_scripts", source / "tests/fixtures/masterdata/QuestData/Script"})
        for (const auto& entry : fs::directory_iterator(folder)) {
            // This file lies among the scripts but is not used as a seed.
            if (entry.path().filename() == "NPC.json") continue;
            auto text = Must(platform::files::ReadText(entry.path()), "stage script");
            corpus.Add("stage_script", std::string(1, '\0') + text);
        }
    // The second event has only an ID, the largest a signed 32-bit integer can hold, so adding one
    // to it would overflow.
    corpus.Add("stage_script", std::string(1, '\1') +
                                   "[{\"eventID\": 1, \"timeType\": 1, \"timeValue\": 900, "
                                   "\"eventType\": 6}, {\"eventID\": 2147483647}]");
    // 300 is more than a byte can hold; cut down to eight bits it would become 44.
    corpus.Add("stage_script", std::string(1, '\2') + "[{\"eventID\": 1, \"timeType\": 300}]");
}

int main(int argc, char** argv) {
    std::string sourceText;
    Flags flags("fuzz_corpus_builder", "usage: fuzz_corpus_builder [SOURCE_FOLDER]\n"
                                       "  SOURCE_FOLDER  the source tree (default: the one it was built from)\n");
    flags.Positional("SOURCE_FOLDER", sourceText, false);
    // A value here is the exit code to leave with at once; an empty result means to go on.
    if (auto exit = flags.Parse(argc, argv)) return *exit;
    const fs::path source = sourceText.empty() ? fs::path(CLIENT_SOURCE_DIR) : fs::path(sourceText);
    // Checked before anything is written, since Add creates missing folders and would otherwise
    // start a new corpus tree under a mistyped path.
    if (!fs::is_directory(source / "fuzz")) {
        std::fprintf(stderr, "fuzz_corpus_builder: SOURCE_FOLDER names no source tree: %s\n", source.c_str());
        return 2;
    }
    const fs::path root = source / "fuzz/corpus";
    const BuildSettings settings;
    // One object serves all the steps below, because several of them feed the same target:
    // json_records gets seeds from the server replies and from the master data. A second Corpus
    // would start with empty counts and delete what the first had written.
    Corpus corpus(root);
    ServerSeeds(corpus, source, settings);
    MasterDataSeeds(corpus, source, settings);
    PackSeeds(corpus, source);
    PictureSeeds(corpus);
    DeviceFileSeeds(corpus);
    StorySeeds(corpus, source);
    CipherSeeds(corpus, settings);
    // The lambda passes these seeds through the same Add, so they are named, cleared and counted
    // like the rest.
    corpus_seeds::ReaderSeeds(source, [&](const std::string& target, std::string_view bytes) {
        corpus.Add(target, bytes);
    });
    StageScriptSeeds(corpus, source);
    corpus.Report();
    return 0;
}
