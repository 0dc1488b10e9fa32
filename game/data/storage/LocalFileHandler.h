#pragma once
// Whole-file text and byte storage in the persistent data folder, and pictures loaded from it.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/Result.h"
#include "platform/engine/Texture.h"

class LocalFileHandler {
public:
    // Receives the new texture, or null when there is no picture file.
    using CachedImageDownloadCallback = std::function<void(platform::TexturePtr)>;

    static LocalFileHandler& instance();

    bool FileExsist(std::string_view fileName) const;
    // The whole text, "" when missing. "MorvaneSave" is checked against "MorvaneSaveKey" and deciphered.
    std::string Load(std::string_view fileName) const;
    // Replace the file. False (with an error line) when it could not be written, e.g. a missing sub-folder.
    bool Save(std::string_view data, std::string_view fileName) const;
    bool Save(std::span<const uint8_t> data, std::string_view fileName) const;
    // Hands a texture (1 x 1 until a PNG or JPEG decodes into it) to the callback; false without a file.
    bool LoadLocalCachedImage(std::string_view fileName, const CachedImageDownloadCallback& callback) const;

private:
    // The folder + "/" + the name, as the log lines show it.
    static std::string FullPath(std::string_view fileName);
    bool Saved(const platform::Status& written, std::string_view fileName) const;
};
