#pragma once
// Banners shown while the asset packs download ("LoadingBanner.json"), each while its window is open. Unset
// until the first load.
#include <optional>
#include <string>
#include <string_view>

#include "game/data/tables/TableRows.h"
#include "game/data/tables/TimePeriod.h"

class LoadingBannerData {
public:
    class LoadingBannerDataInfo {
    public:
        int id = 0;
        // The banner picture's address.
        std::string bannerURL;
        // The page the banner opens.
        std::string URL;
        std::optional<TimePeriod> time;

        LoadingBannerDataInfo() = default;
        LoadingBannerDataInfo(int id, std::string bannerURL, std::string URL)
            : id(id), bannerURL(std::move(bannerURL)), URL(std::move(URL)) {}

        // Whether the window holds the server time now. A row without a window is never shown, as a
        // window whose dates are absent never opens.
        bool IsInTime() const;

        static constexpr auto JsonMembers() {
            using R = LoadingBannerDataInfo;
            return std::make_tuple(
                platform::JsonField("id", &R::id), platform::JsonField("bannerURL", &R::bannerURL),
                platform::JsonField("URL", &R::URL), platform::JsonField("time", &R::time));
        }
    };

    static LoadingBannerData& GetInstance();

    platform::Status SetLoadingBannerDataInfo(std::string_view json);
    const LoadingBannerDataInfo* GetLoadingBannerDataInfo(int id) const;
    const TableList<LoadingBannerDataInfo>& GetTable() const { return Table; }

private:
    TableList<LoadingBannerDataInfo> Table;
};
