/*
 * Runs the master data update against a game server and a content server on the loopback, and
 * reads tables from a temporary cache folder. MasterDataUpdateTest publishes an archive, starts
 * the update task and steps the engine until Processing() drops; where pacing matters, Record()
 * first hooks the log and the frames into a Timeline. LocalTablesTest needs no server and writes
 * its enciphered files directly. Pauses are measured on the engine's clock, whereas replies and
 * step timeouts run in real time.
 */
#include "game/data/tables/LocalDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/server/BuildSettings.h"
#include "game/server/DeEncode.h"
#include "game/server/SystemConfig.h"
#include "platform/core/Files.h"
#include "platform/core/Zip.h"
#include "platform/engine/Engine.h"
#include "platform/testing/TestEngine.h"
#include "tools/content_server/ContentServer.h"
#include "tools/game_server/GameServer.h"
#include "tools/masterdata_builder/MasterDataBuilder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::LogLevel;

const fs::path kFixtures = fs::path(CLIENT_SOURCE_DIR) / "tests/fixtures/masterdata";
constexpr double kFrame = 1.0 / 60.0;

std::string FixtureText(const std::string& name) {
    return platform::files::ReadText(kFixtures / name).value();
}

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Uses the build settings that GetTable deciphers with, so a text stored this way reads back
// unchanged.
std::string Encipher(const std::string& json) {
    return MasterDataBuilder::EncipherTable(json, BuildSettings::Current()).value();
}

// Time-stamped log lines and per-frame samples of one engine, in virtual seconds.
struct Timeline {
    struct Line {
        double at;
        std::string text;
    };
    std::vector<Line> lines;
    // One entry for each frame that found the archive's modification time changed, so entry i
    // belongs to download i when downloads are paced.
    std::vector<double> archiveWrites;
    struct Sample {
        double at;
        float progress;
        int outstanding;
    };
    std::vector<Sample> samples;
    // Frames whose tasks started with no transfer outstanding: a reply had just come in.
    std::vector<double> idleBeforeTasks;

    std::vector<double> TimesOf(const std::string& prefix) const {
        std::vector<double> out;
        // With a start position of 0, rfind can match only at the front, so this is a prefix test.
        for (const Line& line : lines)
            if (line.text.rfind(prefix, 0) == 0) out.push_back(line.at);
        return out;
    }
    // Frames later than `from` in which the HTTP client went from idle to busy.
    std::vector<double> TransferStartsAfter(double from) const {
        // Outstanding counts of 0, 1, 1, 0, 1 give two starts, at the second and the fifth sample.
        // `before` also follows samples up to `from`, so the first later sample is compared with
        // its true predecessor.
        std::vector<double> out;
        int before = 0;
        for (const Sample& s : samples) {
            if (s.at > from && before == 0 && s.outstanding > 0) out.push_back(s.at);
            before = s.outstanding;
        }
        return out;
    }
};

class MasterDataUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::OrderedTextMap& config = SystemConfig::instance().global;
        // The fingerprint request takes its address from this configuration, so it has to be set
        // before an update starts.
        config.Set("game_server_address", "127.0.0.1");
        config.Set("game_server_port", std::to_string(gameServer.Port()));
        ASSERT_TRUE(content.PublishMasterData(kFixtures, BuildSettings::Current()));
        content.AttachTo(gameServer);
        url = content.ClientDataUrl();
    }

    std::string ArchivePath() const { return LocalDatabase::Dir() + LocalDatabase::LocalDataFileName(); }

    // Records log lines, archive writes, the download progress and the HTTP client's load each frame.
    void Record() {
        engine->LogSinks().AddSink([this](const platform::LogLine& line) {
            timeline.lines.push_back({Now(), line.text});
        });
        engine->AddFrameHook(platform::FramePhase::Update, [this] {
            if (engine->Http().Outstanding() == 0) timeline.idleBeforeTasks.push_back(Now());
        });
        // Sampled after the frame's update, so a transfer started or finished in this frame
        // already shows.
        engine->AddFrameHook(platform::FramePhase::AfterUpdate, [this] {
            std::error_code ec;
            auto written = fs::last_write_time(ArchivePath(), ec);
            // The error code is set while no archive exists. Remembering the last time counts an
            // unchanged file once and not in every frame.
            if (!ec && written != lastWrite) {
                lastWrite = written;
                timeline.archiveWrites.push_back(Now());
            }
            timeline.samples.push_back(
                {Now(), LocalDatabase::DownloadingProgress(), engine->Http().Outstanding()});
        });
    }

    // The engine's clock, which the pauses of the update run on, so they can be checked to within
    // frames.
    double Now() { return engine->GetTime().RealtimeSinceStartup(); }

    // Starts an update and steps until it is over.
    void RunUpdate(std::chrono::milliseconds timeout = 30s) {
        // The start runs the task up to its first wait, so Processing() is already true when the
        // stepping condition is first asked. A failed ASSERT leaves only this helper, and the
        // calling test goes on.
        engine->Tasks().Start(LocalDatabase::_InitialDownload(url));
        ASSERT_TRUE(engine.StepUntilReal([] { return !LocalDatabase::Processing(); }, timeout))
            << engine.Log().Dump();
    }

    // Holds one query per request for the archive, failed transfers included, in the order of the
    // server's list.
    std::vector<std::string> ArchiveQueries() {
        std::vector<std::string> out;
        for (const auto& request : content.Files().Server().Requests())
            if (request.path == std::string("/") + ContentServer::kClientDataPath)
                out.push_back(request.query);
        return out;
    }

    void ExpectQueriesDrawnFromRange(const std::vector<std::string>& queries) {
        for (const std::string& query : queries) {
            ASSERT_EQ(query.rfind("r=", 0), 0u) << query;
            const std::string number = query.substr(2);
            ASSERT_FALSE(number.empty());
            // The digits are checked before std::stoi, which would accept "-3" or read "1x" as 1.
            ASSERT_TRUE(std::all_of(number.begin(), number.end(), ::isdigit)) << query;
            // The draw is Range(0, 500) with its upper end left out, so 499 is the highest number.
            EXPECT_LE(std::stoi(number), 499);
        }
    }

    // Sends the right digest in capitals. The update compares the texts exactly, so the mismatch
    // never ends although the archive itself is intact and can be unpacked.
    void ServeUpperCaseFingerprint() {
        const fs::path archive = content.ClientDataFile();
        gameServer.Register("GetClientDataMD5", [archive](const GameServer::Call&) {
            std::string md5 = DeEncode::GetMd5Hash(platform::files::ReadBytes(archive).value());
            std::transform(md5.begin(), md5.end(), md5.begin(), ::toupper);
            return GameServer::Reply::Text(md5);
        });
    }

    platform::testing::TestEngine engine;
    // Has to stand before `content`, whose initializer takes this path.
    platform::testing::TempFolder contentRoot{"content"};
    GameServer gameServer;
    ContentServer content{contentRoot.Path()};
    std::string url;
    Timeline timeline;
    fs::file_time_type lastWrite{};
};

// The plain first run: no archive on the device, one download whose fingerprint fits, then
// unpacking.
TEST_F(MasterDataUpdateTest, FreshDeviceDownloadsOnceThenServesEveryTable) {
    RunUpdate();

    EXPECT_TRUE(LocalDatabase::HasLocalCache());
    EXPECT_GT(LocalDatabase::LastUpdateTime(), platform::DateTime::MinValue());
    EXPECT_EQ(content.ClientDataRequests(), 1);
    ExpectQueriesDrawnFromRange(ArchiveQueries());
    // Compares the whole archive byte for byte, which also covers the move from the ".part" file
    // to its final name.
    EXPECT_EQ(platform::files::ReadBytes(ArchivePath()).value(),
              platform::files::ReadBytes(content.ClientDataFile()).value());
    EXPECT_EQ(engine.Log().Count("Download master data: " + url), 1);
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Info, "Extracting zip file"));

    // The fingerprint is asked for as nobody in particular.
    auto calls = gameServer.Calls();
    auto md5Call = std::find_if(calls.begin(), calls.end(),
                                [](const auto& c) { return c.function == "GetClientDataMD5"; });
    // Must be fatal, because the iterator is dereferenced next.
    ASSERT_NE(md5Call, calls.end());
    EXPECT_EQ(md5Call->Param()["UID"], "none");

    // Takes tables from the top folder and from one and two folders down, so the archive's folder
    // structure has to survive unpacking.
    for (const char* table : {"Item.json", "LanguageTC.json", "QuestData/AreaInfo.json",
                              "QuestData/8000001.json", "QuestData/Script/testStage.json"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(LocalDatabase::GetTable(table), FixtureText(table));
    }
}

