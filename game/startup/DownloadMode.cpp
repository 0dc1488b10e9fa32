/*
 * Runs the download scene as two chains of tasks that Start sets going side by side. The pack
 * chain goes from the init tasks through PackDownload, which loops over the manifest wait, the
 * pack preparation and the retry box until nothing has failed, and ends in GoToRoom. The banner
 * chain alternates LoadNextBanner and ChangeBanner, each starting the other, until no row is in
 * its window. The pack chain passes its progress to the page through the manager's counters, while
 * the banner chain keeps its place in currentImg and loadingBannerListIndex. BuildScene has to
 * fill the controller's handles before either chain uses them.
 */
#include "game/startup/DownloadMode.h"

#include <algorithm>
#include <string>
#include <utility>

#include "game/data/player/ClientData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/data/tables/LoadingBannerData.h"
#include "game/device/DownloadImgManager.h"
#include "game/lobby/LobbyMode.h"
#include "game/lobby/avatar/AvatarMode.h"
#include "game/services/Caption.h"
#include "game/services/CoroutineHub.h"
#include "game/services/LanguageLoader.h"
#include "game/services/MiscUtilities.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/UITemplates.h"
#include "game/startup/AssetBundleManager.h"
#include "game/startup/DownloadPage.h"
#include "game/startup/StartupWidgets.h"
#include "platform/core/Log.h"
#include "platform/engine/AssetPackStoreFailures.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/ValueBar.h"
#include "platform/ui/WidgetRoot.h"
#include "platform/ui/AtlasImage.h"
#include "platform/ui/TextureImage.h"

namespace {

using Manager = AssetBundles::AssetBundleManager;

// Held as an engine single, so the flag outlives a scene change and starts false again with each
// new engine.
struct DownloadModeState {
    bool isOpenAvatar = false;
};

platform::SceneObject* ParentOf(const platform::Handle<platform::TextureImage>& texture) {
    platform::TextureImage* t = texture.Get();
    return t ? t->Object().Parent() : nullptr;
}

// Switches the banner's parent rather than the texture itself; a texture that is gone is skipped.
void SetParentShown(const platform::Handle<platform::TextureImage>& texture, bool shown) {
    if (platform::SceneObject* parent = ParentOf(texture)) parent->SetActive(shown);
}

void SetAlpha(const platform::Handle<platform::TextureImage>& texture, float alpha) {
    if (platform::TextureImage* t = texture.Get()) t->SetAlpha(alpha);
}

// A bar of a sprite filled up to its value.
platform::ValueBar* Bar(platform::SceneManager& scenes, platform::SceneObject* parent,
                             const std::string& name, platform::Vector2 position, platform::Vector2 size) {
    // The fill is a child of the back with the same size, one depth above it. The ValueBar sits on
    // the back's object and starts at 0.
    platform::AtlasImage* back = StartupWidgets::Sprite(scenes, parent, name, 1, size, position);
    auto* bar = back->Object().AddComponent<platform::ValueBar>();
    platform::AtlasImage* fill = StartupWidgets::Sprite(scenes, &back->Object(), "Foreground", 2, size);
    bar->backgroundWidget = back->HandleOf<platform::WidgetBase>();
    bar->foregroundWidget = fill->HandleOf<platform::WidgetBase>();
    bar->SetValue(0);
    return bar;
}

platform::TextureImage* Banner(platform::SceneManager& scenes, platform::SceneObject* root,
                            const std::string& parentName, const std::string& name) {
    // Both banners lie at the same place and depth, so alpha and the parent's active state decide
    // which one is seen. They start transparent and hidden, and ChangeBanner reveals them.
    platform::SceneObject* parent = scenes.CreateObject(parentName, root);
    parent->GetTransform().SetLocalPosition(platform::Vector2{0, 80});
    platform::SceneObject* object = scenes.CreateObject(name, parent);
    auto* texture = object->AddComponent<platform::TextureImage>();
    texture->SetDimensions(960, 400);
    texture->SetDepth(1);
    texture->SetAlpha(0);
    parent->SetActive(false);
    return texture;
}

}  // namespace

bool& DownloadMode::isOpenAvatar() {
    return platform::Engine::Require().Single<DownloadModeState>().isOpenAvatar;
}

