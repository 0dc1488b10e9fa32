/*
 * Tests the zip reader, the in-memory archive, the extractor and the writer against each other and
 * against outside tools. Archives come from the writer itself, from the command-line zip program,
 * or from bytes altered on purpose. Tests that touch the disk work in a temporary folder of their
 * own and compare directory listings as well as contents, so stray files are noticed. Tests that
 * need an outside program or an optional codec skip themselves, or skip that one check, when it is
 * absent.
 */
#include "platform/core/Zip.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include "tests/support/HeapPeak.h"
#include "tests/support/ZipWithMethod.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Copies the characters only; a string literal's closing zero is not part of the content.
std::vector<uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// A fresh folder per test, removed afterwards.
class TempDir {
public:
    // The counter keeps folders of one process apart, and the random number keeps apart test
    // processes that run at the same time.
    TempDir() {
        static std::atomic<int> counter{0};
        std::random_device random;
        path_ = fs::temp_directory_path() /
                ("platform-zip-" + std::to_string(random()) + "-" + std::to_string(counter++));
        fs::create_directories(path_);
    }
    ~TempDir() {
        // The error_code overload does not throw on a filesystem error, which matters in a
        // destructor: an exception leaving it would end the whole test run.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Opening the stream this way truncates an existing file, so a loop can reuse one name. The stream
// is closed on return, so the caller can read the file at once.
void WriteFile(const fs::path& file, std::span<const uint8_t> bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as empty, so comparing with non-empty content also proves
// that the file exists. For an expected empty file use fs::file_size instead.
std::vector<uint8_t> ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every path under root, relative, sorted.
std::vector<std::string> Listing(const fs::path& root) {
    std::vector<std::string> names;
    // The iterator throws when root does not exist, so callers need a folder that is there. Links
    // to folders are listed but not followed.
    for (auto& e : fs::recursive_directory_iterator(root))
        names.push_back(e.path().lexically_relative(root).string());
    std::sort(names.begin(), names.end());
    return names;
}

// The name goes into the shell command unquoted, so pass plain literals only.
bool HaveCommand(const char* name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// Returns zero only when both the cd and the command succeed. The quotes allow spaces in the
// folder's path, but the path must not contain a single quote.
int RunIn(const fs::path& dir, const std::string& command) {
    return std::system(("cd '" + dir.string() + "' && " + command).c_str());
}

// Repeatable content, so a test can rebuild the expected bytes instead of storing them. The
// shifted term keeps the data from repeating every 256 bytes: byte 0 is 0, while byte 256 is 0 ^ 2
// = 2.
std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>((i * 131) ^ (i >> 7));
    return bytes;
}

// Covers short text, a folder, binary data, an empty file and a long run of one letter. The names
// are not in alphabetical order, so a reader that sorted them would fail the comparison.
std::vector<ZipEntry> SampleEntries() {
    return {
        {"readme.txt", false, Bytes("hello zip")},
        {"data/", true, {}},
        {"data/blob.bin", false, Pattern(70000)},
        {"data/empty.txt", false, {}},
        {"z-last.txt", false, Bytes(std::string(5000, 'z'))},
    };
}

void ExpectSameEntries(const std::vector<ZipEntry>& got, const std::vector<ZipEntry>& want) {
    // A failed ASSERT leaves only this helper, not the calling test, but it keeps the loop from
    // indexing past the end of a shorter result.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(got[i].name, want[i].name);
        EXPECT_EQ(got[i].isFolder, want[i].isFolder);
        EXPECT_EQ(got[i].bytes, want[i].bytes);
    }
}

TEST(Zip, WrittenArchiveReadsBackInOrder) {
    auto entries = SampleEntries();
    auto bytes = WriteZipToMemory(entries);
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    auto read = ReadZipFromMemory(*bytes);
    ASSERT_TRUE(read.ok()) << read.error();
    ExpectSameEntries(*read, entries);

    // Same entries, same bytes: the builder is reproducible.
    auto again = WriteZipToMemory(entries);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(*again, *bytes);

    // The file variants must give the same entries as the memory variants above.
    TempDir dir;
    auto file = dir.path() / "out.zip";
    auto written = WriteZip(file, entries);
    ASSERT_TRUE(written.ok()) << written.error();
    auto fromFile = ReadZip(file);
    ASSERT_TRUE(fromFile.ok()) << fromFile.error();
    ExpectSameEntries(*fromFile, entries);
    // An outside reader accepts it too.
    if (HaveCommand("unzip")) {
        // The -t option makes unzip unpack each entry and check its checksum without writing
        // files.
        EXPECT_EQ(RunIn(dir.path(), "unzip -tqq out.zip >/dev/null"), 0);
    }
}

TEST(Zip, WriterEdgeCases) {
    // An archive with no entries is valid and reads back as an empty list, unlike an input of zero
    // bytes, which BrokenArchivesAreFailures expects to fail.
    auto empty = WriteZipToMemory({});
    ASSERT_TRUE(empty.ok()) << empty.error();
    auto read = ReadZipFromMemory(*empty);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_TRUE(read->empty());

    auto duplicate = WriteZipToMemory({{"a.txt", false, Bytes("1")}, {"a.txt", false, Bytes("2")}});
    EXPECT_FALSE(duplicate.ok());
    // A trailing slash marks a folder, so a file entry with content under such a name must be
    // refused.
    EXPECT_FALSE(WriteZipToMemory({{"dir/", false, Bytes("x")}}).ok());

    // A folder given without its slash gets one.
    auto folder = WriteZipToMemory({{"dir", true, {}}});
    ASSERT_TRUE(folder.ok()) << folder.error();
    auto folderRead = ReadZipFromMemory(*folder);
    ASSERT_TRUE(folderRead.ok() && folderRead->size() == 1);
    EXPECT_EQ((*folderRead)[0].name, "dir/");
    EXPECT_TRUE((*folderRead)[0].isFolder);
}

TEST(Zip, ReadsArchiveMadeByZipCommand) {
    if (!HaveCommand("zip")) GTEST_SKIP() << "zip command not installed";
    TempDir dir;
    std::string big(200000, 'x');
    // Every 97th letter is replaced, so the text is not one single run. At i = 97 the letter is
    // 'a' + 19 = 't'.
    for (size_t i = 0; i < big.size(); i += 97)
        big[i] = static_cast<char>('a' + i % 26);
    WriteFile(dir.path() / "second.txt", Bytes("second"));
    WriteFile(dir.path() / "sub" / "big.txt", Bytes(big));
    WriteFile(dir.path() / "first.bin", Pattern(1000));
    // Names in the order given; "sub" without -r stores just the folder entry.
    ASSERT_EQ(RunIn(dir.path(), "zip -q made.zip first.bin sub sub/big.txt second.txt"), 0);

    auto read = ReadZip(dir.path() / "made.zip");
    ASSERT_TRUE(read.ok()) << read.error();
    ExpectSameEntries(*read, {{"first.bin", false, Pattern(1000)},
                              {"sub/", true, {}},
                              {"sub/big.txt", false, Bytes(big)},
                              {"second.txt", false, Bytes("second")}});
}

TEST(Zip, PasswordProtectedArchive) {
    if (!HaveCommand("zip")) GTEST_SKIP() << "zip command not installed";
    TempDir dir;
    WriteFile(dir.path() / "secret.txt", Bytes(std::string(3000, 's') + "end"));
    ASSERT_EQ(RunIn(dir.path(), "zip -q -P opensesame locked.zip secret.txt"), 0);
    auto archive = dir.path() / "locked.zip";

    auto good = ReadZip(archive, "opensesame");
    ASSERT_TRUE(good.ok()) << good.error();
    ASSERT_EQ(good->size(), 1u);
    EXPECT_EQ((*good)[0].bytes, Bytes(std::string(3000, 's') + "end"));

    // A missing password and a wrong one must behave alike: the error names the entry, and no file
    // appears under its final name.
    for (std::optional<std::string> password :
         {std::optional<std::string>(), std::optional<std::string>("wrong")}) {
        SCOPED_TRACE(password.value_or("(none)"));
        auto bad = ReadZip(archive, password);
        EXPECT_FALSE(bad.ok());
        EXPECT_NE(bad.error().find("secret.txt"), std::string::npos) << bad.error();
        // The braces fill only the password, the first member of the options; the size cap keeps
        // its default.
        auto extracted = ExtractZip(archive, dir.path() / "out", {password});
        EXPECT_FALSE(extracted.ok());
        EXPECT_FALSE(fs::exists(dir.path() / "out" / "secret.txt"));
    }

    // Uses the same output folder as the failed attempts, which must not get in the way of a later
    // good one.
    auto extracted = ExtractZip(archive, dir.path() / "out", {"opensesame"});
    ASSERT_TRUE(extracted.ok()) << extracted.error();
    EXPECT_EQ(ReadFile(dir.path() / "out" / "secret.txt"), Bytes(std::string(3000, 's') + "end"));
}

TEST(Zip, BrokenArchivesAreFailures) {
    TempDir dir;
    auto good = WriteZipToMemory({{"text.txt", false, Bytes(std::string(50000, 'q') + "tail")}});
    ASSERT_TRUE(good.ok());

    // The header and the 8-letter name end at byte 38, so bytes 40 to 47 are changed. The
    // directory at the end stays intact, and the damage can show only when the entry itself is
    // read.
    std::vector<uint8_t> corrupted = *good;
    // Inside the deflated data, past the 30-byte local header and the name.
    for (size_t i = 40; i < 48; ++i)
        corrupted[i] ^= 0x5a;
    // Half the file loses the central directory, which a zip archive keeps at its end.
    std::vector<uint8_t> truncated(good->begin(), good->begin() + static_cast<long>(good->size() / 2));
    // The end record takes at least 22 bytes, so dropping 5 leaves it incomplete although the
    // entry's data is whole.
    std::vector<uint8_t> endCut(good->begin(), good->end() - 5);

    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"no bytes", {}},
        {"not a zip", Bytes("this is plainly not an archive, just some text")},
        {"truncated", truncated},
        {"end record cut", endCut},
        {"damaged data", corrupted},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        auto r = ReadZipFromMemory(bytes);
        EXPECT_FALSE(r.ok());
        // The caller must get some text even when the failure is not one libzip describes.
        EXPECT_FALSE(r.error().empty());

        auto file = dir.path() / "broken.zip";
        WriteFile(file, bytes);
        EXPECT_FALSE(ReadZip(file).ok());
        auto extracted = ExtractZip(file, dir.path() / "out");
        EXPECT_FALSE(extracted.ok());
    }
    // Nothing half-written stays behind, not even the temporary file.
    if (fs::exists(dir.path() / "out")) {
        EXPECT_TRUE(Listing(dir.path() / "out").empty());
    }

