#pragma once
// The controller of the download scene "1_Download", which the title scene opens after log-in. It fetches
// the asset packs from the content address of the client information while the progress page shows how
// far it is and loading banners rotate above it; then it reads the captions again, marks the room's next
// start as a first start, shows "Loading" and opens "5_MyRoom" half a second later. A player without a
// character gets the seven first packs, then the character-creation window while the rest download; the
// room opens once the character is made.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Task.h"

namespace platform {
class Scene;
class SceneObject;
class TextureImage;
}  // namespace platform

class AvatarMode;
class DownloadPage;
class MsgBoxPanel;

class DownloadMode : public platform::Component {
public:
    static constexpr const char* kSceneName = "1_Download";
    // A manifest that does not arrive is asked for again after kFirstManifestRetrySeconds of real time,
    // twice as long each next time, kMaxManifestAttempts times in all; then the packs are given up.
    static constexpr int kMaxManifestAttempts = 3;
    static constexpr double kFirstManifestRetrySeconds = 1;
    // The cross-fade's step per frame.
    static constexpr float kFadeStep = 0.01f;
    // The box shown when the manifest never arrives or a pack still fails after its re-loads; its button
    // runs the pack preparation again. The room opens only once every pack is in.
    static constexpr const char* kPackFailedTitle = "資源下載";
    static constexpr const char* kPackFailed = "資源下載失敗\n請在網路環境良好的地方再試一次";
    // The same box when the device could not store what was downloaded (a full disk).
    static constexpr const char* kPackNotStored = "資源儲存失敗\n請確認裝置的儲存空間足夠後再試一次";

    // Class-wide, in the current engine; false at start. Set by the title scene on log-in: true when
    // the player still has to make a character.
    static bool& isOpenAvatar();

    // Which banner texture is shown: 0 for img0, 1 for img1.
    int currentImg = 0;
    // The loading-banner row shown next.
    int loadingBannerListIndex = 0;

    platform::Handle<AvatarMode> avatarMode;
    platform::Handle<DownloadPage> DLPage;
    platform::Handle<MsgBoxPanel> msgBoxPanel;
    // Two banner textures over each other, each inside a parent that is shown or hidden.
    platform::Handle<platform::TextureImage> img0;
    platform::Handle<platform::TextureImage> img1;

    // The scene's content: the UI root with the progress page, the banners, the character-creation window
    // and the message box, and the object "DownloadMode" with this controller.
    static void BuildScene(platform::Scene& scene);

    platform::Task InitFirstResource();
    platform::Task InitResource();
    // The pack downloads of a player without a character (the first packs) and of everyone (all packs).
    platform::Task AssetBundleFirstInitialize();
    platform::Task AssetBundleInitialize();
    // Shows the next loading banner within its window, searching the table once round from
    // loadingBannerListIndex; with none in its window (or no table) nothing is shown and the rotation stops.
    void LoadNextBanner();

protected:
    void Start() override;

private:
    platform::Task PackDownload(bool firstOnly);
    platform::Task WaitForManifest();
    // Shows the failure box and ends when its button is pressed.
    platform::Task OfferPackRetry();
    // After the change time and the picture's arrival, the cross-fade to `url`'s picture in `target`.
    platform::Task ChangeBanner(platform::Handle<platform::TextureImage> target, std::string url);
    void GoToRoom();
    void SetProgressRate();

    bool retryRequested_ = false;
};
