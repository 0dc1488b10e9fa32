/*
 * Fills a scrolling strip with banner cells and page dots, then slides it on a timer. Open finds
 * the strip's parts, builds cells and dots from the banner table and sets the flag that lets
 * Update count time. When the wait is over, the direction is settled, the panel is tweened to the
 * neighbouring cell and the dots are relit. Automatic slides and the centring callback both write
 * nowTurnsIndex, so each continues from where the other left the strip.
 */
#include "game/screens/banner/BannerView.h"

#include "game/device/DownloadImgManager.h"
#include "game/device/WebViewFrame.h"
#include "game/device/WebViewPage.h"
#include "game/lobby/LobbyMode.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/services/CoroutineHub.h"
#include "game/services/SystemSFX.h"
#include "game/services/ui/CenterOnChildBase.h"
#include "game/services/ui/UICenterOnChildLite.h"
#include "platform/engine/Engine.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/ScrollListDrag.h"
#include "platform/ui/CellGrid.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/TextureImage.h"

using platform::SceneObject;

// The two sprites show opposite states, and either may be unset, so a dot with a single sprite
// still works.
void BannerTipsObject::SetActive(bool isActive) {
    if (activeSprite) activeSprite->SetActive(isActive);
    if (inactiveSprite) inactiveSprite->SetActive(!isActive);
}

// The index is the cell's place among the banners shown, not its row in the table;
// BannerCenterControllCallback uses it to pick the dot.
void BannerObject::Initialize(const BannerData::BannerDataInfo& _bannerInfo, int _index) {
    index = _index;
    bannerInfo = _bannerInfo;
    // Subtracting reverses the order of the ids: id 5 gives "999994" and id 12 gives "999987". For
    // ids 0 to 899999 the result keeps six digits, so text order and number order agree.
    SetupUID(std::to_string(999999 - bannerInfo.id));
    DownloadImgManager::GetInstance()->DownloadImg(bannerInfo.bannerURL, texture.Get(), nullptr, true);
}

// The sound comes first, so a banner whose address is not opened still answers the tap.
void BannerObject::ClickBanner() {
    SystemSFX::GetInstance()->Play("SFX/se_click");
    // Anything else (another scheme, "httpx:", a bare word) would hand the web view an address it
    // should not load.
    if (!WebViewFrame::IsWebAddress(bannerInfo.URL)) return;
    LobbyMode* lobby = LobbyMode::instance();
    if (lobby && lobby->webViewRoot) lobby->webViewRoot->OpenWebview(bannerInfo.URL, nullptr);
}

void BannerObject::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("ClickBanner", &BannerObject::ClickBanner);
}

// An empty table returns before the object is shown or a flag is changed. Rows that are all
// outside their time still show the strip, with no dots and no sliding started here.
void BannerView::Open() {
    const auto& table = BannerData::GetInstance().GetTable();
    if (!table || table->empty()) return;
    // isAlreadySetup is still false after a Close, so a WhenEnabled caused by this line does not
    // start the slides before the cells are built.
    Object().SetActive(true);
    InitializeBanner();
    const int count = UpdateBannerList(table);
    UpdateBannerTipsList(count);
    // The dots are new and unlit; -1 lights the one for the position already held.
    if (count >= 1) UpdateBannerTips(-1);
    if (count >= 2) isBannerReadyToMove = true;
    isAlreadySetup = true;
}

void BannerView::Close() {
    isAlreadySetup = false;
    isBannerReadyToMove = false;
    Object().SetActive(false);
}

// Looks up each part once and keeps a handle, so reopening neither searches nor hooks again. A
// part that was not found is tried again at the next opening.
void BannerView::InitializeBanner() {
    if (!Grid) return;
    SceneObject& gridObject = Grid->Object();
    if (!bannerCenterControll) {
        if (auto* centre = gridObject.GetComponent<CenterOnChildBase>()) {
            bannerCenterControll = centre->HandleOf<CenterOnChildBase>();
            // The callback holds a handle rather than this, so a centring control that outlives
            // the view calls nothing.
            platform::Handle<BannerView> self = HandleOf<BannerView>();
            centre->onCenter = [self](SceneObject* centered) {
                if (self) self->BannerCenterControllCallback(centered);
            };
        }
    }
    // The drag hook copies bannerCenterControll, so the centring lookup above must come first or
    // the copy would be empty.
    if (!bannerScrollView)
        if (auto* view = Object().GetComponent<platform::ScrollList>()) {
            bannerScrollView = view->HandleOf<platform::ScrollList>();
            // The strip snaps to a banner once a drag lets go.
            platform::Handle<CenterOnChildBase> centre = bannerCenterControll;
            // The earlier handler is kept and called before the recentring. Hooking on every
            // opening would wrap this handler in itself again and again.
            auto previous = view->onDragFinished;
            view->onDragFinished = [centre, previous] {
                if (previous) previous();
                if (centre) centre->Recenter();
            };
        }
    if (!bannerPanel)
        if (auto* panel = Object().GetComponent<platform::WidgetPanel>())
            bannerPanel = panel->HandleOf<platform::WidgetPanel>();
    if (!bannerGrid)
        if (auto* grid = gridObject.GetComponent<platform::CellGrid>())
            bannerGrid = grid->HandleOf<platform::CellGrid>();
}