    auto missing = ReadZip(dir.path() / "no-such.zip");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("no-such.zip"), std::string::npos) << missing.error();
    EXPECT_FALSE(ExtractZip(dir.path() / "no-such.zip", dir.path() / "out").ok());
}

TEST(Zip, ExtractWritesFilesAndFolders) {
    TempDir dir;
    auto archive = dir.path() / "pack.zip";
    ASSERT_TRUE(WriteZip(archive, SampleEntries()).ok());
    auto out = dir.path() / "deep" / "out";
    // A file from an earlier run is replaced, not appended to.
    WriteFile(out / "readme.txt", Bytes("old content that is longer"));

    auto report = ExtractZip(archive, out);
    ASSERT_TRUE(report.ok()) << report.error();
    // Five entries but four files: the "data/" folder is not counted.
    EXPECT_EQ(report->written, 4);
    EXPECT_TRUE(report->skipped.empty());
    // The exact listing also shows that no temporary file is left beside the targets.
    EXPECT_EQ(Listing(out), (std::vector<std::string>{"data", "data/blob.bin", "data/empty.txt", "readme.txt",
                                                      "z-last.txt"}));
    EXPECT_EQ(ReadFile(out / "readme.txt"), Bytes("hello zip"));
    EXPECT_EQ(ReadFile(out / "data" / "blob.bin"), Pattern(70000));
    // ReadFile would return nothing for a missing file too, whereas file_size throws, so this
    // proves the empty file was created.
    EXPECT_EQ(fs::file_size(out / "data" / "empty.txt"), 0u);
}

