/*
 * Reads and writes files in the engine's persistent data folder and logs how text loads and saves
 * went. A missing file is logged as information and a failed read as an error, but a text load
 * gives an empty string for both. The two Save overloads hand their status to Saved, which turns
 * it into a log line and a bool. One file name is treated specially on loading: its text is
 * checked against a digest kept in a second file and then decrypted.
 */
#include "game/data/storage/LocalFileHandler.h"

#include <memory>

#include "game/server/BuildSettings.h"
#include "game/server/DeEncode.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace {

const platform::DataFolder& Folder() {
    return platform::Engine::Require().PersistentData();
}

}  // namespace

LocalFileHandler& LocalFileHandler::instance() {
    return platform::Engine::Require().Single<LocalFileHandler>();
}

std::string LocalFileHandler::FullPath(std::string_view fileName) {
    // Used for log messages only; access to the files goes through the folder with the relative
    // name.
    return Folder().RootText() + "/" + std::string(fileName);
}

bool LocalFileHandler::FileExsist(std::string_view fileName) const {
    const auto path = Folder().PathOf(fileName);
    // A folder with this name does not count, so loads are not tried on one.
    return platform::files::Exists(path) && !platform::files::IsFolder(path);
}

std::string LocalFileHandler::Load(std::string_view fileName) const {
    if (!FileExsist(fileName)) {
        platform::Log::Info(FullPath(fileName) + " load nothing.");
        return "";
    }
    auto read = Folder().ReadText(fileName);
    std::string text;
    if (read)
        text = std::move(read).value();
    else
        platform::Log::Error("load file failed " + FullPath(fileName) + ": " + read.error());

    // Save has no counterpart to this step and writes its data as given, so the text must reach it
    // already encrypted.
    if (!text.empty() && fileName == "MorvaneSave") {
        // The digest belongs to the stored, still encrypted text, so it is checked before
        // decrypting. The nested call has a different file name and therefore does not enter this
        // branch again.
        const std::string digest = Load("MorvaneSaveKey");
        if (DeEncode::VerifyMd5Hash(text, digest)) {
            const BuildSettings& settings = BuildSettings::Current();
            // A failed decryption gives empty text, which a caller cannot tell from a missing
            // file.
            text = DeEncode::Decrypt(text, settings.localDataKey, settings.localDataIV).value_or("");
        } else {
            platform::Log::Error("MorvaneSaveKey Verify Failed!");
            text.clear();
        }
    }
    platform::Log::Info("load file " + FullPath(fileName));
    return text;
}

bool LocalFileHandler::Saved(const platform::Status& written, std::string_view fileName) const {
    if (!written) {
        platform::Log::Error("save file failed " + FullPath(fileName) + ": " + written.error());
        return false;
    }
    platform::Log::Info("save file " + FullPath(fileName));
    return true;
}

bool LocalFileHandler::Save(std::string_view data, std::string_view fileName) const {
    return Saved(Folder().WriteText(fileName, data), fileName);
}

bool LocalFileHandler::Save(std::span<const uint8_t> data, std::string_view fileName) const {
    return Saved(Folder().WriteBytes(fileName, data), fileName);
}

// The result says whether the file was there, not whether it held a picture. A callback, if set,
// runs before this returns, with null for a missing file.
bool LocalFileHandler::LoadLocalCachedImage(std::string_view fileName,
                                            const CachedImageDownloadCallback& callback) const {
    if (!FileExsist(fileName)) {
        platform::Log::Info(FullPath(fileName) + " load nothing.");
        if (callback) callback(nullptr);
        return false;
    }
    // Shared ownership lets a callback keep the texture after this call.
    auto texture = std::make_shared<platform::PixelTexture>(1, 1, platform::TextureFormat::ARGB32, false);
    texture->wrapMode = platform::TextureWrapMode::Clamp;
    texture->filterMode = platform::FilterMode::Bilinear;
    // A failed read becomes an empty span below, so it ends the same way as bytes that are no
    // picture.
    auto bytes = Folder().ReadBytes(fileName);
    // Bytes that are no picture leave the decoder's placeholder; the texture is handed over all the same.
    texture->LoadImage(bytes ? std::span<const uint8_t>(*bytes) : std::span<const uint8_t>());
    if (callback) callback(texture);
    return true;
}
