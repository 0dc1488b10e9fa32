#pragma once
// The lobby's banner strip: one cell per banner row inside its time window, pictures from the rows'
// addresses, page dots under it, and a slide to the next banner every few seconds that bounces back at
// either end. A drag restarts the wait; after it the strip's centring control reports the banner left
// in view, and the slides continue from there. A tap opens the banner's page in the lobby's web view.
//
//   view->Open();    // fills the strip from the banner table (nothing when the table is empty)
//   view->Close();   // stops sliding and hides it; position and direction are kept for the next opening
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "game/data/tables/BannerData.h"
#include "game/services/ui/BaseScrollView.h"
#include "game/services/ui/BaseScrollViewObject.h"
#include "platform/engine/Handle.h"
#include "platform/tween/Easing.h"

#include "game/services/ui/CenterOnChildBase.h"
#include "platform/ui/CellGrid.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/TextureImage.h"

namespace platform {
class OperationTable;
class TemplateComponents;
}  // namespace platform

class BannerTipsObject : public platform::Component {
public:
    platform::Handle<platform::SceneObject> activeSprite;
    platform::Handle<platform::SceneObject> inactiveSprite;
    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&BannerTipsObject::activeSprite, &BannerTipsObject::inactiveSprite);
    }

    void SetActive(bool isActive);
};

class BannerObject : public BaseScrollViewObject {
public:
    platform::Handle<platform::TextureImage> texture;
    int index = 0;
    BannerData::BannerDataInfo bannerInfo;
    static constexpr auto CopyMembers() {
        return std::tuple_cat(BaseScrollViewObject::CopyMembers(),
                              platform::CopyRemapped(&BannerObject::texture));
    }

    void Initialize(const BannerData::BannerDataInfo& _bannerInfo, int _index);
    // The cell's tap: only web addresses open.
    void ClickBanner();

    static void DeclareOperations(platform::OperationTable& ops);
};

class BannerView : public BaseScrollView {
public:
    platform::Handle<platform::CellGrid> bannerTipsGrid;
    platform::Handle<platform::SceneObject> bannerTipsPrefab;
    platform::Ease bannerMovingEase = platform::Ease::OutExpo;
    float bannerMovingSpeed = 1;
    float autoMoveBannerTimeInterval = 5;
    std::vector<platform::Handle<BannerTipsObject>> tipsObjectList;
    platform::Handle<CenterOnChildBase> bannerCenterControll;
    platform::Handle<platform::ScrollList> bannerScrollView;
    platform::Handle<platform::WidgetPanel> bannerPanel;
    platform::Handle<platform::CellGrid> bannerGrid;
    bool isAlreadySetup = false;
    bool isBannerReadyToMove = false;
    float bannerMovingTimer = 0;
    int nowTurnsIndex = 0;
    int bannerDirection = 1;

    static constexpr auto CopyMembers() {
        using V = BannerView;
        return std::tuple_cat(BaseScrollView::CopyMembers(),
                              platform::CopyRemapped(&V::bannerTipsGrid, &V::bannerTipsPrefab),
                              platform::CopyFresh(&V::bannerCenterControll, &V::bannerScrollView,
                                                  &V::bannerPanel, &V::bannerGrid, &V::tipsObjectList));
    }

    void Open();
    void Close();

    void InitializeBanner();
    int UpdateBannerList(const TableList<BannerData::BannerDataInfo>& bannerList);
    void UpdateBannerTipsList(int bannerCount);
    void InitializeBannerTipsList();
    platform::SceneObject* CreateTipsObject();
    platform::Task RefreshTipsGrid();
    void UpdateBannerTips(int _nowTurnsIndex);
    void AutoMoveBanner();
    void CheckMoveDirection();
    void AnimateBanner();
    void BannerCenterControllCallback(platform::SceneObject* centerObj);

    static void RegisterTemplateTypes(platform::TemplateComponents& types);

protected:
    void Update() override;
    void WhenEnabled() override;
    void WhenDisabled() override;
};
