// Every program refuses a bad command line at the start: exit code 2 and a line naming the flag.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/core/Files.h"
#include "platform/testing/TestEngine.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {

// An exit of -1 means that the program did not start or was ended by a signal, so it can't be
// mistaken for a real exit code.
struct Outcome {
    int exit = -1;
    std::string err;
};

// Starts the program as a child process, waits for its end and returns its exit code with all it
// wrote to stderr. There is no time limit, so a program that accepted the command line and kept
// serving would hold up the test.
Outcome RunProgram(const std::string& program, const std::vector<std::string>& args,
               const std::filesystem::path& folder) {
    const std::filesystem::path errFile = folder / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // Truncated on opening, so cases that share a folder don't read each other's errors.
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The pointers refer to the caller's strings, which live past the call; the casts are needed
    // because posix_spawn takes non-const char pointers.
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    // The argument list has to end with a null pointer.
    argv.push_back(nullptr);
    pid_t pid = 0;
    Outcome run;
    // Returns an error number instead of setting errno, and takes the path as it is, without
    // searching PATH.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    if (auto text = platform::files::ReadText(errFile)) run.err = *text;
    return run;
}

TEST(Programs, ABadCommandLineEndsEachProgramAtOnceWithTwoNamingTheFlag) {
    platform::testing::TempFolder temp("programs");
    struct Case {
        const char* program;
        std::vector<std::string> args;
        std::string line;
    };
    // Each line is only the start of the expected message, so some leave out its end. The
    // temporary folder exists but holds no masterdata/, which sets its case apart from a folder
    // that is missing.
    const Case cases[] = {
        {PROGRAM_CLIENT, {"--frames", ""}, "client: --frames needs a whole number"},
        {PROGRAM_CLIENT, {"--frames", "99999999999999999999"}, "client: --frames needs a whole number"},
        {PROGRAM_CLIENT, {"--give-up-after", "soon"}, "client: --give-up-after needs a number"},
        {PROGRAM_CLIENT, {"--stop-at", "9_Nowhere"}, "client: --stop-at "},
        {PROGRAM_CLIENT, {"--colour"}, "client: unknown flag --colour"},
        {PROGRAM_GAME_SERVER, {"--archive", "/nonexistent"}, "game_server: --archive names no file: /nonexistent"},
        {PROGRAM_GAME_SERVER, {"--host", "256.0.0.1"}, "game_server: --host \"256.0.0.1\" is no IPv4 address"},
        {PROGRAM_GAME_SERVER, {"--fixtures", "/nonexistent"}, "game_server: --fixtures names no folder"},
        {PROGRAM_GAME_SERVER, {"--fixtures", temp.Path().string()}, "game_server: --fixtures names a folder without masterdata/"},
        {PROGRAM_LOCAL_STACK, {"--host", "256.0.0.1"}, "local_stack: --host \"256.0.0.1\" is no IPv4 address"},
        {PROGRAM_LOCAL_STACK, {"--fixtures", "/nonexistent"}, "local_stack: --fixtures names no folder"},
        {PROGRAM_BATTLE_AGREEMENT, {"--fixtures", "/nonexistent"}, "battle_agreement: --fixtures names no folder"},
        {PROGRAM_BATTLE_AGREEMENT, {"--kind", "all"}, "battle_agreement: --kind takes stage, ranked or both"},
        {PROGRAM_CHAT_SERVER, {"--colour", "red"}, "chat_server: unknown flag --colour"},
        {PROGRAM_CHAT_SERVER, {"--port", "70000"}, "chat_server: --port needs a whole number from 0 to 65535"},
        {PROGRAM_CHAT_SERVER, {"--host", "256.0.0.1"}, "chat_server: --host \"256.0.0.1\" is no IPv4 address"},
        {PROGRAM_REALTIME_SERVER, {"--host", "256.0.0.1"}, "realtime_server: --host \"256.0.0.1\" is no IPv4 address"},
        {PROGRAM_MASTERDATA_BUILDER, {"/nonexistent", "out.zip"}, "masterdata_builder: INPUT_FOLDER names no folder"},
        {PROGRAM_PACK_BUILDER, {"/nonexistent", "out"}, "pack_builder: SOURCE_FOLDER names no folder"},
    };
    for (const Case& c : cases) {
        const Outcome run = RunProgram(c.program, c.args, temp.Path());
        // Exit code 2 marks a usage error, as opposed to the 1 of a program that failed at its
        // work.
        EXPECT_EQ(run.exit, 2) << c.line << "\n" << run.err;
        EXPECT_TRUE(run.err.starts_with(c.line)) << run.err;
    }
}

// Holds a UDP port open with a plain socket and starts the chat service on it.
TEST(Programs, TheChatServiceOnATakenPortNamesItself) {
    platform::testing::TempFolder temp("programs");
    const int taken = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero here, so the system picks a free one and no fixed number can clash
    // with another process.
    ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    // Reads back the port that was picked, in network byte order; ntohs turns it round for the
    // command line.
    getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length);
    const Outcome run = RunProgram(PROGRAM_CHAT_SERVER, {"--port", std::to_string(ntohs(address.sin_port))}, temp.Path());
    // Closed only after the program has ended, since the port must stay taken for the whole run.
    close(taken);
    EXPECT_EQ(run.exit, 1);
    EXPECT_NE(run.err.find("chat_server: the chat service cannot listen on 127.0.0.1:"), std::string::npos) << run.err;
    // Without its first letter the word is found whether it is written with a capital or not.
    EXPECT_EQ(run.err.find("ultiplayer"), std::string::npos) << run.err;
}

}  // namespace
