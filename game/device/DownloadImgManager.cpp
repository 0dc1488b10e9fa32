#include "game/device/DownloadImgManager.h"

#include <utility>
#include <vector>

#include "game/services/CoroutineHub.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FileAddress.h"
#include "platform/engine/Http.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/TextureImage.h"

namespace {

struct DownloadImgManagerSlot {
    platform::Handle<DownloadImgManager> instance;
};

// Makes sure the folder exists; true when a copy of the picture is already there.
bool PrepareCache(const std::string& cachePath) {
    const platform::DataFolder& data = platform::Engine::Require().PersistentData();
    data.CreateFolder(DownloadImgManager::kFolder);
    return data.Exists(cachePath);
}

void SaveCopy(const std::string& cachePath, const std::vector<uint8_t>& bytes) {
    if (auto written = platform::Engine::Require().PersistentData().WriteBytes(cachePath, bytes); !written)
        platform::Log::Warning("banner cache not written: " + written.error());
}

void SetShown(const platform::Handle<platform::SceneObject>& object, bool shown) {
    if (platform::SceneObject* o = object.Get()) o->SetActive(shown);
}

}  // namespace

DownloadImgManager* DownloadImgManager::GetInstance() {
    auto& slot = platform::Engine::Require().Single<DownloadImgManagerSlot>();
    if (DownloadImgManager* manager = slot.instance.Get(); manager && !manager->Object().IsDestroyed())
        return manager;
    platform::SceneObject* object = platform::CreateObject(kObjectName);
    platform::Scenes().KeepAcrossScenes(object);
    auto* manager = object->AddComponent<DownloadImgManager>();
    slot.instance = manager->HandleOf<DownloadImgManager>();
    return manager;
}

void DownloadImgManager::WhenWoken() {
    const std::string root = platform::Engine::Require().PersistentData().RootText();
    bannerDirectory = root + "/" + kFolder + "/";
    bannerFileUrl = platform::FileAddress(bannerDirectory);
}

std::string DownloadImgManager::CacheFileName(std::string_view url) {
    return std::to_string(platform::StableTextHash(url));
}

void DownloadImgManager::DownloadImg(const std::string& url, platform::TextureImage* container,
                                     platform::SceneObject* loadingSprite, bool needCache) {
    platform::Handle<platform::TextureImage> texture;
    if (container) texture = container->HandleOf<platform::TextureImage>();
    platform::Handle<platform::SceneObject> sprite;
    if (loadingSprite) sprite = loadingSprite->GetHandle();
    CoroutineHub::GetInstance()->RunTask(Load(url, texture, sprite, needCache));
}

bool DownloadImgManager::IsDownloading(const platform::TextureImage* container) const {
    for (const auto& [texture, url] : DownloadImgTable)
        if (texture.lock().get() == container) return true;
    return false;
}

bool DownloadImgManager::ClearPending(const platform::Handle<platform::TextureImage>& container,
                                      const std::string& url) {
    auto it = DownloadImgTable.find(container.Weak());
    if (it == DownloadImgTable.end() || it->second != url) return false;
    DownloadImgTable.erase(it);
    return true;
}

platform::Task DownloadImgManager::Load(std::string url, platform::Handle<platform::TextureImage> container,
                                        platform::Handle<platform::SceneObject> loadingSprite,
                                        bool needCache) {
    platform::TextureImage* texture = container.Get();
    if (url.empty() || !texture) co_return;

    // This manager may be gone by the time the request ends (a test's engine, a destroyed object): every
    // later step goes through the handle.
    platform::Handle<DownloadImgManager> self = HandleOf<DownloadImgManager>();
    DownloadImgTable[container.Weak()] = url;
    if (!texture->Object().ActiveSelf()) texture->Object().SetActive(true);
    SetShown(loadingSprite, true);

    platform::TexturePtr picture;
    if (auto kept = banner.find(url); kept != banner.end()) {
        picture = kept->second;
    } else {
        // No reference is held across the wait: the frame keeps values only.
        const std::string fileName = CacheFileName(url);
        const std::string cachePath = std::string(kFolder) + "/" + fileName;
        bool fromDisk = PrepareCache(cachePath);
        std::string address = fromDisk ? bannerFileUrl + fileName : url;
        auto decoded = std::make_shared<platform::PixelTexture>();
        for (;;) {
            platform::HttpRequestPtr request = platform::Engine::Require().Http().Get(address);
            co_await request;
            DownloadImgManager* manager = self.Get();
            if (!manager) co_return;
            if (request->Succeeded() && decoded->LoadImage(request->Bytes())) {
                if (!fromDisk) SaveCopy(cachePath, request->Bytes());
                break;
            }
            if (fromDisk) {
                // A damaged copy (a write cut off half-way) would be read again on every showing and the
                // banner stay blank for good: it goes, and the address is fetched again.
                platform::Log::Warning("banner cache damaged, fetched again: " + url);
                (void)platform::Engine::Require().PersistentData().Delete(cachePath);
                fromDisk = false;
                address = url;
                continue;
            }
            // A body that is no picture is a failed download too: it must not stay on disk for good.
            platform::Log::Warning("download failed: " + url);
            SetShown(loadingSprite, false);
            manager->ClearPending(container, url);
            co_return;
        }
        DownloadImgManager* manager = self.Get();
        decoded->name = fileName;
        picture = decoded;
        if (needCache && !manager->banner.contains(url)) manager->banner[url] = picture;
    }

    co_await platform::NextFrame{};
    SetShown(loadingSprite, false);
    DownloadImgManager* manager = self.Get();
    if (!manager) co_return;
    // A newer request for this texture is on its way: that one is applied instead.
    if (!manager->ClearPending(container, url)) co_return;
    if (platform::TextureImage* target = container.Get()) target->SetMainTexture(picture);
}