TEST(Zip, ExtractSkipsNamesThatLeaveTheFolder) {
    TempDir dir;
    // Two levels deep, so that "../evil.txt" would land in "a" and "../../evil.txt" in the
    // temporary folder itself, both covered by the last listing.
    auto out = dir.path() / "a" / "out";
    // An absolute path inside the temporary folder, so that a wrong write would appear in the
    // listing instead of elsewhere on the machine.
    const std::string absolute = (dir.path() / "absolute.txt").string();
    const std::vector<std::string> unsafe = {
        "../evil.txt", "../../evil.txt", "sub/../../evil.txt",    "sub/..",      "..",         absolute,
        "/evil.txt",   "..\\evil.txt",   "sub\\..\\..\\evil.txt", "C:/evil.txt", "c:evil.txt",
    };
    // Folder entries are held to the same rule; the last two name nothing inside the folder.
    const std::vector<std::string> unsafeFolders = {"../up/", "./", "//"};
    // Single-dot segments are harmless and are dropped, so the second file ends up as
    // "dot/kept.txt".
    std::vector<ZipEntry> entries = {{"good.txt", false, Bytes("good")},
                                     {"./dot/./kept.txt", false, Bytes("k")}};
    for (const auto& name : unsafe)
        entries.push_back({name, false, Bytes("evil")});
    for (const auto& name : unsafeFolders)
        entries.push_back({name, true, {}});
    auto bytes = WriteZipToMemory(entries);
    ASSERT_TRUE(bytes.ok()) << bytes.error();
    auto archive = dir.path() / "evil.zip";
    WriteFile(archive, *bytes);

    auto report = ExtractZip(archive, out);
    ASSERT_TRUE(report.ok()) << report.error();
    EXPECT_EQ(report->written, 2);
    auto skipped = unsafe;
    skipped.insert(skipped.end(), unsafeFolders.begin(), unsafeFolders.end());
    // Skipped names are reported as stored and in archive order, 11 files and then 3 folders.
    // "sub/.." is among them although it resolves to the folder itself, because one ".." segment
    // is enough to refuse a name.
    EXPECT_EQ(report->skipped, skipped);
    EXPECT_EQ(Listing(out), (std::vector<std::string>{"dot", "dot/kept.txt", "good.txt"}));
    // Nothing landed beside or above the folder.
    EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"a", "a/out", "a/out/dot", "a/out/dot/kept.txt",
                                                             "a/out/good.txt", "evil.zip"}));
}

