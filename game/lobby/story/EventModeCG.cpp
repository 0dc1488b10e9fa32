// The story pictures: memory cache by address for the run, disk cache "/cg/" for later runs.
#include <filesystem>

#include "game/lobby/story/EventMode.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Http.h"

void EventMode::LoadCG(platform::TextureImage* cg, const std::string& url) {
    platform::Handle<platform::TextureImage> target;
    if (cg) target = cg->HandleOf<platform::TextureImage>();
    RunTask(LoadCGTask(target, url));
}

platform::Task EventMode::LoadCGTask(platform::Handle<platform::TextureImage> target, std::string url) {
    bool save = true;
    platform::TexturePtr texture;
    auto& cache = cachedBanners();
    if (auto it = cache.find(url); it != cache.end()) {
        texture = it->second;
    } else {
        const std::string fileName = CacheFileName(url);
        const std::filesystem::path file = std::filesystem::path(cacheDir) / fileName;
        platform::HttpClient& http = platform::Engine::Require().Http();
        platform::HttpRequestPtr request;
        if (platform::files::Exists(file)) {
            request = http.Get(cacheWWW + fileName);
            save = false;
            platform::Log::Info("[PreloadCG][Cached] " + url);
        } else {
            platform::Log::Info("[PreloadCG]" + url);
            request = http.Get(url);
        }
        co_await request;
        auto picture = std::make_shared<platform::PixelTexture>();
        // An error status or bytes that are no picture are a failed download, never cached.
        const bool ok = request->Succeeded() && picture->LoadImage(request->Bytes());
        if (!ok) {
            platform::Log::Warning("Download CG failed! url:" + url);
            // A cache file that cannot be shown is dropped, so the next showing downloads again.
            if (!save) (void)platform::files::Delete(file);
        } else {
            // Of two overlapping loads of one address the first to finish keeps its texture.
            auto [stored, fresh] = cache.emplace(url, picture);
            texture = stored->second;
            if (fresh && save) {
                // Written whole: a temporary file, then renamed.
                if (platform::Status written = platform::files::WriteBytes(file, request->Bytes()); !written)
                    platform::Log::Warning("Story picture not cached: " + written.error());
            }
        }
    }
    if (platform::TextureImage* widget = target.Get(); widget && texture) widget->SetMainTexture(texture);
    co_await platform::NextFrame{};
}
