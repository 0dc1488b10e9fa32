/*
 * Exercises saving, loading and picture loading against the persistent data folder of a test
 * engine. The fixture brings up the engine and fetches the shared handler; the tests then plant or
 * inspect files through the engine's data folder, so handler results are compared with what is
 * really on disk. Load returns "" for a missing file, for an empty one and for a save that fails
 * its check, so the log lines are what tells these cases apart. The closing test runs two engines
 * to show that the one handler follows the current engine's folder.
 */
#include "game/data/storage/LocalFileHandler.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <cctype>
#include <vector>

#include "game/server/BuildSettings.h"
#include "game/server/DeEncode.h"
#include "platform/core/Files.h"
#include "platform/testing/TestEngine.h"

namespace {

using platform::LogLevel;

class LocalFileHandlerTest : public ::testing::Test {
protected:
    const platform::DataFolder& Folder() { return engine->PersistentData(); }
    std::string Path(const std::string& name) { return Folder().RootText() + "/" + name; }
    // ASSERT_TRUE returns from this helper alone: a failed write is recorded as a test failure,
    // but the calling test carries on.
    void Write(const std::string& name, const std::string& text) {
        ASSERT_TRUE(Folder().WriteText(name, text));
    }

    // The save file as the game once wrote it: enciphered text and the MD5 of that text.
    void WriteSave(const std::string& plain, bool upperCaseDigest = false) {
        const BuildSettings& settings = BuildSettings::Current();
        auto cipher = DeEncode::EncryptString(plain, settings.localDataKey, settings.localDataIV);
        // Has to stop here on failure, because the lines below dereference the result.
        ASSERT_TRUE(cipher);
        Write("MorvaneSave", *cipher);
        std::string digest = DeEncode::GetMd5Hash(*cipher);
        // Turns the hex letters a to f into capitals and leaves the digits as they are. The cast
        // to unsigned char matters because toupper is undefined for negative char values.
        if (upperCaseDigest)
            for (char& c : digest)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        Write("MorvaneSaveKey", digest);
    }

    // Members are initialised in declaration order, so the engine is up before the handler is
    // fetched.
    platform::testing::TestEngine engine;
    LocalFileHandler& files = LocalFileHandler::instance();
};

TEST_F(LocalFileHandlerTest, MissingFileLoadsAsNothing) {
    EXPECT_FALSE(files.FileExsist("absent.txt"));
    EXPECT_EQ(files.Load("absent.txt"), "");
    // A missing file is an ordinary case and is logged at Info level, without the "load file"
    // line.
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Info, Path("absent.txt") + " load nothing."));
    EXPECT_FALSE(engine.Log().AnyContains("load file"));
}

TEST_F(LocalFileHandlerTest, EmptyFileLoadsAsEmptyTextWithTheLoadLine) {
    Write("empty.txt", "");
    EXPECT_TRUE(files.FileExsist("empty.txt"));
    EXPECT_EQ(files.Load("empty.txt"), "");
    // The returned text is "" just as for a missing file; this line is the difference.
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Info, "load file " + Path("empty.txt")));
    EXPECT_FALSE(engine.Log().AnyContains("load nothing."));
}

TEST_F(LocalFileHandlerTest, SaveReplacesTheWholeFileAndLoadReadsItBack) {
    ASSERT_TRUE(files.Save(std::string_view("a much longer first text"), "note.txt"));
    // In UTF-8 this text takes 6 bytes against 24 for the first one, so a save that did not cut
    // the old file short would leave a visible tail.
    ASSERT_TRUE(files.Save(std::string_view("短い"), "note.txt"));
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Info, "save file " + Path("note.txt")));
    EXPECT_EQ(files.Load("note.txt"), "短い");
    // No byte-order mark is written.
    EXPECT_EQ(platform::files::ReadBytes(Folder().PathOf("note.txt"))->size(), std::string("短い").size());

    // The zero byte would end a C string and 0xFF cannot occur in UTF-8, so this passes only if
    // the bytes are written and read back raw.
    const std::vector<uint8_t> bytes = {0, 1, 2, 0xFF};
    ASSERT_TRUE(files.Save(bytes, "blob.bin"));
    EXPECT_EQ(*Folder().ReadBytes("blob.bin"), bytes);
}

TEST_F(LocalFileHandlerTest, LoadAcceptsAByteOrderMark) {
    // EF BB BF is the UTF-8 byte-order mark, and Load drops it so that the text starts at the
    // brace. The last hex escape ends there too, since "{" is no hex digit.
    Write("bom.txt", "\xEF\xBB\xBF{\"a\":\"b\"}");
    EXPECT_EQ(files.Load("bom.txt"), "{\"a\":\"b\"}");
}

