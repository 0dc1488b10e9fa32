/*
 * Gives the shop screens small helpers and teaches the template loader the components their
 * windows need. The two panel helpers go through the lobby on each call and keep no pointer of
 * their own, so they follow whichever lobby is live. The text and colour helpers hold no state and
 * answer missing data with a fallback. RegisterTemplateTypes has to run before a template that
 * names these types is built, since its lambdas are what add and link the components.
 */
#include "game/screens/shop/ShopTemplates.h"

#include "game/lobby/LobbyMode.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/services/ui/LoadingPanel.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/Caption.h"
#include "game/services/ui/BaseScrollView.h"
#include "game/services/ui/Marquee.h"
#include "platform/core/DateText.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/ScrollListBar.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/CellTable.h"
#include "platform/ui/WidgetBase.h"

namespace ShopTemplates {

// Null both without a lobby and when the lobby's handle points to nothing, so a caller tests one
// result. Ask again instead of storing the pointer: a stored one loses the handle's check.
LoadingPanel* Busy() {
    LobbyMode* lobby = LobbyMode::instance();
    return lobby ? lobby->loadingPanel.Get() : nullptr;
}

MsgBoxPanel* Box() {
    LobbyMode* lobby = LobbyMode::instance();
    return lobby ? lobby->msgBoxPanel.Get() : nullptr;
}

// The order of the checks decides: noEnd wins even when an end date is given; an empty format
// caption shows the raw dateEnd text, or nothing when the period or its end is missing; only then
// is end itself formatted.
std::string EndDateText(bool noEnd, const std::optional<TimePeriod>& time, platform::DateTime end,
                        const char* noLimitKey, const char* formatKey) {
    if (noEnd) return Caption::Get(noLimitKey);
    const std::string format = Caption::Get(formatKey);
    if (format.empty()) return time && time->dateEnd ? *time->dateEnd : "";
    return platform::FillDatePlaceholder(format, end);
}

// [1, 0.5, 0] gives a colour with alpha 1, while two or five parts, or one part that is text, give
// the whole fallback and not a partly read colour.
platform::Color ColorOf(const platform::Json& properties, const char* key, platform::Color fallback) {
    auto it = properties.find(key);
    if (it == properties.end() || !it->is_array() || it->size() < 3 || it->size() > 4) return fallback;
    for (const auto& part : *it)
        if (!part.is_number()) return fallback;
    const auto at = [&](size_t i) { return (*it)[i].get<float>(); };
    return platform::Color{at(0), at(1), at(2), it->size() == 4 ? at(3) : 1.0f};
}

void RegisterTemplateTypes(platform::TemplateComponents& types) {
    using ScreenTemplates::Link;
    types.Register("ShopListView", [](platform::SceneObject& o, const platform::Json& p,
                                      const platform::AssetResolver&) -> platform::Status {
        auto* v = o.AddComponent<BaseScrollView>();
        Link(o, p, "ScrollView", v->ScrollView);
        Link(o, p, "Grid", v->Grid);
        Link(o, p, "ObjectPrefab", v->ObjectPrefab);
        return platform::Success();
    });
    // A clipped vertical scroll view with its bar, so that a refresh can keep what it shows.
    types.Register("ShopScrollView", [](platform::SceneObject& o, const platform::Json& p,
                                        const platform::AssetResolver&) -> platform::Status {
        auto* panel = o.GetComponent<platform::WidgetPanel>();
        // A panel the object already has is reused, so the depth and clipping below land on it and
        // not on a second one.
        if (!panel) panel = o.AddComponent<platform::WidgetPanel>();
        panel->SetDepth(ScreenTemplates::IntOf(p, "depth", 0));
        panel->clipping = platform::UIClipping::SoftClip;
        panel->SetBaseClipRegion({0, 0, static_cast<float>(ScreenTemplates::IntOf(p, "width", 100)),
                                  static_cast<float>(ScreenTemplates::IntOf(p, "height", 100))});
        auto* view = o.AddComponent<platform::ScrollList>();
        view->movement = platform::ScrollList::Movement::Vertical;
        Link(o, p, "verticalScrollBar", view->verticalScrollBar);
        return platform::Success();
    });
    types.Register("ScrollListBar", [](platform::SceneObject& o, const platform::Json&,
                                     const platform::AssetResolver&) -> platform::Status {
        o.AddComponent<platform::ScrollListBar>();
        return platform::Success();
    });
    types.Register("Marquee", [](platform::SceneObject& o, const platform::Json& p,
                                 const platform::AssetResolver&) -> platform::Status {
        auto* m = o.AddComponent<Marquee>();
        Link(o, p, "textLabel", m->textLabel);
        Link(o, p, "scrollView", m->scrollView);
        Link(o, p, "contentTable", m->contentTable);
        Link(o, p, "beginPaddingWidget", m->beginPaddingWidget);
        Link(o, p, "endPaddingWidget", m->endPaddingWidget);
        Link(o, p, "scrollBar", m->scrollBar);
        // Both numbers are optional: absent or not numeric, they leave the component's own value
        // in place.
        if (auto it = p.find("characterPerSecond"); it != p.end() && it->is_number())
            m->SetCharacterPerSecond(it->get<float>());
        if (auto it = p.find("RestartTime"); it != p.end() && it->is_number()) m->RestartTime = it->get<float>();
        return platform::Success();
    });
}

}  // namespace ShopTemplates