TEST_F(MasterDataUpdateTest, MatchingCopyOnTheDeviceIsUnpackedWithoutDownload) {
    ASSERT_TRUE(platform::files::CreateFolders(LocalDatabase::Dir()));
    // The device gets the very bytes the server publishes, so the fingerprints agree and the
    // download loop is never entered.
    ASSERT_TRUE(platform::files::WriteBytes(ArchivePath(),
                                            platform::files::ReadBytes(content.ClientDataFile()).value()));
    // Files the archive does not hold stay.
    ASSERT_TRUE(platform::files::WriteText(LocalDatabase::Dir() + "Extra.json", Encipher("[1]")));

    RunUpdate();

    EXPECT_EQ(content.ClientDataRequests(), 0);
    EXPECT_FALSE(engine.Log().AnyContains("Download master data"));
    EXPECT_TRUE(LocalDatabase::HasLocalCache());
    EXPECT_EQ(LocalDatabase::GetTable("Weapon.json"), FixtureText("Weapon.json"));
    // Unpacking writes into the folder without emptying it first, so this file is still there and
    // readable.
    EXPECT_EQ(LocalDatabase::GetTable("Extra.json"), "[1]");
}

TEST_F(MasterDataUpdateTest, FingerprintThatNeverMatchesGivesSixPacedDownloadsAndUnpacksTheLast) {
    // With no fingerprint ever fitting, only the download budget ends the loop.
    ServeUpperCaseFingerprint();
    Record();
    RunUpdate(60s);

    const std::vector<double> starts = timeline.TimesOf("Download master data: ");
    const std::vector<double>& ends = timeline.archiveWrites;
    // Fatal on purpose: the checks below index both lists up to entry 5.
    ASSERT_EQ(starts.size(), 6u);
    ASSERT_EQ(ends.size(), 6u);
    EXPECT_EQ(content.ClientDataRequests(), 6);
    ExpectQueriesDrawnFromRange(ArchiveQueries());
    // The fingerprint comes over the loopback in real time, while frames go on: the first download is
    // measured from the frame its reply came in.
    auto replied = std::find_if(timeline.idleBeforeTasks.rbegin(), timeline.idleBeforeTasks.rend(),
                                [&](double at) { return at <= starts[0]; });
    ASSERT_NE(replied, timeline.idleBeforeTasks.rend());
    EXPECT_LE(starts[0] - *replied, kFrame + 1e-9) << "the first download starts as the fingerprint comes in";
    for (size_t i = 1; i < starts.size(); ++i) {
        SCOPED_TRACE(i);
        // The pause begins once the archive is in place. Five seconds is the lower bound, less a
        // little for rounding; two frames are allowed on top because a wait is noticed only when a
        // frame comes.
        EXPECT_GE(starts[i] - ends[i - 1], 5.0 - 1e-6);
        EXPECT_LE(starts[i] - ends[i - 1], 5.0 + 2 * kFrame);
    }
    const std::vector<double> unpacked = timeline.TimesOf("Extracting zip file");
    ASSERT_EQ(unpacked.size(), 1u);
    // The sixth download is also followed by the full pause before the archive is unpacked.
    EXPECT_GE(unpacked[0] - ends[5], 5.0 - 1e-6);
    EXPECT_LE(unpacked[0] - ends[5], 5.0 + 2 * kFrame);
    EXPECT_TRUE(LocalDatabase::HasLocalCache());
    EXPECT_EQ(LocalDatabase::GetTable("Card.json"), FixtureText("Card.json"));

    // While waiting between downloads the progress keeps the finished transfer's value.
    for (const auto& sample : timeline.samples) {
        // Checks the spans from each archive write up to the next start, which are the pauses
        // between downloads; the wait after the sixth is left out.
        for (size_t i = 0; i + 1 < starts.size(); ++i) {
            if (sample.at >= ends[i] && sample.at < starts[i + 1]) {
                EXPECT_EQ(sample.progress, 1.0f) << sample.at;
            }
        }
    }
}