TEST_F(LocalFileHandlerTest, SaveThatCannotWriteFailsWithoutACrash) {
    // The sub-folder is made first because Save reports failure when it is missing.
    ASSERT_TRUE(Folder().CreateFolder("ClientFlags"));
    EXPECT_TRUE(files.Save(std::string_view("x"), "ClientFlags/key"));
    EXPECT_EQ(files.Load("ClientFlags/key"), "x");

    // A folder is not a file: it cannot be loaded or replaced.
    EXPECT_FALSE(files.FileExsist("ClientFlags"));
    EXPECT_EQ(files.Load("ClientFlags"), "");
    // The failed save logs "save file failed" plus the path. The success line has the path
    // directly after "save file ", so the two checks below cannot match the same line.
    EXPECT_FALSE(files.Save(std::string_view("x"), "ClientFlags"));
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Info, Path("ClientFlags") + " load nothing."));
    EXPECT_TRUE(engine.Log().AnyContains("save file failed " + Path("ClientFlags")));
    EXPECT_FALSE(engine.Log().Contains(LogLevel::Info, "save file " + Path("ClientFlags")));
    // The failed save has left the folder and its content in place.
    EXPECT_EQ(files.Load("ClientFlags/key"), "x");
}

TEST_F(LocalFileHandlerTest, SaveFileWithAMatchingDigestIsDeciphered) {
    // Both spellings of the digest must be accepted, so the comparison may not depend on letter
    // case. The log is cleared in each round, or the second round could pass on the load line of
    // the first.
    for (bool upperCaseDigest : {false, true}) {
        engine.Log().Clear();
        WriteSave("{\"saved\":\"遊戲\"}", upperCaseDigest);
        EXPECT_EQ(files.Load("MorvaneSave"), "{\"saved\":\"遊戲\"}");
        EXPECT_FALSE(engine.Log().AnyContains("Verify Failed"));
        EXPECT_TRUE(engine.Log().Contains(LogLevel::Info, "load file " + Path("MorvaneSave")));
    }
}

TEST_F(LocalFileHandlerTest, SaveFileWithAWrongOrMissingDigestReadsAsNothing) {
    WriteSave("secret");
    // Replaces just the digest; the enciphered text from WriteSave stays intact, so the mismatch
    // alone makes Load return "".
    Write("MorvaneSaveKey", "00000000000000000000000000000000");
    EXPECT_EQ(files.Load("MorvaneSave"), "");
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Error, "MorvaneSaveKey Verify Failed!"));

    engine.Log().Clear();
    // Without the key file two lines are expected: the missing key file at Info level and the
    // failed check at Error level.
    ASSERT_TRUE(Folder().Delete("MorvaneSaveKey"));
    EXPECT_EQ(files.Load("MorvaneSave"), "");
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Info, Path("MorvaneSaveKey") + " load nothing."));
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Error, "MorvaneSaveKey Verify Failed!"));
}

TEST_F(LocalFileHandlerTest, SaveFileThatDoesNotDecipherReadsAsNothing) {
    // The digest matches, but the text is no cipher text.
    Write("MorvaneSave", "plain words");
    Write("MorvaneSaveKey", DeEncode::GetMd5Hash(std::string_view("plain words")));
    // The failure now comes from deciphering. Load logs it and returns "", so the caller sees the
    // same result as for a digest mismatch.
    EXPECT_EQ(files.Load("MorvaneSave"), "");
    EXPECT_TRUE(engine.Log().AnyContains("A Cryptographic error occurred: "));
}

TEST_F(LocalFileHandlerTest, OtherFilesAreNotCheckedAgainstADigest) {
    // No key file exists in this test. A name that merely begins with "MorvaneSave" is read as
    // plain text.
    Write("MorvaneSave.bak", "plain");
    EXPECT_EQ(files.Load("MorvaneSave.bak"), "plain");
    // An empty save file gives "" without a failed check, although there is no digest to compare
    // it with.
    Write("MorvaneSave", "");
    EXPECT_EQ(files.Load("MorvaneSave"), "");
    EXPECT_FALSE(engine.Log().AnyContains("Verify Failed"));
}

