#pragma once
// One pack coming from the content server, or from the download cache when its hash is already there.
// Moves forward in the frame's poll phase; once done it either holds the loaded pack, or says why not: a
// transfer failure in Error(), or bytes that are no pack of the expected name in PackError().
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/AssetPack.h"
#include "platform/engine/PendingOperation.h"
#include "platform/engine/Http.h"

namespace platform {

class AssetPackDownload : public PendingOperation {
public:
    bool IsDone() const override { return done_; }
    // The transfer's share received; 1 once done.
    float Progress() const override;

    const std::string& Url() const { return url_; }
    // The pack's name: as expected by the caller, or else the last segment of the address's path.
    const std::string& PackName() const { return name_; }
    // The cache key; empty for a download that bypasses the cache.
    const std::string& Hash() const { return hash_; }
    bool HighPriority() const { return highPriority_; }

    // Empty when the bytes arrived (or came from the cache). Otherwise the transfer's failure text.
    const std::string& Error() const { return error_; }
    // Why the bytes were refused as a pack; empty when they loaded (or never arrived).
    const std::string& PackError() const { return packError_; }
    // The loaded pack; null unless done and valid.
    const AssetPackPtr& Pack() const { return pack_; }
    bool FromCache() const { return fromCache_; }

private:
    friend class AssetPacks;
    AssetPackDownload() = default;

    std::string url_, name_, hash_, expectedName_;
    bool highPriority_ = false;
    bool done_ = false;
    bool fromCache_ = false;
    std::optional<AssetPackContents> cached_;
    HttpRequestPtr request_;
    std::string error_, packError_;
    AssetPackPtr pack_;
};

using AssetPackDownloadPtr = std::shared_ptr<AssetPackDownload>;

}  // namespace platform