TEST_F(MasterDataUpdateTest, DownloadingProgressFollowsTheTransfer) {
    // Slows the server so the transfer lasts over several frames; a quick one could finish without
    // a frame that shows partial progress.
    content.Files().SetThrottle(256, 4ms);
    Record();
    RunUpdate();

    std::vector<float> during;
    // The fingerprint request is outstanding too, so samples count only from the first download
    // line on.
    for (const auto& sample : timeline.samples)
        if (sample.outstanding > 0 && sample.at >= timeline.TimesOf("Download master data: ").at(0))
            during.push_back(sample.progress);
    ASSERT_FALSE(during.empty());
    // Equal neighbours pass as sorted, so frames in which nothing arrived do no harm.
    EXPECT_TRUE(std::is_sorted(during.begin(), during.end()));
    EXPECT_TRUE(std::any_of(during.begin(), during.end(), [](float p) { return p > 0.0f && p < 1.0f; }))
        << "no partial progress was seen in " << during.size() << " frames";
    EXPECT_EQ(LocalDatabase::DownloadingProgress(), 1.0f);
}

TEST_F(MasterDataUpdateTest, SecondStartWhileOneRunsEndsAtOnce) {
    engine->Tasks().Start(LocalDatabase::_InitialDownload(url));
    ASSERT_TRUE(LocalDatabase::Processing());
    ASSERT_FALSE(LocalDatabase::HasLocalCache());

    // The second task meets `processing` before its first wait, so it is over when Start returns.
    // It ends before its Idle guard is made, which is why the first update's flag stays up.
    platform::TaskHandle second = engine->Tasks().Start(LocalDatabase::_InitialDownload(url));
    EXPECT_FALSE(second.IsRunning());
    EXPECT_TRUE(LocalDatabase::Processing());
    EXPECT_FALSE(LocalDatabase::HasLocalCache());

    ASSERT_TRUE(engine.StepUntilReal([] { return !LocalDatabase::Processing(); }));
    EXPECT_TRUE(LocalDatabase::HasLocalCache());
    // One fingerprint request in all: the second start was turned away before asking.
    EXPECT_EQ(gameServer.CallCount("GetClientDataMD5"), 1);
    EXPECT_EQ(content.ClientDataRequests(), 1);

    // Once idle, an update runs again, and HasLocalCache is down while it does.
    engine->Tasks().Start(LocalDatabase::_InitialDownload(url));
    EXPECT_FALSE(LocalDatabase::HasLocalCache());
    ASSERT_TRUE(engine.StepUntilReal([] { return !LocalDatabase::Processing(); }));
    EXPECT_TRUE(LocalDatabase::HasLocalCache());
    EXPECT_EQ(gameServer.CallCount("GetClientDataMD5"), 2);
    // Still one download, since the second update found the archive of the first and its
    // fingerprint fits.
    EXPECT_EQ(content.ClientDataRequests(), 1);
}