// Encodes a plain grey picture as JPEG in memory. The pixel buffer takes 3 bytes per pixel, so 5 x
// 4 pixels need 60 bytes.
std::vector<uint8_t> JpegBytes(int width, int height) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width * height * 3), 0x80);
    std::vector<uint8_t> out;
    // The encoder takes a C function pointer, so the lambda cannot capture and gets the output
    // vector through the context pointer. It appends because the encoder may deliver its output in
    // several pieces.
    auto append = [](void* context, void* data, int size) {
        auto* o = static_cast<std::vector<uint8_t>*>(context);
        o->insert(o->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    stbi_write_jpg_to_func(append, &out, width, height, 3, rgb.data(), 90);
    return out;
}

TEST_F(LocalFileHandlerTest, CachedPicturesLoadIntoAClampedBilinearTexture) {
    platform::PixelTexture source(3, 2);
    source.Fill({10, 20, 30, 255});
    // One corner pixel differs from the fill, so a picture that came back flipped or mirrored
    // would fail the pixel checks at the end.
    source.SetPixel(2, 1, {200, 100, 50, 255});
    ASSERT_TRUE(Folder().CreateFolder("banner"));
    ASSERT_TRUE(files.Save(source.EncodeToPNG(), "banner/a.png"));
    ASSERT_TRUE(files.Save(JpegBytes(5, 4), "banner/b.jpg"));

    struct Case {
        const char* file;
        int width, height;
    };
    for (const Case& c : {Case{"banner/a.png", 3, 2}, Case{"banner/b.jpg", 5, 4}}) {
        platform::TexturePtr got;
        int calls = 0;
        EXPECT_TRUE(files.LoadLocalCachedImage(c.file, [&](platform::TexturePtr t) {
            got = std::move(t);
            ++calls;
        }));
        // The callback must have run exactly once by the time the call returns; the texture checks
        // below depend on that.
        ASSERT_EQ(calls, 1);
        ASSERT_TRUE(got) << c.file;
        EXPECT_EQ(got->Width(), c.width);
        EXPECT_EQ(got->Height(), c.height);
        EXPECT_EQ(got->Format(), platform::TextureFormat::ARGB32);
        EXPECT_FALSE(got->HasMipmaps());
        EXPECT_EQ(got->wrapMode, platform::TextureWrapMode::Clamp);
        EXPECT_EQ(got->filterMode, platform::FilterMode::Bilinear);
    }
    // PNG is lossless, so its colours can be compared exactly. The JPEG is checked for size and
    // settings alone.
    platform::TexturePtr png;
    files.LoadLocalCachedImage("banner/a.png", [&](platform::TexturePtr t) { png = std::move(t); });
    EXPECT_EQ(png->GetPixel(2, 1).r, 200);
    EXPECT_EQ(png->GetPixel(0, 0).g, 20);
}

TEST_F(LocalFileHandlerTest, CachedPictureThatIsNoPictureIsStillHandedOver) {
    Write("junk.png", "these bytes are no picture");
    platform::TexturePtr got;
    // True means that a file was found, not that it decoded: the callback still gets a texture
    // that is not null.
    EXPECT_TRUE(files.LoadLocalCachedImage("junk.png", [&](platform::TexturePtr t) { got = std::move(t); }));
    EXPECT_TRUE(got);
}

TEST_F(LocalFileHandlerTest, MissingCachedPictureGivesFalseAndNothing) {
    bool called = false;
    // Starts out non-null, so the check for null below proves that the callback replaced it.
    platform::TexturePtr got = std::make_shared<platform::PixelTexture>();
    EXPECT_FALSE(files.LoadLocalCachedImage("banner/none.png", [&](platform::TexturePtr t) {
        called = true;
        got = std::move(t);
    }));
    EXPECT_TRUE(called);
    EXPECT_FALSE(got);
    EXPECT_TRUE(engine.Log().Contains(Path("banner/none.png") + " load nothing."));
    // Without a callback as well.
    EXPECT_FALSE(files.LoadLocalCachedImage("banner/none.png", nullptr));
}

TEST(LocalFileHandlerEngineTest, EachEngineHasItsOwnFolder) {
    platform::testing::TestEngine first;
    LocalFileHandler::instance().Save(std::string_view("one"), "x.txt");
    // The newer engine becomes the current one, and the same handler now looks in its folder,
    // where x.txt does not exist.
    platform::testing::TestEngine second;
    EXPECT_FALSE(LocalFileHandler::instance().FileExsist("x.txt"));
    // Makes the first engine current again, which brings its file back into view.
    platform::Engine::Scope scope(*first);
    EXPECT_EQ(LocalFileHandler::instance().Load("x.txt"), "one");
}

}  // namespace
