/*
 * Moves the device record between memory and its JSON file. Updating changes memory only, so a
 * caller that wants the new ids kept has to save afterwards. Loading builds a separate record and
 * leaves existing ones alone.
 */
#include "game/data/storage/LocalDataCacheObject.h"

#include <span>

#include "game/data/storage/LocalFileHandler.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

void LocalDataCacheObject::UpdateLocalDataCache(const std::string& UID, const std::string& publicID) {
    seqID = UID;
    // The parameter hides the member of the same name, so this-> is required.
    this->publicID = publicID;
    deviceID = platform::Engine::Require().Device().uniqueIdentifier;
}

std::optional<LocalDataCacheObject> LocalDataCacheObject::LoadLocalDataCache() {
    LocalFileHandler& files = LocalFileHandler::instance();
    if (!files.FileExsist(kFileName)) return std::nullopt;
    const std::string text = files.Load(kFileName);
    // Ids absent from the text stay empty and still make a record, while an id of the wrong type
    // is an error.
    auto record = platform::FromJsonText<LocalDataCacheObject>(text);
    if (!record) {
        platform::Log::Warning(std::string(kFileName) +
                               " is not a device record, treated as missing: " + record.error());
        return std::nullopt;
    }
    return std::move(record).value();
}

bool LocalDataCacheObject::SaveLocalDataCache() const {
    // The record names the account this device logs in with: readable by its owner only, and its content
    // never goes to the log.
    const platform::DataFolder& folder = platform::Engine::Require().PersistentData();
    // The span passed below only views these bytes, so the string must live until the write
    // returns.
    const std::string text = platform::ToJsonText(*this);
    // Used in place of LocalFileHandler::Save, which goes through the folder's ordinary write and
    // does not ask for a private file.
    const platform::Status written = platform::files::WriteBytesPrivate(
        folder.PathOf(kFileName),
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    if (!written) {
        platform::Log::Error("save file failed " + folder.RootText() + "/" + kFileName + ": " +
                             written.error());
        return false;
    }
    platform::Log::Info("save file " + folder.RootText() + "/" + kFileName);
    return true;
}