TEST_F(MasterDataUpdateTest, DroppedUpdateReturnsToIdle) {
    platform::TaskHandle update = engine->Tasks().Start(LocalDatabase::_InitialDownload(url));
    ASSERT_TRUE(LocalDatabase::Processing());
    // Stopping destroys the coroutine and with it the Idle guard, so the flag is down at once,
    // without another frame.
    engine->Tasks().Stop(update);
    EXPECT_FALSE(LocalDatabase::Processing());
    EXPECT_FALSE(LocalDatabase::HasLocalCache());
    // Would be turned away at its first test if the stopped update had left `processing` set.
    RunUpdate();
    EXPECT_TRUE(LocalDatabase::HasLocalCache());
}

TEST_F(MasterDataUpdateTest, TransferErrorsAreRequestedAgainWithGrowingPausesThenGiveUp) {
    // Only the archive path fails; the fingerprint request still succeeds, so the update gets as
    // far as the transfers.
    content.Files().ForceStatus(std::string("/") + ContentServer::kClientDataPath, 500);
    Record();
    RunUpdate(60s);

    EXPECT_FALSE(LocalDatabase::HasLocalCache());
    // A transfer writes to the ".part" file and is renamed only on success, so the archive name
    // never appears.
    EXPECT_FALSE(platform::files::Exists(ArchivePath()));
    EXPECT_EQ(gameServer.CallCount("GetClientDataMD5"), 1);
    const std::vector<std::string> queries = ArchiveQueries();
    // The first transfer plus five repeats, six requests in all.
    ASSERT_EQ(queries.size(), 1u + LocalDatabase::kMaxTransferRetries);
    EXPECT_TRUE(std::all_of(queries.begin(), queries.end(), [&](const std::string& q) {
        return q == queries[0];
    })) << "re-requests keep the address and its random number";
    // The line is logged once per download and not per transfer. The colon keeps the "failed"
    // lines out of the count.
    EXPECT_EQ(engine.Log().Count("Download master data: " + url), 1);
    EXPECT_TRUE(engine.Log().AnyContains("Download master data failed, giving up: HTTP 500"));
    EXPECT_FALSE(engine.Log().AnyContains("Extracting zip file"));

    const double firstStart = timeline.TimesOf("Download master data: ").at(0);
    // The prefix fits both the "again in" lines and the final "giving up" line, so six failures
    // are expected.
    const std::vector<double> failures = timeline.TimesOf("Download master data failed");
    // The first transfer follows the fingerprint request in the same frame; the others start from idle.
    std::vector<double> starts = {firstStart};
    for (double at : timeline.TransferStartsAfter(firstStart))
        starts.push_back(at);
    ASSERT_EQ(failures.size(), queries.size());
    ASSERT_EQ(starts.size(), queries.size());
    double pause = LocalDatabase::kFirstTransferRetrySeconds;
    // Start i follows failure i - 1 by 1, 2, 4, 8 and 16 s in turn, with two frames allowed for
    // noticing the end of a wait.
    for (size_t i = 1; i < starts.size(); ++i, pause *= 2) {
        SCOPED_TRACE(i);
        EXPECT_GE(starts[i] - failures[i - 1], pause - 1e-6);
        EXPECT_LE(starts[i] - failures[i - 1], pause + 2 * kFrame);
    }

    // The bound ends only that update.
    content.Files().ForceStatus(std::string("/") + ContentServer::kClientDataPath, 0);
    RunUpdate();
    EXPECT_TRUE(LocalDatabase::HasLocalCache());
}

TEST_F(MasterDataUpdateTest, TransferErrorsFollowedBySuccessCompleteTheUpdate) {
    const std::string path = std::string("/") + ContentServer::kClientDataPath;
    content.Files().ForceStatus(path, 503);
    // Lifts the error once two requests have been counted, so the third transfer succeeds. The
    // hook captures `path` by reference, which must therefore outlive the stepping below.
    engine->AddFrameHook(platform::FramePhase::Update, [&] {
        if (content.ClientDataRequests() >= 2) content.Files().ForceStatus(path, 0);
    });
    RunUpdate();

    EXPECT_TRUE(LocalDatabase::HasLocalCache());
    const std::vector<std::string> queries = ArchiveQueries();
    // Two failures and one success, all within the same download, so the query stays the same.
    ASSERT_EQ(queries.size(), 3u);
    EXPECT_EQ(queries[1], queries[0]);
    EXPECT_EQ(queries[2], queries[0]);
    EXPECT_EQ(LocalDatabase::GetTable("Skill.json"), FixtureText("Skill.json"));
}

