/*
 * Runs Flags on made-up command lines and compares the exit code, the values and the exact text
 * printed. Text for the two output streams is caught in strings through the replaceable sinks. The
 * first two tests share one small tool definition, and the last registers each kind of flag afresh
 * for every case. A result of nullopt means the program would go on, 0 that help was shown and 2
 * that something was refused.
 */
#include "platform/core/Flags.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <vector>

#include "platform/core/Files.h"
#include "platform/testing/TestEngine.h"

namespace {

// The initial values stand for a program's defaults: what the command line does not mention must
// still be here afterwards.
struct Outcome {
    std::optional<int> exit;
    std::string out, err;
    std::string host = "127.0.0.1";
    int port = 5055;
    bool quiet = false;
    std::string input, output, manifest;
};

// The flags write straight into the result through references, and the Flags object is gone before
// the caller looks at it.
Outcome Parse(std::vector<const char*> args) {
    Outcome run;
    Flags flags("tool", "usage: tool [--host H] [--port N] [--quiet] INPUT OUTPUT [MANIFEST]\n");
    flags.out = [&](const std::string& t) { run.out += t; };
    flags.err = [&](const std::string& t) { run.err += t; };
    // Registered as plain text, so these tests depend on no address check or name lookup.
    flags.Text("--host", run.host);
    flags.Number("--port", run.port, 0, 65535);
    flags.Switch("--quiet", run.quiet);
    flags.Positional("INPUT", run.input);
    flags.Positional("OUTPUT", run.output);
    flags.Positional("MANIFEST", run.manifest, false);
    // Parse starts at index 1, so without a program name in front the first real argument would be
    // skipped.
    args.insert(args.begin(), "tool");
    run.exit = flags.Parse(static_cast<int>(args.size()), args.data());
    return run;
}

TEST(Flags, ValuesSwitchesAndPositionalsAreReadInAnyOrder) {
    // Flags stand between the positional arguments to show that only the latter use up slots:
    // "in", "out" and "m" land in order. Port 0 is the lower limit and differs from the default
    // 5055.
    Outcome run = Parse({"in", "--port", "0", "--quiet", "out", "--host", "::1", "m"});
    EXPECT_EQ(run.exit, std::nullopt) << run.err;
    EXPECT_EQ(run.port, 0);
    EXPECT_EQ(run.host, "::1");
    EXPECT_TRUE(run.quiet);
    EXPECT_EQ(run.input + "|" + run.output + "|" + run.manifest, "in|out|m");
    EXPECT_EQ(run.out + run.err, "");

    // With the optional third argument left out, its target stays empty and the run still
    // succeeds.
    Outcome defaults = Parse({"in", "out"});
    EXPECT_EQ(defaults.exit, std::nullopt);
    EXPECT_EQ(defaults.port, 5055);
    EXPECT_EQ(defaults.manifest, "");
}

TEST(Flags, HelpPrintsTheUsageAndEveryMistakeEndsWithTwo) {
    for (const char* help : {"--help", "-h"}) {
        // "abc" is no port and stands before the help flag, so this passes only if help is looked
        // for ahead of all checking.
        Outcome run = Parse({"--port", "abc", help});
        EXPECT_EQ(run.exit, 0) << "asking for the usage wins over a mistake";
        EXPECT_EQ(run.out, "usage: tool [--host H] [--port N] [--quiet] INPUT OUTPUT [MANIFEST]\n");
        EXPECT_EQ(run.err, "");
    }
    struct Case {
        std::vector<const char*> args;
        const char* reason;
    };
    // Besides bad numbers, the cases cover a flag at the very end, a flag followed by another flag
    // instead of a value, an unknown name, and one positional argument too few or too many.
    const Case cases[] = {
        {{"in", "out", "--port", "abc"}, "tool: --port needs a whole number from 0 to 65535, not \"abc\""},
        {{"in", "out", "--port", "70000"}, "tool: --port needs a whole number from 0 to 65535, not \"70000\""},
        {{"in", "out", "--port", "12x"}, "tool: --port needs a whole number from 0 to 65535, not \"12x\""},
        {{"in", "out", "--port"}, "tool: --port needs a value"},
        {{"in", "out", "--port", "--quiet"}, "tool: --port needs a value"},
        {{"in", "out", "--colour", "red"}, "tool: unknown flag --colour"},
        {{"in"}, "tool: missing OUTPUT"},
        {{"in", "out", "m", "extra"}, "tool: unexpected argument extra"},
    };
    for (const Case& c : cases) {
        Outcome run = Parse(c.args);
        EXPECT_EQ(run.exit, 2) << c.reason;
        // Compares the whole text, so exactly one reason and one usage may be printed.
        EXPECT_EQ(run.err, std::string(c.reason) + "\nusage: tool [--host H] [--port N] [--quiet] INPUT OUTPUT "
                                                   "[MANIFEST]\n");
        EXPECT_EQ(run.out, "");
    }
}

// Every kind of value the programs take, each refused at the start with a line that names the flag.
TEST(Flags, EachKindOfValueIsCheckedBeforeTheProgramStarts) {
    platform::testing::TempFolder temp("flags");
    const std::string folder = temp.Path().string();
    const std::string file = (temp.Path() / "archive.zip").string();
    // A real file is needed twice: the archive flag must accept it, and the fixtures flag must
    // refuse it because it is no folder.
    ASSERT_TRUE(platform::files::WriteBytes(file, std::vector<uint8_t>{1}));
    struct Case {
        std::vector<std::string> args;
        std::string reason;  // empty: taken
    };
    // Each pair is one flag and its value. The twenty nines would be clamped to the upper limit
    // itself, so only the overflow test can refuse them. "-1" shows that a single dash is read as
    // a value, and "/nonexistent/yet" that a path without a requirement need not exist.
    const Case cases[] = {
        {{"--frames", "12"}, ""},
        {{"--frames", "0"}, ""},
        {{"--frames", ""}, "--frames needs a whole number from 0 to 9223372036854775807, not \"\""},
        {{"--frames", "99999999999999999999"},
         "--frames needs a whole number from 0 to 9223372036854775807, not \"99999999999999999999\""},
        {{"--frames", "-1"}, "--frames needs a whole number from 0 to 9223372036854775807, not \"-1\""},
        {{"--seconds", "2.5"}, ""},
        {{"--seconds", "0"}, ""},
        {{"--seconds", "-1"}, "--seconds needs a number from 0 to 1e+09, not \"-1\""},
        {{"--seconds", "nan"}, "--seconds needs a number from 0 to 1e+09, not \"nan\""},
        {{"--seconds", "1e999"}, "--seconds needs a number from 0 to 1e+09, not \"1e999\""},
        {{"--seconds", "3s"}, "--seconds needs a number from 0 to 1e+09, not \"3s\""},
        {{"--host", "127.0.0.1"}, ""},
        {{"--host", "::1"}, ""},
        {{"--host", "localhost"}, ""},
        {{"--host", "256.0.0.1"}, "--host \"256.0.0.1\" is no IPv4 address"},
        {{"--host", "1.2.3"}, "--host \"1.2.3\" is no IPv4 address"},
        {{"--host", ""}, "--host needs a value"},
        {{"--kind", "ranked"}, ""},
        {{"--kind", "rank"}, "--kind takes stage, ranked or both, not \"rank\""},
        {{"--name", ""}, "--name needs a value"},
        {{"--scene", "9_Nowhere"}, "--scene no such scene"},
        {{"--fixtures", folder}, ""},
        {{"--fixtures", "/nonexistent"}, "--fixtures names no folder: /nonexistent"},
        {{"--fixtures", file}, "--fixtures names no folder: " + file},
        {{"--archive", file}, ""},
        {{"--archive", "/nonexistent"}, "--archive names no file: /nonexistent"},
        {{"--archive", folder}, "--archive names no file: " + folder},
        {{"--archive", ""}, "--archive needs a path"},
        {{"--work", "/nonexistent/yet"}, ""},
    };
    for (const Case& c : cases) {
        // -1 lies outside both number ranges, so it cannot be mistaken for an accepted value.
        long frames = -1;
        double seconds = -1;
        // These are declared before the Flags object, because its closures keep references to
        // them.
        std::string host, kind, name, scene, errors;
        std::filesystem::path fixtures, archive, work;
        Flags flags("tool", "usage\n");
        flags.err = [&](const std::string& t) { errors += t; };
        // The upper limit is the largest long, which appears in full in the expected messages and
        // is 9223372036854775807 where long has 64 bits.
        flags.Number("--frames", frames, 0, std::numeric_limits<long>::max());
        flags.Decimal("--seconds", seconds, 0, 1e9);
        flags.Host("--host", host);
        flags.Choice("--kind", kind, {"stage", "ranked", "both"});
        flags.Text("--name", name);
        // The check's answer is used unchanged as the reason, so the message reads "--scene no
        // such scene".
        flags.Text("--scene", scene, [](const std::string& v) { return v == "1_Login" ? "" : "no such scene"; });
        flags.Path("--fixtures", fixtures, Flags::Must::BeFolder);
        flags.Path("--archive", archive, Flags::Must::BeFile);
        flags.Path("--work", work);
        // The pointers borrow from the strings in the case, which outlive the call to Parse.
        std::vector<const char*> argv = {"tool"};
        for (const std::string& a : c.args)
            argv.push_back(a.c_str());
        const auto exit = flags.Parse(static_cast<int>(argv.size()), argv.data());
        // An empty reason marks a value that must be taken. The collected error text is added to
        // the failure message to show why it was not.
        if (c.reason.empty()) {
            EXPECT_EQ(exit, std::nullopt) << c.args[0] << " " << c.args[1] << ": " << errors;
        } else {
            EXPECT_EQ(exit, 2) << c.reason;
            EXPECT_EQ(errors, "tool: " + c.reason + "\nusage\n");
        }
    }
}

}  // namespace
