/*
 * Checks that constructing an engine clears its data folder of temporary files left by killed
 * writers and of nothing else. Child processes die in the middle of a write to leave real
 * leftovers, then the folder listing before and after the engine's start is compared. Files of the
 * running process and similarly named ones must survive.
 */
#include "platform/engine/Engine.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Files.h"
#include "platform/core/TemporaryFiles.h"
#include "platform/testing/TestEngine.h"

namespace {

namespace files = platform::files;
using platform::testing::TempFolder;

// A writer in a child process that is killed half-way through its temporary file.
void KillWriterMidWrite(const std::filesystem::path& target) {
    // The interruption is set in the child's copy of memory, so the parent's own writes are
    // unaffected. SIGKILL runs no destructors or exit handlers, which leaves the temporary file
    // where it was.
    const pid_t child = ::fork();
    if (child == 0) {
        files::SetWriteInterruptionForTesting([](const std::filesystem::path&) { return true; });
        (void)files::WriteText(target, "the new text, of which half lands");
        ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Tells death by the signal from the fallback _exit(1). A failed assertion here leaves only
    // this helper, not the calling test.
    ASSERT_TRUE(WIFSIGNALED(status));
}

std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const platform::FileInfo& file : files::ListFiles(folder))
        names.push_back(file.name);
    return names;
}

TEST(EngineStart, RemovesTheTemporaryFilesOfWritersKilledMidWrite) {
    TempFolder device;
    const std::filesystem::path data = device.Path() / "data";
    ASSERT_TRUE(files::WriteText(data / "SystemSetting", "old"));
    for (int kill = 0; kill < 3; ++kill) {
        KillWriterMidWrite(data / "SystemSetting");
        KillWriterMidWrite(data / "banner/123");
    }
    // One finished SystemSetting plus two leftovers from each of three rounds: 1 + 2 * 3 = 7.
    // "banner/123" itself never comes into being.
    ASSERT_EQ(Names(data).size(), 7u);

    // A write of this process, still running, and files the writes never make are not the start's.
    files::SetWriteInterruptionForTesting([](const std::filesystem::path&) { return true; });
    (void)files::WriteText(data / "ClientFlags/flag", "1");
    files::SetWriteInterruptionForTesting(nullptr);
    const std::vector<std::string> others = {"notes.tmp-1", "notes.tmp-x-1", "notes.tmp-1-x"};
    for (const std::string& name : others)
        ASSERT_TRUE(files::WriteText(data / name, "kept"));
    // Listed before the engine starts, because the temporary name is not known in advance; the one
    // entry is the unfinished file.
    const std::vector<std::string> running = Names(data / "ClientFlags");
    ASSERT_EQ(running.size(), 1u);

    {
        platform::EngineOptions options;
        options.dataFolder = data;
        options.logToStderr = false;
        // The constructor does the removal, so no frame needs to run.
        platform::Engine engine(options);
    }
    std::vector<std::string> expected = {"ClientFlags/" + running.front(), "SystemSetting"};
    expected.insert(expected.end(), others.begin(), others.end());
    // The comparison is by position, so the expected names are put in sorted order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(data), expected);
    EXPECT_EQ(files::ReadText(data / "SystemSetting").value(), "old");
}

}  // namespace