void DownloadMode::Start() {
    // The flag picks only the entry point: InitFirstResource ends by starting InitResource, so
    // both kinds of player run the full download and leave through GoToRoom.
    RunTask(isOpenAvatar() ? InitFirstResource() : InitResource());
    LoadNextBanner();
}

platform::Task DownloadMode::InitFirstResource() {
    co_await AssetBundleFirstInitialize();
    // The captions are read after the first packs are in and before the window opens, so the
    // window finds them loaded.
    LanguageLoader::GetInstance().InitLanguageFile();
    if (AvatarMode* avatar = avatarMode.Get()) avatar->Show();
    // Started once the window is up, so the remaining packs download while the player is still
    // making the character.
    RunTask(InitResource());
}

platform::Task DownloadMode::InitResource() {
    co_await AssetBundleInitialize();
    // A new player gets this a second time: the language pack may have brought nothing new, but the
    // archive's captions are read afresh either way.
    LanguageLoader::GetInstance().InitLanguageFile();
    LobbyMode::isFirstTime() = true;
    if (isOpenAvatar()) {
        for (;;) {
            // The handle is looked up afresh each round because the window can go away during the
            // delay; a missing window ends the wait just as isDone does. The room can open up to
            // about a second after the character is finished.
            AvatarMode* avatar = avatarMode.Get();
            if (!avatar || avatar->isDone) break;
            co_await platform::DelaySeconds{1};
        }
    }
    GoToRoom();
}

void DownloadMode::GoToRoom() {
    if (MsgBoxPanel* box = msgBoxPanel.Get()) box->Show("", Caption::Get("Loading"));
    // The hub runs the scene change instead of this controller, which belongs to the scene being
    // left.
    CoroutineHub::GetInstance()->RunTask(MiscUtilities::GoLobbyScene());
}

platform::Task DownloadMode::AssetBundleFirstInitialize() {
    return PackDownload(true);
}

platform::Task DownloadMode::AssetBundleInitialize() {
    return PackDownload(false);
}

void DownloadMode::SetProgressRate() {
    DownloadPage* page = DLPage.Get();
    if (!page) return;
    // A maximum of 0 gives a rate of 0 instead of a division by zero. The casts keep the fraction:
    // 3 of 7 gives about 0.43, where integer division would give 0.
    const int max = Manager::DownloadingMax();
    page->ProgressRate =
        max > 0 ? static_cast<float>(Manager::DownloadingCurrent()) / static_cast<float>(max) : 0;
}

platform::Task DownloadMode::WaitForManifest() {
    // Returns both on success and after the last failed attempt, so the caller must check
    // isInitDone. With the present constants a lasting failure runs attempt 1, a 1 s pause,
    // attempt 2, a 2 s pause, attempt 3, then the error.
    platform::ManifestLoadOperationPtr manifest = Manager::Initialize();
    int attempts = 1;
    double retryAfter = kFirstManifestRetrySeconds;
    while (!Manager::isInitDone()) {
        SetProgressRate();
        co_await manifest;
        // Going back to the loop condition ends the wait when initialisation is done; with neither
        // success nor an error, the same operation is awaited again.
        if (Manager::isInitDone() || manifest->Error().empty()) continue;
        // Tested before the delay, so the last failure is reported at once instead of after
        // another pause.
        if (attempts >= kMaxManifestAttempts) {
            platform::Log::Error("The asset pack manifest could not be loaded: " + manifest->Error());
            co_return;
        }
        co_await platform::DelayRealSeconds{retryAfter};
        retryAfter *= 2;
        ++attempts;
        manifest = Manager::Initialize();
    }
}