// Returns the number of cells made. The number advances only for a made cell, so indices have no
// gaps: with the second of three rows out of time, the others get 0 and 1 and the result is 2.
int BannerView::UpdateBannerList(const TableList<BannerData::BannerDataInfo>& bannerList) {
    std::vector<BaseScrollViewObject*> fresh;
    int n = 0;
    if (bannerList)
        for (const auto& row : *bannerList) {
            if (!row.IsInTime()) continue;
            auto* cell = dynamic_cast<BannerObject*>(CreateObject());
            if (!cell) continue;
            cell->Initialize(row, n);
            fresh.push_back(cell);
            ++n;
        }
    MergeUpdate(fresh, 0);
    return n;
}

// Old dots go before new ones are cloned, so dot i stands for the cell with index i.
void BannerView::UpdateBannerTipsList(int bannerCount) {
    InitializeBannerTipsList();
    for (int i = 0; i < bannerCount; ++i)
        CreateTipsObject();
    CoroutineHub::GetInstance()->RunTask(RefreshTipsGrid());
}

// Destroys every child of the dot grid, not only the recorded dots, so nothing lasting may be
// placed under it.
void BannerView::InitializeBannerTipsList() {
    if (bannerTipsGrid)
        for (const auto& child : bannerTipsGrid->Object().Children())
            if (!child->IsDestroyed()) platform::Scenes().Destroy(child.get());
    tipsObjectList.clear();
}

SceneObject* BannerView::CreateTipsObject() {
    if (!bannerTipsPrefab || !bannerTipsGrid) return nullptr;
    SceneObject* dot = platform::Scenes().CloneObjectAsChild(bannerTipsGrid->Object(), *bannerTipsPrefab);
    dot->SetActive(true);
    // A dot without this component is still shown, but it takes no place in the list that
    // UpdateBannerTips lights by position.
    if (auto* tips = dot->GetComponent<BannerTipsObject>())
        tipsObjectList.push_back(tips->HandleOf<BannerTipsObject>());
    return dot;
}

platform::Task BannerView::RefreshTipsGrid() {
    // Copied before the wait, because the view may be destroyed during that frame and its member
    // could not be read afterwards.
    platform::Handle<platform::CellGrid> grid = bannerTipsGrid;
    co_await platform::NextFrame{};
    if (grid) grid->Reposition();
}

// Any value but -1 also becomes the position the next slide starts from. With four dots, 2 lights
// the third and turns the others off.
void BannerView::UpdateBannerTips(int _nowTurnsIndex) {
    if (_nowTurnsIndex != -1) nowTurnsIndex = _nowTurnsIndex;
    for (size_t i = 0; i < tipsObjectList.size(); ++i)
        if (tipsObjectList[i]) tipsObjectList[i]->SetActive(static_cast<int>(i) == nowTurnsIndex);
}

void BannerView::Update() {
    if (!isBannerReadyToMove) return;
    if (bannerScrollView && bannerScrollView->IsDragging()) {
        // Held at its start value while the drag lasts, so the full wait begins at release.
        bannerMovingTimer = -bannerMovingSpeed;
        return;
    }
    if (bannerMovingTimer < autoMoveBannerTimeInterval) {
        bannerMovingTimer += platform::Engine::Require().GetTime().DeltaTime();
        if (bannerMovingTimer < autoMoveBannerTimeInterval) return;
    }
    // Starting below zero adds bannerMovingSpeed, which the tweens also receive, to the wait: with
    // the defaults the count runs from -1 to 5, six seconds. The reset comes before the move, so a
    // move that finds no grid or panel also waits in full.
    bannerMovingTimer = -bannerMovingSpeed;
    AutoMoveBanner();
}

void BannerView::WhenEnabled() {
    if (isAlreadySetup) isBannerReadyToMove = true;
}

// The timer keeps its value, so the count resumes when the object is enabled again.
void BannerView::WhenDisabled() {
    isBannerReadyToMove = false;
}