TEST_F(MasterDataUpdateTest, FailedFingerprintRequestChangesNothing) {
    struct Case {
        const char* name;
        GameServer::ForcedReply reply;
    };
    // One reply that refuses the call and one that fails at the HTTP level; both must end the
    // update at its IsFailed test.
    const Case cases[] = {
        {"refused", GameServer::ForcedReply::Error("no client data published")},
        {"http error", GameServer::ForcedReply::HttpStatus(500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gameServer.Force("GetClientDataMD5", c.reply);
        RunUpdate();
        EXPECT_FALSE(LocalDatabase::HasLocalCache());
        EXPECT_EQ(LocalDatabase::LastUpdateTime(), platform::DateTime::MinValue());
        EXPECT_EQ(content.ClientDataRequests(), 0);
        // The folder is made only inside the download loop, so a failed fingerprint request does
        // not even create it.
        EXPECT_FALSE(platform::files::Exists(LocalDatabase::Dir()));
    }
}

TEST_F(MasterDataUpdateTest, DamagedArchiveEndsTheUpdateWithoutCache) {
    ASSERT_TRUE(content.PublishClientData(Bytes("PK\x03\x04 this is not really a zip archive")));
    RunUpdate();
    // The single download shows that the fingerprint fits these bytes, so the failure comes from
    // unpacking and the loop does not ask again.
    EXPECT_EQ(content.ClientDataRequests(), 1);
    EXPECT_FALSE(LocalDatabase::HasLocalCache());
    EXPECT_TRUE(engine.Log().AnyContains("Extracting zip file failed"));
    // The time is stored only after unpacking succeeds.
    EXPECT_EQ(LocalDatabase::LastUpdateTime(), platform::DateTime::MinValue());
}

TEST_F(MasterDataUpdateTest, EntriesThatLeaveTheCacheFolderAreNotWritten) {
    std::vector<platform::ZipEntry> entries;
    // Three names that point out of the folder, by climbing at once, by an absolute path and by
    // climbing from a subfolder, plus an ordinary one that must still arrive.
    for (const char* name :
         {"../Escaped.json", "/tmp/AbsoluteEscape.json", "QuestData/../../Climbed.json", "Item.json"}) {
        platform::ZipEntry entry;
        entry.name = name;
        const std::string cipher = Encipher("[]");
        entry.bytes.assign(cipher.begin(), cipher.end());
        entries.push_back(std::move(entry));
    }
    ASSERT_TRUE(content.PublishClientData(platform::WriteZipToMemory(entries).value()));
    RunUpdate();

    // Skipped entries are only warnings, so the update counts as complete.
    EXPECT_TRUE(LocalDatabase::HasLocalCache());
    EXPECT_EQ(LocalDatabase::GetTable("Item.json"), "[]");
    // The cache folder lies directly in the persistent data folder, so both climbing names would
    // land here.
    const fs::path data = engine.DataPath() / "data";
    EXPECT_FALSE(fs::exists(data / "Escaped.json"));
    EXPECT_FALSE(fs::exists(data / "Climbed.json"));
    EXPECT_FALSE(fs::exists("/tmp/AbsoluteEscape.json"));
    // The absolute name must not be moved under the cache folder either.
    EXPECT_FALSE(fs::exists(fs::path(LocalDatabase::Dir()) / "tmp/AbsoluteEscape.json"));
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, "Zip entry not extracted: ../Escaped.json"));
}