TEST(Zip, ExtractSkipsLinks) {
    if (!HaveCommand("zip")) GTEST_SKIP() << "zip command not installed";
    TempDir dir;
    auto src = dir.path() / "src";
    WriteFile(src / "plain.txt", Bytes("plain"));
    // The link's target does not exist; creating and storing a link does not need it.
    fs::create_symlink("../../outside.txt", src / "link.txt");
    // -y stores the link itself (Unix mode with the link type) rather than what it points to.
    ASSERT_EQ(RunIn(src, "zip -q -y ../links.zip plain.txt link.txt"), 0);

    auto out = dir.path() / "out";
    auto report = ExtractZip(dir.path() / "links.zip", out);
    ASSERT_TRUE(report.ok()) << report.error();
    EXPECT_EQ(report->written, 1);
    EXPECT_EQ(report->skipped, (std::vector<std::string>{"link.txt"}));
    EXPECT_EQ(Listing(out), (std::vector<std::string>{"plain.txt"}));

    // A link already in the folder does not carry entries out of it.
    fs::create_directories(dir.path() / "elsewhere");
    fs::create_directory_symlink(dir.path() / "elsewhere", out / "escape");
    auto bytes = WriteZipToMemory({{"escape/x.txt", false, Bytes("x")}, {"y.txt", false, Bytes("y")}});
    ASSERT_TRUE(bytes.ok());
    WriteFile(dir.path() / "through.zip", *bytes);
    auto through = ExtractZip(dir.path() / "through.zip", out);
    ASSERT_TRUE(through.ok()) << through.error();
    // A skipped entry does not end the extraction: y.txt comes after it and must still be written.
    EXPECT_EQ(through->skipped, (std::vector<std::string>{"escape/x.txt"}));
    EXPECT_TRUE(fs::is_empty(dir.path() / "elsewhere"));
    EXPECT_EQ(ReadFile(out / "y.txt"), Bytes("y"));
}

