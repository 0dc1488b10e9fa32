/*
 * Checks the parser through one imaginary tool with two value flags, a switch and three
 * positionals, the last optional. The helper Parse builds a fresh parser for each command line and
 * gathers the exit code, both output texts and the parsed values in an Outcome. The tests then
 * compare these, down to the exact wording of each error.
 */
#include "tools/common/Flags.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The initial values stand for a tool's defaults, so a test can tell a flag left out from one that
// was read. An empty exit means that the tool would go on.
struct Outcome {
    std::optional<int> exit;
    std::string out, err;
    std::string host = "127.0.0.1";
    int port = 5055;
    bool quiet = false;
    std::string input, output, manifest;
};

Outcome Parse(std::vector<const char*> args) {
    Outcome run;
    Flags flags("tool", "usage: tool [--host H] [--port N] [--quiet] INPUT OUTPUT [MANIFEST]\n");
    // Captured in the Outcome instead of being printed, so a test can also assert that nothing was
    // written.
    flags.out = [&](const std::string& t) { run.out += t; };
    flags.err = [&](const std::string& t) { run.err += t; };
    flags.Text("--host", run.host);
    flags.Number("--port", run.port, 0, 65535);
    flags.Switch("--quiet", run.quiet);
    flags.Positional("INPUT", run.input);
    flags.Positional("OUTPUT", run.output);
    flags.Positional("MANIFEST", run.manifest, false);
    // Parsing starts at index 1, as with a real argv, so the program's name has to fill index 0.
    args.insert(args.begin(), "tool");
    run.exit = flags.Parse(static_cast<int>(args.size()), args.data());
    return run;
}

TEST(Flags, ValuesSwitchesAndPositionalsAreReadInAnyOrder) {
    // "out" follows --quiet directly and is still a positional, because a switch takes no value.
    // "::1" shows that a value may begin with a colon.
    Outcome run = Parse({"in", "--port", "0", "--quiet", "out", "--host", "::1", "m"});
    EXPECT_EQ(run.exit, std::nullopt) << run.err;
    EXPECT_EQ(run.port, 0);
    EXPECT_EQ(run.host, "::1");
    EXPECT_TRUE(run.quiet);
    EXPECT_EQ(run.input + "|" + run.output + "|" + run.manifest, "in|out|m");
    EXPECT_EQ(run.out + run.err, "");

    // Flags and the optional positional left out keep what the target held before.
    Outcome defaults = Parse({"in", "out"});
    EXPECT_EQ(defaults.exit, std::nullopt);
    EXPECT_EQ(defaults.port, 5055);
    EXPECT_EQ(defaults.manifest, "");
}

TEST(Flags, HelpPrintsTheUsageAndEveryMistakeEndsWithTwo) {
    for (const char* help : {"--help", "-h"}) {
        Outcome run = Parse({"--port", "abc", help});
        EXPECT_EQ(run.exit, 0) << "asking for the usage wins over a mistake";
        EXPECT_EQ(run.out, "usage: tool [--host H] [--port N] [--quiet] INPUT OUTPUT [MANIFEST]\n");
        EXPECT_EQ(run.err, "");
    }
    // The reason is the first line of the error text; the usage is expected right after it.
    struct Case {
        std::vector<const char*> args;
        const char* reason;
    };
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
        EXPECT_EQ(run.err, std::string(c.reason) + "\nusage: tool [--host H] [--port N] [--quiet] INPUT OUTPUT "
                                                   "[MANIFEST]\n");
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
