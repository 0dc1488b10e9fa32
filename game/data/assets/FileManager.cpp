/*
 * Turns asset names into loaded assets by asking the bundle manager for a pack and a name, and
 * gives access to the text files kept for client flags. Most loaders fix the pack and pass the
 * name on; the texture and text loaders work out the pack from the folder part of a path. Icons
 * take one step more, being converted into UI atlases that are cached per engine. A failed lookup
 * comes back as null, so callers test the result. The flag functions at the end use the engine's
 * persistent data or ClientFlag and no packs.
 */
#include "game/data/assets/FileManager.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "game/data/storage/ClientFlag.h"
#include "game/data/storage/FileNameCheck.h"
#include "game/fighters/avatar/AvatarController.h"
#include "game/startup/AssetBundleManager.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SpriteAtlasData.h"

namespace {

using Manager = AssetBundles::AssetBundleManager;

// The UI atlas made from each pack atlas, kept per engine so that one asset gives one atlas.
struct IconAtlases {
    // Keyed by the address of the pack atlas. The weak pointer tells whether that atlas still
    // lives without keeping it alive, while the converted atlas is held here until a later call to
    // ToImageAtlas drops the expired entry.
    std::map<const platform::SpriteAtlasData*,
             std::pair<std::weak_ptr<platform::SpriteAtlasData>, platform::ImageAtlasPtr>>
        made;
};

// The data must not be null, which LoadIcon ensures. A second call with the same living data
// returns the very same atlas, so its users share one object.
platform::ImageAtlasPtr ToImageAtlas(const platform::SpriteAtlasDataPtr& data) {
    auto& made = platform::Engine::Require().Single<IconAtlases>().made;
    // A pack unloaded since may have left its address to a new atlas.
    std::erase_if(made, [](const auto& entry) { return entry.second.first.expired(); });
    // The lookup has to follow the purge above; otherwise a reused address could return the atlas
    // of an unloaded pack.
    if (auto it = made.find(data.get()); it != made.end()) return it->second.second;
    auto atlas = std::make_shared<platform::ImageAtlas>();
    atlas->name = data->name;
    atlas->texture = data->texture;
    // Rectangles, borders and padding are carried over unscaled, since the new atlas uses the same
    // texture.
    for (const auto& s : data->sprites) {
        platform::AtlasImageData sprite;
        sprite.name = s.name;
        sprite.x = s.x;
        sprite.y = s.y;
        sprite.width = s.width;
        sprite.height = s.height;
        sprite.borderLeft = s.borderLeft;
        sprite.borderRight = s.borderRight;
        sprite.borderTop = s.borderTop;
        sprite.borderBottom = s.borderBottom;
        sprite.paddingLeft = s.paddingLeft;
        sprite.paddingRight = s.paddingRight;
        sprite.paddingTop = s.paddingTop;
        sprite.paddingBottom = s.paddingBottom;
        atlas->AddSprite(std::move(sprite));
    }
    // Entered once all sprites are in, so the cache holds no half-filled atlas.
    made.emplace(data.get(), std::make_pair(std::weak_ptr<platform::SpriteAtlasData>(data), atlas));
    return atlas;
}

// Gives the template stored in the pack, not a copy for the scene; OpenSocialPanel, for one,
// clones what LoadUI returns.
FileManager::TemplatePtr Template(const char* pack, const std::string& name) {
    return Manager::GetAsset<platform::SceneObject>(pack, name);
}

}  // namespace

FileManager::TemplatePtr FileManager::LoadAvatar(const std::string& name) {
    return Template("avatar", name);
}
FileManager::TemplatePtr FileManager::LoadBackground(const std::string& name) {
    return Template("background", name);
}
FileManager::TemplatePtr FileManager::LoadSlash(const std::string& name) {
    return Template("slash", name);
}
FileManager::TemplatePtr FileManager::LoadWeapon(const std::string& name) {
    return Template("weapon", name);
}
FileManager::TemplatePtr FileManager::LoadDamageVolume(const std::string& name) {
    return Template("damagevolume", name);
}
FileManager::TemplatePtr FileManager::LoadSceneObject(const std::string& name) {
    return Template("sceneobject", name);
}
FileManager::TemplatePtr FileManager::LoadNPC(const std::string& name) {
    return Template("npc", name);
}
FileManager::TemplatePtr FileManager::LoadFX(const std::string& name) {
    return Template("fx", name);
}
FileManager::TemplatePtr FileManager::LoadCamera(const std::string& name) {
    return Template("camera", name);
}
FileManager::TemplatePtr FileManager::LoadUI(const std::string& name) {
    return Template("ui", name);
}
FileManager::TemplatePtr FileManager::LoadCutScene(const std::string& name) {
    return Template("cutscene", name);
}
FileManager::TemplatePtr FileManager::LoadVoice(const std::string& name) {
    return Template("voice", name);
}

platform::AudioClipDataPtr FileManager::LoadSFX(const std::string& name) {
    return Manager::GetAsset<platform::AudioClipData>("sfx", name);
}
platform::AudioClipDataPtr FileManager::LoadBGM(const std::string& name) {
    return Manager::GetAsset<platform::AudioClipData>("bgm", name);
}
// The language is itself the asset name within the one language pack.
platform::TextAssetPtr FileManager::LoadTC(const std::string& language) {
    return Manager::GetAsset<platform::TextAsset>("language", language);
}