// The direction must be settled first, since the tween and the dots both add it to nowTurnsIndex.
// The index changes last; changed earlier, the tween would aim one cell too far.
void BannerView::AutoMoveBanner() {
    if (!bannerGrid || !bannerPanel) return;
    CheckMoveDirection();
    AnimateBanner();
    UpdateBannerTips(nowTurnsIndex + bannerDirection);
}

// With three cells, index 2 moving by 1 would reach 3, so the direction turns to -1 and the next
// cell is 1. At index 0 moving by -1 it turns back to 1.
void BannerView::CheckMoveDirection() {
    const int cells = static_cast<int>(Objects.size());
    if (nowTurnsIndex + bannerDirection >= cells)
        bannerDirection = -1;
    else if (nowTurnsIndex + bannerDirection < 0)
        bannerDirection = 1;
}

// Panel and clip offset move by equal amounts in opposite directions, so the clip window stays in
// place while the cells pass under it. For a cell width of 400 and target 2, the panel goes to x
// -800 and the offset to 800.
void BannerView::AnimateBanner() {
    const float w = bannerGrid->cellWidth;
    const float target = static_cast<float>(nowTurnsIndex + bannerDirection);
    platform::WidgetPanel* panel = bannerPanel.Get();
    SceneObject& object = panel->Object();
    auto& tweens = platform::TweenManager::Of(platform::Engine::Require());
    // Stops a slide still running on this object, which would pull at the same values. The offset
    // tween names the object as its target so that this call reaches it too.
    tweens.Kill(object);
    const platform::Vector3 at = object.GetTransform().LocalPosition();
    tweens.LocalMoveTo(object, {-w * target, at.y, 0}, bannerMovingSpeed)->SetEase(bannerMovingEase);
    // The tween runs over many frames, so its getter and setter check a handle in case the panel
    // is destroyed meanwhile.
    platform::Handle<platform::WidgetPanel> handle = bannerPanel;
    tweens
        .To<platform::Vector2>([handle] { return handle ? handle->ClipOffset() : platform::Vector2{}; },
                               [handle](platform::Vector2 offset) {
                                   if (handle) handle->SetClipOffset(offset);
                               },
                               platform::Vector2{w * target, panel->ClipOffset().y}, bannerMovingSpeed)
        ->SetEase(bannerMovingEase)
        .SetTarget(object);
}

// A missing object or one that is not a banner leaves the position and the dots alone.
void BannerView::BannerCenterControllCallback(SceneObject* centerObj) {
    if (!centerObj) return;
    if (auto* banner = centerObj->GetComponent<BannerObject>()) UpdateBannerTips(banner->index);
}

// Each entry adds a component to the object and links its handles from the template's fields. The
// strings are keys in the template data, so renaming one here breaks templates that use it.
void BannerView::RegisterTemplateTypes(platform::TemplateComponents& types) {
    using ScreenTemplates::Link;
    using ScreenTemplates::LinkObject;
    types.Register(
        "BannerView",
        [](SceneObject& o, const platform::Json& p, const platform::AssetResolver&) -> platform::Status {
            auto* v = o.AddComponent<BannerView>();
            Link(o, p, "Grid", v->Grid);
            Link(o, p, "ObjectPrefab", v->ObjectPrefab);
            Link(o, p, "bannerTipsGrid", v->bannerTipsGrid);
            LinkObject(o, p, "bannerTipsPrefab", v->bannerTipsPrefab);
            return platform::Success();
        });
    types.Register(
        "BannerObject",
        [](SceneObject& o, const platform::Json& p, const platform::AssetResolver&) -> platform::Status {
            Link(o, p, "texture", o.AddComponent<BannerObject>()->texture);
            return platform::Success();
        });
    types.Register(
        "BannerTipsObject",
        [](SceneObject& o, const platform::Json& p, const platform::AssetResolver&) -> platform::Status {
            auto* t = o.AddComponent<BannerTipsObject>();
            LinkObject(o, p, "activeSprite", t->activeSprite);
            LinkObject(o, p, "inactiveSprite", t->inactiveSprite);
            return platform::Success();
        });
    // The strip's toolkit parts: cells hand their drags to the strip, the grid snaps to a cell.
    types.Register("ScrollListDrag",
                   [](SceneObject& o, const platform::Json&, const platform::AssetResolver&) {
                       o.AddComponent<platform::ScrollListDrag>();
                       return platform::Success();
                   });
    types.Register("UICenterOnChildLite",
                   [](SceneObject& o, const platform::Json&, const platform::AssetResolver&) {
                       o.AddComponent<UICenterOnChildLite>();
                       return platform::Success();
                   });
}