TEST_F(MasterDataUpdateTest, ArchiveMadeByTheZipCommandIsUnpacked) {
    // Enciphered tables in a folder, zipped by the command line with its folder entries and a link that
    // points out of the folder.
    platform::testing::TempFolder staging("zip-cli");
    const fs::path tables = staging.Path() / "tables";
    std::vector<MasterDataBuilder::Table> plain = {
        {"Item.json", FixtureText("Item.json")},
        {"QuestData/AreaInfo.json", FixtureText("QuestData/AreaInfo.json")},
        {"QuestData/Script/testStage.json", FixtureText("QuestData/Script/testStage.json")},
    };
    ASSERT_TRUE(MasterDataBuilder::WriteEncipheredTables(plain, tables, BuildSettings::Current()));
    // Enciphered like a real table, so its text would be readable if the link were followed.
    ASSERT_TRUE(platform::files::WriteText(staging.Path() / "outside.json", Encipher("[\"outside\"]")));
    fs::create_symlink(staging.Path() / "outside.json", tables / "Linked.json");
    const fs::path archive = staging.Path() / "cli.zip";
    // `-r` goes into folders and `-y` stores the link as a link and not the contents of its
    // target. Archiving "." from inside the folder keeps the names relative to it.
    const std::string command = "cd '" + tables.string() + "' && zip -q -r -y '" + archive.string() + "' .";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    ASSERT_TRUE(content.PublishClientData(platform::files::ReadBytes(archive).value()));

    RunUpdate();

    EXPECT_TRUE(LocalDatabase::HasLocalCache());
    for (const auto& [name, json] : plain) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LocalDatabase::GetTable(name), json);
    }
    EXPECT_FALSE(fs::exists(fs::path(LocalDatabase::Dir()) / "Linked.json"));
    // exists() follows links and is false for one whose target is gone, so the link itself is
    // asked for separately.
    EXPECT_FALSE(fs::is_symlink(fs::path(LocalDatabase::Dir()) / "Linked.json"));
}

// Works on files placed straight into the cache folder. GetTable does not ask HasLocalCache(), so
// no update has to run first.
class LocalTablesTest : public ::testing::Test {
protected:
    void Install(const std::vector<MasterDataBuilder::Table>& tables) {
        ASSERT_TRUE(
            MasterDataBuilder::WriteEncipheredTables(tables, LocalDatabase::Dir(), BuildSettings::Current()));
    }
    platform::testing::TestEngine engine;
};

TEST_F(LocalTablesTest, MissingTableAnswersEmptyTextWithItsLogLine) {
    // The answer holds an empty text, which is different from the nullopt of a table that cannot
    // be deciphered.
    EXPECT_EQ(LocalDatabase::GetTable("Nope.json"), "");
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Info, "[LocalDatabase] Get Table Failed: " +
                                                          LocalDatabase::Dir() + "Nope.json load nothing."));
    EXPECT_EQ(LocalDatabase::Dir(), engine->PersistentData().RootText() + "/localcache/");
}

