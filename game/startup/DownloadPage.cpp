/*
 * Turns the pack counters and the scene's rate into two bar values and two texts. Update reads the
 * counters afresh on each call, and Compute does the arithmetic without keeping state, so it needs
 * no widgets.
 */
#include "game/startup/DownloadPage.h"

#include "game/startup/AssetBundleManager.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/ValueBar.h"

DownloadPage::View DownloadPage::Compute(int max, int cur, float prog, float progressRate) {
    View view;
    // Single precision throughout, truncating as the page always has.
    int a = 0;
    // With max 4, cur 1, prog 0.5 and rate 0.25, three packs share the open 75 points: 25 each,
    // and half of that, 12.5, is cut to 12. With no pack left the guard avoids a division by zero
    // and a stays 0.
    if (max - cur > 0)
        a = static_cast<int>(prog * ((100.0f - progressRate * 100.0f) / static_cast<float>(max - cur)));
    view.bar = static_cast<float>(a) * 0.01f + progressRate;
    // Each term is cut on its own, so the sum can be one below the exact percent: 16.67 and 33.33
    // show 49%.
    view.percent = std::to_string(a + static_cast<int>(progressRate * 100.0f)) + "%";
    view.count = std::to_string(cur) + "/" + std::to_string(max);
    view.packBar = prog;
    return view;
}

void DownloadPage::Update() {
    platform::ValueBar* bar = ProgressBar.Get();
    if (!bar) return;
    using Manager = AssetBundles::AssetBundleManager;
    const View view = Compute(Manager::DownloadingMax(), Manager::DownloadingCurrent(),
                              Manager::DownloadingCurrentProg(), ProgressRate);
    bar->SetValue(view.bar);
    if (platform::TextLabel* label = PLabel.Get()) label->SetText(view.percent);
    if (platform::TextLabel* label = PLabel2.Get()) label->SetText(view.count);
    if (platform::ValueBar* pack = ProgressBar2.Get()) pack->SetValue(view.packBar);
}
