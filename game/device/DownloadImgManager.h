#pragma once
// Pictures from web addresses (banners) put into UI textures. Every downloaded picture is kept as it came
// in "banner/" under the persistent data folder, named by the decimal text of the address's stable 32-bit
// hash, and read from there on later requests; a request may also keep the decoded picture in memory.
// Only the latest address asked for a texture is applied to it:
//
//   DownloadImgManager::GetInstance()->DownloadImg(row.bannerURL, img0, loadingSprite, true);
//
// One persistent instance per engine, on a kept object "DownloadImgManager"; its requests run on the
// persistent task host, so they outlive the scene that asked.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Task.h"
#include "platform/engine/Texture.h"

namespace platform {
class SceneObject;
class TextureImage;
}  // namespace platform

class DownloadImgManager : public platform::Component {
public:
    static constexpr const char* kObjectName = "DownloadImgManager";
    static constexpr const char* kFolder = "banner";

    // Made on first use (also again after its object was destroyed).
    static DownloadImgManager* GetInstance();

    // The persistent data folder + "/banner/", and the same as an escaped file:// address; set on waking.
    std::string bannerDirectory;
    std::string bannerFileUrl;
    // The memory copies by address.
    std::map<std::string, platform::TexturePtr> banner;
    // The address most recently asked for each texture, while that request is pending.
    std::map<std::weak_ptr<platform::TextureImage>, std::string, std::owner_less<>> DownloadImgTable;

    // Starts loading on the persistent task host and returns at once. `loadingSprite` (may be null) is
    // shown while the picture is on its way; `needCache` keeps the decoded picture in memory as well.
    void DownloadImg(const std::string& url, platform::TextureImage* container,
                     platform::SceneObject* loadingSprite = nullptr, bool needCache = false);
    bool IsDownloading(const platform::TextureImage* container) const;
    const std::map<std::string, platform::TexturePtr>& GetBannerList() const { return banner; }

    // The disk copy's file name for an address: the hash as signed decimal text.
    static std::string CacheFileName(std::string_view url);

protected:
    void WhenWoken() override;

private:
    platform::Task Load(std::string url, platform::Handle<platform::TextureImage> container,
                        platform::Handle<platform::SceneObject> loadingSprite, bool needCache);
    // Clears the texture's pending address when it is still `url`; true when it was.
    bool ClearPending(const platform::Handle<platform::TextureImage>& container, const std::string& url);
};