platform::ImageAtlasPtr FileManager::LoadIcon(const std::string& id) {
    auto data = Manager::GetAsset<platform::SpriteAtlasData>("icon", id);
    // A missing icon stops here, because the conversion reads its data without a test.
    return data ? ToImageAtlas(data) : nullptr;
}

// Splits at the last slash: with prefix texture_, the path UI/Items/Sword asks pack
// texture_ui/items for Sword. The folder is lowered to match the pack name, while the asset name
// keeps its case.
template <typename T>
std::shared_ptr<T> FileManager::FromPathPack(const std::string& prefix, const std::string& path) {
    const auto cut = path.rfind('/');
    // A path without a slash names no pack, so it gives null without asking the manager.
    if (cut == std::string::npos) return nullptr;
    return Manager::GetAsset<T>(prefix + platform::ToLowerAscii(path.substr(0, cut)), path.substr(cut + 1));
}

platform::TexturePtr FileManager::LoadTexture(const std::string& id) {
    return FromPathPack<platform::PixelTexture>("texture_", id);
}
platform::TexturePtr FileManager::Load3DTexture(const std::string& id) {
    return FromPathPack<platform::PixelTexture>("texture3d_", id);
}
platform::TextAssetPtr FileManager::LoadTextAsset(const std::string& name) {
    return FromPathPack<platform::TextAsset>("text_", name);
}

platform::AnimationClipDataPtr FileManager::LoadAnimation(const std::string& name) {
    auto clip = Manager::GetAsset<platform::AnimationClipData>("animation", name);
    // A missing clip is logged and still returned as null, so the log does not replace the
    // caller's test.
    if (!clip) platform::Log::Info("Missing: animation/" + name);
    return clip;
}

// Tries the variant for the gender first and the plain name second. For wave and gender 1 that is
// wave_m, then wave; the log line appears when both are missing. Any gender other than 0 takes the
// _m ending.
platform::AnimationClipDataPtr FileManager::LoadSocialAnimation(const std::string& name, int gender) {
    auto clip =
        Manager::GetAsset<platform::AnimationClipData>("animation", name + (gender == 0 ? "_f" : "_m"));
    if (!clip) clip = Manager::GetAsset<platform::AnimationClipData>("animation", name);
    if (!clip) platform::Log::Info("Missing: social animation/" + name);
    return clip;
}

// Gender 1 picks the boy's body and 0 the girl's; any other value gives null before a pack is
// asked. The second argument is ignored. The result belongs to the template itself, not to a
// clone.
AvatarController* FileManager::LoadAvatarController(int gender, int) {
    const char* body = gender == 1 ? kBoyBaseBody : gender == 0 ? kGirlBaseBody : nullptr;
    if (!body) return nullptr;
    TemplatePtr model = LoadAvatar(body);
    return model ? model->GetComponent<AvatarController>() : nullptr;
}

// Returns the load operation, not the asset, so the caller has to wait for it to finish.
platform::AssetLoadOperationPtr FileManager::LoadAvatarAsync(const std::string& name) {
    return Manager::LoadAssetAsync<platform::SceneObject>("avatar", name);
}
platform::AssetLoadOperationPtr FileManager::LoadWeaponAsync(const std::string& name) {
    return Manager::LoadAssetAsync<platform::SceneObject>("weapon", name);
}

// Lists the names of the files under ClientFlags, the most recently accessed first, and logs each
// in that order.
std::vector<std::string> FileManager::FileTraverse() {
    std::vector<FileSet> sets;
    for (const auto& info : platform::Engine::Require().PersistentData().ListFiles("ClientFlags")) {
        // The date sorted by is the last access, cut to whole milliseconds, although the field it
        // goes into is called modifyDate.
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(info.lastAccess.time_since_epoch());
        sets.push_back({info.name, platform::DateTime::FromUnixMilliseconds(ms.count())});
    }
    // Being stable, the sort leaves files with equal times in the order ListFiles gave them.
    std::stable_sort(sets.begin(), sets.end(),
                     [](const FileSet& a, const FileSet& b) { return a.modifyDate > b.modifyDate; });
    std::vector<std::string> names;
    for (const auto& set : sets) {
        platform::Log::Info(set.filename);
        names.push_back(set.filename);
    }
    return names;
}

// The path is used as a flag name, so reading goes through ClientFlag and not through the file
// list above.
std::string FileManager::LoadText(const std::string& filePath) {
    return ClientFlag::GetStr(filePath);
}

void FileManager::DeleteTextFile(const std::string& filename) {
    // The check comes before the name is joined to the directory, so a refused name reaches no
    // file.
    if (!IsPlainFileName(filename, "FileManager")) return;
    auto deleted =
        platform::Engine::Require().PersistentData().Delete(std::string(ClientFlag::dir) + filename);
    // A failed deletion is logged with its reason and not reported to the caller.
    if (!deleted) platform::Log::Warning("FileManager could not delete " + filename + ": " + deleted.error());
}