TEST_F(LocalTablesTest, TableThatDoesNotDecipherAnswersNothing) {
    BuildSettings other = BuildSettings::Current();
    other.localDataKey = "00000000000000000000000000000000";
    struct Case {
        const char* name;
        std::string stored;
    };
    // Covers text that is not base64, a table stored without enciphering, and one enciphered under
    // different settings.
    const Case cases[] = {
        {"not base64", "this is { not base64"},
        {"plain json", "[{\"id\":1}]"},
        {"other key", MasterDataBuilder::EncipherTable("[{\"id\":1}]", other).value()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the error line found below must come from this one.
        engine.Log().Clear();
        ASSERT_TRUE(platform::files::CreateFolders(LocalDatabase::Dir()));
        ASSERT_TRUE(platform::files::WriteText(LocalDatabase::Dir() + "Broken.json", c.stored));
        EXPECT_EQ(LocalDatabase::GetTable("Broken.json"), std::nullopt);
        EXPECT_TRUE(engine.Log().AnyContains("A Cryptographic error occurred: ")) << engine.Log().Dump();
    }
}

TEST_F(LocalTablesTest, NamesThatLeaveTheCacheFolderAreRefused) {
    // A readable table just outside the folder, which a climbing name would otherwise reach.
    ASSERT_TRUE(engine->PersistentData().WriteText("Secret.json", Encipher("[\"secret\"]")));
    // Creates "QuestData", so the names that climb through it would resolve on disk if they were
    // let through.
    Install({{"QuestData/AreaInfo.json", "[]"}});
    for (const char* name :
         {"../Secret.json", "QuestData/../../Secret.json", "QuestData\\..\\..\\Secret.json", "/etc/hostname",
          "\\etc\\hostname", "C:/Secret.json"}) {
        SCOPED_TRACE(name);
        engine.Log().Clear();
        // The same answer as for a missing table; only the warning tells them apart.
        EXPECT_EQ(LocalDatabase::GetTable(name), "");
        EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning,
                                          std::string("[LocalDatabase] Refused table name: ") + name));
    }
    // Dots inside names and a harmless "." segment are fine.
    Install({{"QuestData/Script/stage..1.json", "[2]"}});
    // A segment is refused only when it is exactly "..", so a single dot passes.
    EXPECT_EQ(LocalDatabase::GetTable("./QuestData/AreaInfo.json"), "[]");
    EXPECT_EQ(LocalDatabase::GetTable("QuestData/Script/stage..1.json"), "[2]");
}

TEST_F(LocalTablesTest, AddedTablesAreServedBeforeFiles) {
    Install({{"Item.json", "[\"file\"]"}});
    LocalDatabase::AddTable("Item.json", Encipher("[\"added\"]"));
    EXPECT_EQ(LocalDatabase::GetTable("Item.json"), "[\"added\"]");
    LocalDatabase::AddTable("Item.json", Encipher("[\"again\"]"));
    // The second registration overwrites the first instead of being ignored.
    EXPECT_EQ(LocalDatabase::GetTable("Item.json"), "[\"again\"]");
    // Registered texts are deciphered like files.
    LocalDatabase::AddTable("Plain.json", "[\"not enciphered\"]");
    EXPECT_EQ(LocalDatabase::GetTable("Plain.json"), std::nullopt);

    LocalDatabase::AddTable("", Encipher("[\"nameless\"]"));
    // An empty name is not registered, so the lookup goes to the file path, which is then the
    // cache folder itself and counts as missing.
    EXPECT_EQ(LocalDatabase::GetTable(""), "");
    EXPECT_TRUE(engine.Log().AnyContains("[LocalDatabase] Get Table Failed: "));
}

TEST_F(LocalTablesTest, ExtractZipFileUsesThePasswordWhenGiven) {
    platform::testing::TempFolder staging("zip-password");
    ASSERT_TRUE(platform::files::WriteText(staging.Path() / "Item.json", Encipher("[3]")));
    const fs::path archive = staging.Path() / "locked.zip";
    // `-P` locks the entry with the password. Zipping from inside the folder puts Item.json at the
    // archive's root, where GetTable looks for it.
    const std::string command =
        "cd '" + staging.Path().string() + "' && zip -q -P letmein '" + archive.string() + "' Item.json";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const std::string out = LocalDatabase::Dir();
    EXPECT_FALSE(LocalDatabase::ExtractZipFile(archive.string(), "wrong", out));
    // "" sets no password at all, which must fail on a locked entry just as a wrong one does.
    EXPECT_FALSE(LocalDatabase::ExtractZipFile(archive.string(), "", out));
    // The failed attempts must leave no Item.json behind; the read after the right password shows
    // that the archive itself was good.
    EXPECT_EQ(LocalDatabase::GetTable("Item.json"), "");
    EXPECT_TRUE(LocalDatabase::ExtractZipFile(archive.string(), "letmein", out));
    EXPECT_EQ(LocalDatabase::GetTable("Item.json"), "[3]");
    EXPECT_FALSE(LocalDatabase::ExtractZipFile((staging.Path() / "missing.zip").string(), "", out));
}

}  // namespace