TEST(Zip, SizeCapStopsBeforeWriting) {
    TempDir dir;
    auto archive = dir.path() / "big.zip";
    ASSERT_TRUE(WriteZip(archive, {{"one.bin", false, Pattern(600)}, {"two.bin", false, Pattern(600)}}).ok());

    auto out = dir.path() / "out";
    ZipExtractOptions tight;
    // Each file has 600 bytes, so 1000 would admit either one alone but not their sum of 1200.
    tight.maxTotalBytes = 1000;
    auto stopped = ExtractZip(archive, out, tight);
    ASSERT_FALSE(stopped.ok());
    EXPECT_NE(stopped.error().find("limit"), std::string::npos) << stopped.error();
    // With a running check alone one.bin would already be here. Listing throws on a missing
    // folder, so this also needs ExtractZip to create the folder before it refuses.
    EXPECT_TRUE(Listing(out).empty());

    EXPECT_FALSE(ReadZip(archive, {}, 1000).ok());
    // The cap is inclusive: 1199 fails by one byte and 1200, the exact total, passes.
    EXPECT_FALSE(ReadZip(archive, {}, 1199).ok());
    EXPECT_TRUE(ReadZip(archive, {}, 1200).ok());

    ZipExtractOptions exact;
    exact.maxTotalBytes = 1200;
    auto fits = ExtractZip(archive, out, exact);
    ASSERT_TRUE(fits.ok()) << fits.error();
    EXPECT_EQ(fits->written, 2);
}

// The entry name is fixed because DeclareFirstSize and the ZipArchive read below look it up by the
// same text.
std::vector<uint8_t> OneEntryWith(zip_int32_t method, const std::vector<uint8_t>& content) {
    return testsupport::ZipWithMethods({{"table.json", content, method}});
}

// Changes only the size the archive claims; the compressed content stays as it was.
void DeclareFirstSize(std::vector<uint8_t>& zip, uint32_t size) {
    ASSERT_TRUE(testsupport::DeclareEntrySize(zip, "table.json", size));
}

