#include "game/data/storage/LocalDataCacheObject.h"

#include "game/data/storage/LocalFileHandler.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

void LocalDataCacheObject::UpdateLocalDataCache(const std::string& UID, const std::string& publicID) {
    seqID = UID;
    this->publicID = publicID;
    deviceID = platform::Engine::Require().Device().uniqueIdentifier;
}

std::optional<LocalDataCacheObject> LocalDataCacheObject::LoadLocalDataCache() {
    LocalFileHandler& files = LocalFileHandler::instance();
    if (!files.FileExsist(kFileName)) return std::nullopt;
    const std::string text = files.Load(kFileName);
    auto record = platform::FromJsonText<LocalDataCacheObject>(text);
    if (!record) {
        platform::Log::Warning(std::string(kFileName) +
                               " is not a device record, treated as missing: " + record.error());
        return std::nullopt;
    }
    return std::move(record).value();
}

bool LocalDataCacheObject::SaveLocalDataCache() const {
    return LocalFileHandler::instance().Save(platform::ToJsonText(*this), kFileName);
}
