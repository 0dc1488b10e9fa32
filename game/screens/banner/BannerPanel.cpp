/*
 * Opens and closes the banner window together with its strip, and registers both for templates.
 */
#include "game/screens/banner/BannerPanel.h"

#include "game/screens/ScreenTemplateTypes.h"
#include "game/screens/banner/BannerView.h"
#include "platform/engine/TemplateComponents.h"

void BannerPanel::Open() {
    // No callback is passed, so closing only hides the window.
    OpenWindow(nullptr, kKeepDepth, false);
    if (bannerView) bannerView->Open();
}

void BannerPanel::Close() {
    // The strip is closed first, before the window's object is deactivated.
    if (bannerView) bannerView->Close();
    ScreenWindow::Close();
}

void BannerPanel::RegisterTemplateTypes(platform::TemplateComponents& types) {
    types.Register("BannerPanel",
                   [](platform::SceneObject& o, const platform::Json& p,
                      const platform::AssetResolver&) -> platform::Status {
                       // Links after the build, into the new component's own field.
                       ScreenTemplates::Link(o, p, "bannerView", o.AddComponent<BannerPanel>()->bannerView);
                       return platform::Success();
                   });
    BannerView::RegisterTemplateTypes(types);
}