platform::Task DownloadMode::PackDownload(bool firstOnly) {
    const auto& info = ClientData::instance().clientInfo;
    // Set before WaitForManifest, whose first step is to start the manifest load.
    Manager::SetSourceAssetBundleURL(info ? info->cdnurl : "");
    for (;;) {
        co_await WaitForManifest();
        // Without a manifest the preparation is skipped and the retry is offered directly. The
        // only way out of the loop is a preparation that leaves no failed pack, so callers can
        // rely on their packs being in.
        if (Manager::isInitDone()) {
            // The prepare task runs beside this one, which takes the counters into the page every frame.
            platform::TaskHandle prepare = RunTask(firstOnly ? Manager::PrepareFirstAssetBundle()
                                                                    : Manager::PrepareAllAssetBundle());
            while (prepare.IsRunning()) {
                SetProgressRate();
                co_await platform::NextFrame{};
            }
            // Takes the counters once more, since they may have moved between the loop's last
            // reading and the end of the task.
            SetProgressRate();
            if (Manager::FailedAssetBundles().empty()) co_return;
        }
        co_await OfferPackRetry();
    }
}

platform::Task DownloadMode::OfferPackRetry() {
    platform::Log::Warning("The asset packs are not all in; offering a retry");
    // Cleared before the box is shown; a press left over from an earlier failure would otherwise
    // end the wait below immediately.
    retryRequested_ = false;
    MsgBoxPanel* box = msgBoxPanel.Get();
    if (!box) {
        // Without a box nobody can be asked: try again after a pause.
        co_await platform::DelayRealSeconds{kFirstManifestRetrySeconds};
        co_return;
    }
    // The button's callback holds a handle instead of a bare pointer, so a press after this
    // controller is gone does nothing.
    platform::Handle<DownloadMode> self = HandleOf<DownloadMode>();
    // A write that failed is the device's fault: telling the player to find a better network would not help.
    const auto& notStored = platform::Engine::Require().Single<platform::AssetPackStoreFailures>().packs;
    const auto& failed = Manager::FailedAssetBundles();
    // One failed pack that could not be stored is enough to choose the storage text. With an empty
    // failed list, as when only the manifest is missing, the result is false and the network text
    // is used.
    const bool device = std::any_of(failed.begin(), failed.end(), [&](const std::string& pack) {
        return notStored.contains(pack);
    });
    const char* text = device ? kPackNotStored : kPackFailed;
    box->Show(kPackFailedTitle, text, nullptr, nullptr, [self](platform::SceneObject&) {
        if (DownloadMode* mode = self.Get()) mode->retryRequested_ = true;
    });
    co_await platform::WaitUntil{[this] { return retryRequested_; }};
}

void DownloadMode::LoadNextBanner() {
    const auto& table = LoadingBannerData::GetInstance().GetTable();
    if (!table || table->empty()) return;
    const int rows = static_cast<int>(table->size());
    // ChangeBanner increments the index without wrapping it. With 3 rows, 3 follows row 2 and
    // becomes 0 here, which also covers a table that has shrunk.
    if (loadingBannerListIndex < 0 || loadingBannerListIndex >= rows) loadingBannerListIndex = 0;
    // One pass round the table: with no row in its window, nothing is shown and the rotation stops.
    for (int tried = 0; tried < rows; ++tried) {
        const LoadingBannerData::LoadingBannerDataInfo& row = (*table)[loadingBannerListIndex];
        if (row.IsInTime()) {
            // Loads into the texture that is not on show. currentImg starts at 0, so the first
            // banner goes into img1.
            const platform::Handle<platform::TextureImage>& target = currentImg == 1 ? img0 : img1;
            DownloadImgManager::GetInstance()->DownloadImg(row.bannerURL, target.Get(), nullptr, true);
            // The change time runs alongside the download, not after it. The address is passed by
            // value, so the task does not depend on the table row while it is suspended.
            RunTask(ChangeBanner(target, row.bannerURL));
            return;
        }
        // With rows open, closed, open and the index at 1, this moves on to 2. If no row is open,
        // a full round brings the index back to where it began.
        loadingBannerListIndex = (loadingBannerListIndex + 1) % rows;
    }
}

