#pragma once
// Assets by kind: which pack holds which kind, and the asset's name in it. Every loader asks the asset-pack
// manager for one asset and gives nothing when the name is empty, the pack is not loaded or the asset is
// missing; only the two animation loaders log that. Callers skip what they wanted to show.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/engine/AnimationClipData.h"
#include "platform/engine/AssetPackLoader.h"
#include "platform/engine/AudioClipData.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TextAsset.h"
#include "platform/engine/Texture.h"
#include "platform/ui/ImageAtlas.h"

class AvatarController;

class FileManager {
public:
    using TemplatePtr = std::shared_ptr<platform::SceneObject>;

    // One file of the client-flag folder, for FileTraverse.
    struct FileSet {
        std::string filename;
        // The file's last access time.
        platform::DateTime modifyDate;
    };

    // Base bodies in the pack "avatar", by ClientData.AvatarGender.
    static constexpr const char* kBoyBaseBody = "PM_AVATAR_999_Arena";
    static constexpr const char* kGirlBaseBody = "PF_AVATAR_999_Arena";

    // Object templates from the fixed pack of their kind, by asset name.
    static TemplatePtr LoadAvatar(const std::string& name);
    static TemplatePtr LoadBackground(const std::string& name);
    static TemplatePtr LoadSlash(const std::string& name);
    static TemplatePtr LoadWeapon(const std::string& name);
    static TemplatePtr LoadDamageVolume(const std::string& name);
    static TemplatePtr LoadSceneObject(const std::string& name);
    static TemplatePtr LoadNPC(const std::string& name);
    static TemplatePtr LoadFX(const std::string& name);
    static TemplatePtr LoadCamera(const std::string& name);
    static TemplatePtr LoadUI(const std::string& name);
    static TemplatePtr LoadCutScene(const std::string& name);
    static TemplatePtr LoadVoice(const std::string& name);
    static platform::AudioClipDataPtr LoadSFX(const std::string& name);
    static platform::AudioClipDataPtr LoadBGM(const std::string& name);
    static platform::TextAssetPtr LoadTC(const std::string& language);

    // The icon atlas `id` of the pack "icon", as the UI toolkit's atlas (the same one for the same asset).
    static platform::ImageAtlasPtr LoadIcon(const std::string& id);

    // A path folder + "/" + asset, cut at its last "/": the asset from "texture_", "texture3d_" or "text_"
    // followed by the folder in lower case. A path without "/" names no pack and gives nothing.
    static platform::TexturePtr LoadTexture(const std::string& id);
    static platform::TexturePtr Load3DTexture(const std::string& id);
    static platform::TextAssetPtr LoadTextAsset(const std::string& name);

    // The clip from the pack "animation"; when absent, logs "Missing: animation/" + name.
    static platform::AnimationClipDataPtr LoadAnimation(const std::string& name);
    // name + "_f" for gender 0, name + "_m" for any other, then name itself; when neither is there, logs
    // "Missing: social animation/" + name.
    static platform::AnimationClipDataPtr LoadSocialAnimation(const std::string& name, int gender);
    // The model component of the base body for gender 1 (boy) or 0 (girl); null for any other gender or a
    // missing template. `mode` changes nothing.
    static AvatarController* LoadAvatarController(int gender, int mode);

    // Asynchronous template loads from "avatar" and "weapon"; ask the finished operation for the asset.
    static platform::AssetLoadOperationPtr LoadAvatarAsync(const std::string& name);
    static platform::AssetLoadOperationPtr LoadWeaponAsync(const std::string& name);

    // The files of the client-flag folder, most recently used first, each logged.
    static std::vector<std::string> FileTraverse();
    // The text flag of that key (ClientFlag.GetStr).
    static std::string LoadText(const std::string& filePath);
    // Deletes the client-flag file; a name that is no plain file name deletes nothing, with a warning.
    static void DeleteTextFile(const std::string& filename);

private:
    template <typename T>
    static std::shared_ptr<T> FromPathPack(const std::string& prefix, const std::string& path);
};
