/*
 * Checks the file functions against real files in a temporary folder, mostly through DataFolder.
 * Each test builds its own folder, so they share only the interruption hook, which the test that
 * sets it also clears.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/core/Files.h"
#include "platform/testing/TestEngine.h"

using namespace platform;
using platform::testing::TempFolder;

TEST(Files, TextRoundTripDropsAByteOrderMarkAndWritesNone) {
    TempFolder tmp;
    DataFolder data(tmp.Path());
    ASSERT_TRUE(data.WriteText("a/b/c.txt", "\xEF\xBB\xBF{\"x\":1}"));
    auto raw = data.ReadBytes("a/b/c.txt");
    ASSERT_TRUE(raw);
    // The mark's 3 bytes and the 7 of {"x":1} make 10, so writing does not strip it; only ReadText
    // does.
    EXPECT_EQ(raw->size(), 10u);  // written as given
    auto text = data.ReadText("a/b/c.txt");
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "{\"x\":1}");
    ASSERT_TRUE(data.WriteText("plain.txt", "中文"));
    EXPECT_EQ(*data.ReadText("plain.txt"), "中文");
}

TEST(Files, NamesWithALeadingSlashStayUnderTheRoot) {
    TempFolder tmp;
    DataFolder data(tmp.Path());
    EXPECT_EQ(data.PathOf("/ClientFlags/x"), tmp.Path() / "ClientFlags/x");
    // An empty name gives the root itself, without a trailing separator.
    EXPECT_EQ(data.PathOf(""), tmp.Path());
}

TEST(Files, MissingFileIsAFailureValue) {
    TempFolder tmp;
    DataFolder data(tmp.Path());
    auto text = data.ReadText("nope");
    EXPECT_FALSE(text);
    EXPECT_FALSE(text.error().empty());
    EXPECT_FALSE(data.Exists("nope"));
    // Deleting is repeatable: a missing path counts as deleted.
    EXPECT_TRUE(data.Delete("nope"));
}

TEST(Files, AnInterruptedSaveLeavesTheOldFileWhole) {
    TempFolder tmp;
    DataFolder data(tmp.Path());
    ASSERT_TRUE(data.WriteText("SystemSetting", "old content"));
    // The hook is process-wide, so it is on for just this one save. Left on, it would break the
    // writes of later tests.
    files::SetWriteInterruptionForTesting([](const std::filesystem::path&) { return true; });
    auto status = data.WriteText("SystemSetting", "new content that never fully lands");
    files::SetWriteInterruptionForTesting(nullptr);
    EXPECT_FALSE(status);
    // The half-written bytes went to the temporary file, so the old text must come back complete.
    EXPECT_EQ(*data.ReadText("SystemSetting"), "old content");
}

TEST(Files, ListAndDeleteFolders) {
    TempFolder tmp;
    DataFolder data(tmp.Path());
    // Written out of order, so that the positions checked below show the sorting.
    ASSERT_TRUE(data.WriteText("banner/2", "b"));
    ASSERT_TRUE(data.WriteText("banner/1", "a"));
    ASSERT_TRUE(data.WriteText("banner/sub/3", "c"));
    auto list = data.ListFiles("banner");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "1");
    EXPECT_EQ(list[2].name, "sub/3");
    EXPECT_EQ(list[0].size, 1u);
    // A positive time shows that stat filled the field, since its default is the epoch.
    EXPECT_GT(list[0].lastAccess.time_since_epoch().count(), 0);
    ASSERT_TRUE(data.Delete("banner"));
    EXPECT_FALSE(data.Exists("banner"));
}

TEST(Files, PrivateWritesAreOwnerOnly) {
    TempFolder tmp;
    auto file = tmp.Path() / "userDataCache";
    std::string secret = "x";
    ASSERT_TRUE(files::WriteBytesPrivate(file, {reinterpret_cast<const uint8_t*>(secret.data()), secret.size()}));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask drops the file-type bits and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}