platform::Task DownloadMode::ChangeBanner(platform::Handle<platform::TextureImage> target, std::string url) {
    // A missing setting reads -1: the banners then change without waiting.
    const int changeTime = ConfigIntData::GetInstance().GetConfig("loadingBannerChangeTime");
    if (changeTime > 0) co_await platform::DelaySeconds{static_cast<double>(changeTime)};
    while (target && DownloadImgManager::GetInstance()->IsDownloading(target.Get()))
        co_await platform::NextFrame{};

    // A picture that did not arrive leaves the shown banner as it is; the rotation goes on.
    const auto& kept = DownloadImgManager::GetInstance()->GetBannerList();
    auto picture = kept.find(url);
    // The target may still hold the picture of its previous turn, so having a texture is not
    // enough: it must be the one kept for this address. Otherwise a failed download would fade in
    // an old banner.
    const bool arrived = target && picture != kept.end() && target->MainTexture() == picture->second;
    if (arrived) {
        // After the flip, the same test that chose the target yields the other texture. From 0 the
        // target is img1; currentImg becomes 1, and the outgoing one is img0.
        currentImg = currentImg == 1 ? 0 : 1;
        const platform::Handle<platform::TextureImage>& shown = currentImg == 1 ? img0 : img1;
        SetParentShown(target, true);
        // The target may have kept another alpha, so it is cleared before the first fade step.
        SetAlpha(target, 0);
        float alpha = 0;
        for (;;) {
            // One step per frame, so the fade takes about a hundred frames and its duration
            // follows the frame rate. The two alphas add up to 1 throughout.
            alpha += kFadeStep;
            if (alpha > 1) break;
            SetAlpha(target, alpha);
            SetAlpha(shown, 1 - alpha);
            co_await platform::NextFrame{};
        }
        // Repeated additions of the step need not land exactly on 1, so the end values are set
        // outright.
        SetAlpha(shown, 0);
        SetAlpha(target, 1);
        SetParentShown(shown, false);
    }
    // Advances after a failed picture too, so one bad row does not hold up the rotation. Starting
    // the next round only here keeps a single change under way in this chain.
    ++loadingBannerListIndex;
    LoadNextBanner();
}

void DownloadMode::BuildScene(platform::Scene&) {
    using W = StartupWidgets;
    platform::SceneManager& scenes = platform::Scenes();
    platform::SceneManager::WakeBatch batch(scenes);
    platform::SceneObject* root = platform::WidgetRoot::Create("UI Root");

    platform::TextureImage* first = Banner(scenes, root, "Banner0", "img0");
    platform::TextureImage* second = Banner(scenes, root, "Banner1", "img1");

    platform::SceneObject* pageObject = scenes.CreateObject("DownloadPage", root);
    auto* page = pageObject->AddComponent<DownloadPage>();
    page->ProgressBar =
        Bar(scenes, pageObject, "ProgressBar", {0, -220}, {900, 24})->HandleOf<platform::ValueBar>();
    page->ProgressBar2 =
        Bar(scenes, pageObject, "ProgressBar2", {0, -260}, {900, 8})->HandleOf<platform::ValueBar>();
    page->PLabel =
        W::Label(scenes, pageObject, "PLabel", 3, 26, {-380, -190}, "0%")->HandleOf<platform::TextLabel>();
    page->PLabel2 =
        W::Label(scenes, pageObject, "PLabel2", 3, 26, {380, -190}, "0/0")->HandleOf<platform::TextLabel>();

    AvatarMode* avatar = AvatarMode::Build(scenes, root);

    platform::SceneObject* controller = scenes.CreateObject("DownloadMode");
    auto* mode = controller->AddComponent<DownloadMode>();
    // These handles are assigned after AddComponent, yet Start's tasks read them: an empty banner
    // handle would leave the first picture without a target.
    mode->img0 = first->HandleOf<platform::TextureImage>();
    mode->img1 = second->HandleOf<platform::TextureImage>();
    mode->DLPage = page->HandleOf<DownloadPage>();
    mode->avatarMode = avatar->HandleOf<AvatarMode>();
    // Without the template the box handles stay empty: the room then opens with no "Loading"
    // message, and failed packs are retried after a pause instead of on a button press.
    if (auto boxTemplate = platform::Resources::Current().LoadTemplate(UITemplates::kMsgBox)) {
        platform::SceneObject* box = scenes.CloneObjectAsChild(*root, *boxTemplate);
        mode->msgBoxPanel = box->GetComponent<MsgBoxPanel>()->HandleOf<MsgBoxPanel>();
        // The character window and this controller share one box.
        avatar->msgBoxPanel = mode->msgBoxPanel;
    } else {
        platform::Log::Error("The message box template is not registered");
    }
}