// Small archives that would inflate far beyond their size: a method other than store and deflate, a
// deflated entry declaring more than deflate can give, and an honest one past the default cap. Each is
// refused by every reader before its content is held, and reading stays far below 64 MiB.
TEST(Zip, HostileArchivesAreRefusedSmall) {
    // The 1 asks whether libzip can compress with bzip2, which is needed to build the test
    // archive.
    if (!zip_compression_method_supported(ZIP_CM_BZIP2, 1)) GTEST_SKIP() << "libzip without bzip2";
    std::vector<uint8_t> bzip2 = OneEntryWith(ZIP_CM_BZIP2, std::vector<uint8_t>(1 << 20, 'a'));
    // 500 MiB is also above the default cap, yet the expected error is about the method, so the
    // method has to be checked before the cap.
    DeclareFirstSize(bzip2, 500u << 20);
    std::vector<uint8_t> overclaimed = OneEntryWith(ZIP_CM_DEFLATE, Pattern(4000));
    // About 4000 stored bytes times 1032 is roughly 4 million, far below the claimed 524,288,000.
    // The expected error again requires this check to come before the cap.
    DeclareFirstSize(overclaimed, 500u << 20);
    const std::vector<uint8_t> pastCap =
        OneEntryWith(ZIP_CM_DEFLATE, std::vector<uint8_t>(kZipDefaultMaxBytes + 1, 0));
    // Holds the archives by reference, so the vectors above must outlive the table.
    struct Case {
        const char* what;
        const std::vector<uint8_t>& archive;
        const char* error;
    };
    const Case cases[] = {
        {"bzip2", bzip2, "compression method 12"},
        {"declares more than deflate gives", overclaimed, "declares more than it can hold"},
        {"past the default cap", pastCap, "size limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Keeps the inputs themselves small; 64 MiB of zeros deflates to about 65 KB, just under
        // this bound.
        ASSERT_LT(c.archive.size(), 80u << 10);
        TempDir dir;
        const fs::path file = dir.path() / "hostile.zip";
        WriteFile(file, c.archive);
        // Measuring starts after the archive is built and written, so the peak covers the three
        // ways of reading and not the setup.
        HeapPeak::Reset();
        auto read = ReadZipFromMemory(c.archive);
        ASSERT_FALSE(read.ok());
        EXPECT_NE(read.error().find(c.error), std::string::npos) << read.error();
        auto extracted = ExtractZip(file, dir.path() / "out");
        ASSERT_FALSE(extracted.ok());
        EXPECT_NE(extracted.error().find(c.error), std::string::npos) << extracted.error();
        EXPECT_TRUE(Listing(dir.path() / "out").empty());
        auto archive = ZipArchive::Open(c.archive);
        // Opening succeeds because the directory is well formed; the refusal belongs to reading
        // the entry.
        ASSERT_TRUE(archive.ok()) << archive.error();
        uint64_t budget = kZipDefaultMaxBytes;
        EXPECT_FALSE(archive->Read("table.json", budget).ok());
        EXPECT_LT(HeapPeak::PeakAbove(), size_t{64} << 20);
    }
}

// An entry is inflated into one buffer of its size: reading 8 MiB holds about 8 MiB, never a buffer
// grown by doubling beside the one it outgrew.
TEST(Zip, AnEntryIsReadIntoItsFinalBufferOnce) {
    const std::vector<uint8_t> content = Pattern(8 << 20);
    // Stored and deflated content must both meet the same memory bound.
    for (const zip_int32_t method : {ZIP_CM_STORE, ZIP_CM_DEFLATE}) {
        SCOPED_TRACE(method);
        const std::vector<uint8_t> archive = OneEntryWith(method, content);
        HeapPeak::Reset();
        auto read = ReadZipFromMemory(archive);
        // Taken right after the read, before the assertions can allocate memory of their own.
        const size_t peak = HeapPeak::PeakAbove();
        ASSERT_TRUE(read.ok()) << read.error();
        EXPECT_EQ((*read)[0].bytes, content);
        // The bound is 9 MiB for 8 MiB of content. Growing by doubling would hold the old 4 MiB
        // and the new 8 MiB together, 12 MiB in all.
        EXPECT_LT(peak, content.size() + (1 << 20));
    }
}

}  // namespace
}  // namespace platform
