/*
 * Turns the JSON component entries of a UI template into live components on scene objects.
 * Registration ties a type name to a factory, which adds the component and sets its plain values
 * at once, while references to other nodes are queued through Later. When the tree is whole, the
 * build finisher drains the queue: link and binding steps resolve their paths with FindPart and
 * fill the fields they captured. The queue is shared by the factories of an engine, and the
 * captured objects and fields must still be at the same address when it runs.
 */
#include "game/screens/ScreenTemplateTypes.h"

#include <string>
#include <utility>

#include "game/lobby/npc/LobbyNPCBoard.h"
#include "game/lobby/social/SocialView.h"
#include "game/screens/banner/BannerPanel.h"
#include "game/screens/chat/ChatUI.h"
#include "game/screens/equipment/BackpackPanel.h"
#include "game/screens/equipment/TransformStuffs.h"
#include "game/screens/gacha/GachaPanel.h"
#include "game/screens/shop/ShopPanel.h"
#include "game/screens/sns/SNSPanel.h"
#include "game/lobby/avatar/ModelViewer.h"
#include "game/screens/equipment/BattleSkillOverview.h"
#include "game/screens/equipment/KindSelectors.h"
#include "game/screens/equipment/OverviewPage.h"
#include "game/screens/equipment/CardInformation.h"
#include "game/screens/equipment/ItemInformation.h"
#include "game/screens/equipment/UIItem.h"
#include "game/screens/equipment/UISelector.h"
#include "game/screens/equipment/UISelectorCategoryPanel.h"
#include "game/screens/equipment/UISelectorSortPanel.h"
#include "game/screens/equipment/UIStatus.h"
#include "game/screens/equipment/UpgradeWindows.h"
#include "game/screens/equipment/WeaponInformation.h"
#include "game/screens/gacha/GachaPanel.h"
#include "game/screens/quest/QuestInformation.h"
#include "game/screens/quest/QuestOverview.h"
#include "game/screens/quest/StageRewardPanel.h"
#include "game/screens/sns/SNSPanel.h"
#include "game/screens/gift/GiftPanel.h"
#include "game/screens/task/TaskPanel.h"
#include "platform/ui/ValueBar.h"
#include "game/screens/result/PVPResultPanel.h"
#include "game/screens/result/StageAnalyticsPanel.h"
#include "game/screens/shop/ShopPanel.h"
#include "game/screens/shop/ShopTemplates.h"
#include "game/services/ui/BaseScrollView.h"
#include "platform/core/Log.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/ui/FadeTween.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/UICollider.h"
#include "platform/ui/CellGrid.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/TweenPlayer.h"
#include "platform/ui/ValueBar.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/AtlasImage.h"
#include "platform/ui/TextLines.h"
#include "platform/ui/TextureImage.h"
#include "platform/ui/ToggleSwitch.h"

using platform::Json;
using platform::SceneObject;

namespace {

// Steps waiting for the tree that is being built; templates are built one at a time.
struct PendingTemplateSteps {
    // Kept in the order queued, which is also the order they run in.
    std::vector<std::function<void()>> steps;
};

// The list belongs to the engine that Require returns, so the factories and the finisher reach the
// same one without passing it around.
PendingTemplateSteps& Pending() {
    return platform::Engine::Require().Single<PendingTemplateSteps>();
}

// Drains the queue after a build. The object passed in is not needed, because each step has
// captured what it works on.
void FinishTemplate(SceneObject&) {
    // A step may add further steps.
    while (!Pending().steps.empty()) {
        // The batch is moved out before it runs, since Later pushes onto the same vector and its
        // growth would invalidate the loop. If step A queues B, B lands in the emptied list and
        // runs in the next round.
        auto steps = std::move(Pending().steps);
        Pending().steps.clear();
        for (auto& step : steps)
            step();
    }
}

// A value of another type counts as absent: "text": 5 gives the fallback, not "5".
std::string TextOf(const Json& properties, const char* key, std::string fallback = "") {
    auto it = properties.find(key);
    return it != properties.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Integers are accepted too, so "duration": 2 reads as 2.0.
float FloatOf(const Json& properties, const char* key, float fallback) {
    auto it = properties.find(key);
    return it != properties.end() && it->is_number() ? it->get<float>() : fallback;
}

// Depth, size and colour of any widget.
void ApplyWidget(platform::WidgetBase& widget, const Json& properties) {
    widget.SetDepth(ScreenTemplates::IntOf(properties, "depth", 0));
    widget.SetDimensions(ScreenTemplates::IntOf(properties, "width", 100),
                         ScreenTemplates::IntOf(properties, "height", 100));
    platform::Color color;
    // The colour is applied only when the text parses as hex; otherwise the widget keeps the
    // colour it was made with.
    if (platform::Color::FromHex(TextOf(properties, "color"), color)) widget.SetColor(color);
}

// Buttons and toggles take touches through a collider sized by the object's widget.
void EnsureCollider(SceneObject& object) {
    // Adds at most one, so a node that lists both a UICollider and a PushButton ends up sharing a
    // single collider.
    if (!object.GetComponent<platform::UICollider>()) object.AddComponent<platform::UICollider>();
}

void RegisterWidgets(platform::TemplateComponents& types) {
    using Factory = platform::TemplateComponentFactory;
    // Adapts a maker that has no use for the asset resolver to the factory signature. The maker is
    // captured by value because the registered factory outlives this call.
    auto add = [&](const char* name, std::function<platform::Status(SceneObject&, const Json&)> make) {
        types.Register(name, Factory([make](SceneObject& object, const Json& properties,
                                            const platform::AssetResolver&) { return make(object, properties); }));
    };
    add("WidgetPanel", [](SceneObject& object, const Json& p) {
        auto* panel = object.AddComponent<platform::WidgetPanel>();
        panel->SetDepth(ScreenTemplates::IntOf(p, "depth", 0));
        return platform::Success();
    });
    add("TextLabel", [](SceneObject& object, const Json& p) {
        auto* label = object.AddComponent<platform::TextLabel>();
        ApplyWidget(*label, p);
        label->SetText(TextOf(p, "text"));
        return platform::Success();
    });
    add("AtlasImage", [](SceneObject& object, const Json& p) {
        auto* sprite = object.AddComponent<platform::AtlasImage>();
        ApplyWidget(*sprite, p);
        sprite->SetSpriteName(TextOf(p, "sprite"));
        return platform::Success();
    });
    add("TextureImage", [](SceneObject& object, const Json& p) {
        ApplyWidget(*object.AddComponent<platform::TextureImage>(), p);
        return platform::Success();
    });
    add("UICollider", [](SceneObject& object, const Json& p) {
        EnsureCollider(object);
        // The collider may have been added by an earlier button or toggle entry on this node; it
        // is then that one which is disabled.
        if (ScreenTemplates::IntOf(p, "enabled", 1) == 0) object.GetComponent<platform::UICollider>()->SetEnabled(false);
        return platform::Success();
    });
    add("PushButton", [](SceneObject& object, const Json& p) {
        EnsureCollider(object);
        auto* button = object.AddComponent<platform::PushButton>();
        // Bind keeps a reference to the button's own list and fills it when the tree is whole, so
        // onClick has no template bindings yet when this factory returns.
        ScreenTemplates::Bind(object, p, "onClick", button->onClick);
        return platform::Success();
    });
    add("TextInput", [](SceneObject& object, const Json& p) {
        EnsureCollider(object);
        auto* input = object.AddComponent<platform::TextInput>();
        input->characterLimit = ScreenTemplates::IntOf(p, "characterLimit", 0);
        // Any other text, or none, leaves the input's default validation in place.
        if (TextOf(p, "validation") == "Alphanumeric") input->validation = platform::TextInput::Validation::Alphanumeric;
        ScreenTemplates::Link(object, p, "label", input->label);
        return platform::Success();
    });
    add("ToggleSwitch", [](SceneObject& object, const Json& p) {
        EnsureCollider(object);
        auto* toggle = object.AddComponent<platform::ToggleSwitch>();
        toggle->group = ScreenTemplates::IntOf(p, "group", 0);
        // The starting value is set before onChange holds any binding from the template, as those
        // are added only once the tree is whole.
        toggle->Set(ScreenTemplates::IntOf(p, "value", 0) != 0, false);
        ScreenTemplates::Link(object, p, "activeSprite", toggle->activeSprite);
        ScreenTemplates::Bind(object, p, "onChange", toggle->onChange);
        return platform::Success();
    });
    add("CellGrid", [](SceneObject& object, const Json& p) {
        auto* grid = object.AddComponent<platform::CellGrid>();
        // Cell sizes are read as integers and then widened, so a fraction is dropped: 99.5 becomes
        // 99.
        grid->cellWidth = static_cast<float>(ScreenTemplates::IntOf(p, "cellWidth", 200));
        grid->cellHeight = static_cast<float>(ScreenTemplates::IntOf(p, "cellHeight", 200));
        grid->maxPerLine = ScreenTemplates::IntOf(p, "maxPerLine", 0);
        if (TextOf(p, "arrangement") == "Vertical") grid->arrangement = platform::CellGrid::Arrangement::Vertical;
        return platform::Success();
    });
    add("Camera", [](SceneObject& object, const Json& p) {
        auto* camera = object.AddComponent<platform::Camera>();
        camera->fieldOfView = static_cast<float>(ScreenTemplates::IntOf(p, "fieldOfView", 60));
        return platform::Success();
    });
    add("ValueBar", [](SceneObject& object, const Json& p) {
        auto* bar = object.AddComponent<platform::ValueBar>();
        ScreenTemplates::Link(object, p, "foregroundWidget", bar->foregroundWidget);
        return platform::Success();
    });
    add("TweenPlayer", [](SceneObject& object, const Json& p) {
        auto* tween = object.AddComponent<platform::TweenPlayer>();
        // Fixed here rather than read from the template, so a template cannot choose another
        // trigger.
        tween->trigger = platform::TweenPlayer::Trigger::Manual;
        tween->tweenGroup = ScreenTemplates::IntOf(p, "tweenGroup", 0);
        ScreenTemplates::LinkObject(object, p, "tweenTarget", tween->tweenTarget);
        tween->includeChildren = ScreenTemplates::IntOf(p, "includeChildren", 0) != 0;
        ScreenTemplates::Bind(object, p, "onFinished", tween->onFinished);
        return platform::Success();
    });
    // Idle until a play starts it.
    add("FadeTween", [](SceneObject& object, const Json& p) {
        auto* tween = object.AddComponent<platform::FadeTween>();
        tween->from = FloatOf(p, "from", 1);
        tween->to = FloatOf(p, "to", 1);
        tween->duration = FloatOf(p, "duration", 1);
        tween->tweenGroup = ScreenTemplates::IntOf(p, "tweenGroup", 0);
        ScreenTemplates::Bind(object, p, "onFinished", tween->onFinished);
        tween->SetEnabled(false);
        return platform::Success();
    });
    // Lines on the label of the same object, which keeps the newest lines that fit.
    add("TextLines", [](SceneObject& object, const Json&) {
        // Looked up at once instead of through Later, so the TextLabel must already be on the
        // object: its entry has to be made before this one. Without it the factory returns a
        // failure, unlike a missing linked part, which only logs.
        auto* label = object.GetComponent<platform::TextLabel>();
        if (!label) return platform::Status::Failure("TextLines: needs a TextLabel on its object");
        label->SetOverflow(platform::TextLabelOverflow::ClampContent);
        auto* list = object.AddComponent<platform::TextLines>();
        list->textLabel = label->HandleOf<platform::TextLabel>();
        return platform::Success();
    });
    add("ScrollList", [](SceneObject& object, const Json& p) {
        // A panel made by an earlier entry is kept, together with its depth; one is added only
        // when the node has none.
        if (!object.GetComponent<platform::WidgetPanel>()) object.AddComponent<platform::WidgetPanel>();
        auto* view = object.AddComponent<platform::ScrollList>();
        // Vertical is also the fallback for a missing key; any other text leaves the list's own
        // default movement.
        if (TextOf(p, "movement", "Vertical") == "Vertical")
            view->movement = platform::ScrollList::Movement::Vertical;
        return platform::Success();
    });
}

}  // namespace

namespace ScreenTemplates {

// Resolves a path in three stages: an optional jump to the root, then climbs, then a search
// downwards. For "../Grid/Cell" it steps to the parent of the given object and looks for
// "Grid/Cell" below it.
SceneObject* FindPart(SceneObject& from, std::string_view path) {
    SceneObject* start = &from;
    if (!path.empty() && path.front() == '/') {
        while (start->Parent())
            start = start->Parent();
        path.remove_prefix(1);
    }
    // Leading ".." segments climb to the parent.
    while (path.substr(0, 2) == ".." && (path.size() == 2 || path[2] == '/')) {
        // Climbing past the root gives null instead of stopping there, so "/.." finds nothing.
        if (!start->Parent()) return nullptr;
        start = start->Parent();
        // Removes the dots and the slash after them, if there is one: "../../A" becomes "../A",
        // then "A". A name such as "..A" fails the loop's test and is not taken for a climb.
        path.remove_prefix(path.size() == 2 ? 2 : 3);
    }
    // Nothing is left to search for after "/" (the root) or ".." (the parent), so the object
    // reached so far is the answer.
    if (path.empty() || path == ".") return start;
    // From here the path goes to Find as it is; a ".." further along is not treated as a climb by
    // this function.
    platform::Transform* found = start->GetTransform().Find(path);
    return found ? &found->Object() : nullptr;
}

// Needs a running build to be of use: the step waits in the queue until the next time the finisher
// drains it.
void Later(std::function<void()> step) {
    Pending().steps.push_back(std::move(step));
}

// The path is copied out of the JSON now, so the step does not depend on the properties staying
// alive. The field is captured by reference, so the component that owns it must not be moved or
// destroyed before the step runs.
void LinkObject(SceneObject& from, const Json& properties, const char* key,
                platform::Handle<SceneObject>& field) {
    auto it = properties.find(key);
    // A missing or non-text value is skipped silently; only a path that leads nowhere is reported.
    if (it == properties.end() || !it->is_string()) return;
    SceneObject* self = &from;
    std::string path = it->get<std::string>();
    Later([self, path, &field] {
        if (SceneObject* part = FindPart(*self, path)) field = part->GetHandle();
        else ReportMissingPart(*self, path);
    });
}

// Found parts are appended in template order and missing ones leave no gap: for ["A", "B", "C"]
// without a B, C ends up at index 1. Code that pairs the list with another by index relies on all
// parts being present.
void LinkObjectList(SceneObject& from, const Json& properties, const char* key,
                    std::vector<platform::Handle<SceneObject>>& field) {
    auto it = properties.find(key);
    if (it == properties.end() || !it->is_array()) return;
    SceneObject* self = &from;
    std::vector<std::string> paths;
    for (const auto& p : *it)
        if (p.is_string()) paths.push_back(p.get<std::string>());
    Later([self, paths, &field] {
        for (const auto& path : paths) {
            if (SceneObject* part = FindPart(*self, path)) field.push_back(part->GetHandle());
            else ReportMissingPart(*self, path);
        }
    });
}

// Queues one step per binding, so the list keeps the order of the template and one missing target
// does not stop the others from being added.
void Bind(SceneObject& from, const Json& properties, const char* key, std::vector<platform::EventAction>& list) {
    auto it = properties.find(key);
    if (it == properties.end() || !it->is_array()) return;
    for (const Json& binding : *it) {
        if (!binding.is_object()) continue;
        std::string target = TextOf(binding, "target", "/");
        std::string call = TextOf(binding, "call");
        // Stays empty when "arg" is absent, and also when it is null, an array or an object.
        std::any argument;
        if (auto arg = binding.find("arg"); arg != binding.end()) {
            // Integers are tested before numbers in general, because is_number is true for them
            // too. So 3 is stored as an int and 3.0 as a float, and the receiver has to expect
            // that exact type in the std::any.
            if (arg->is_boolean()) argument = arg->get<bool>();
            else if (arg->is_number_integer()) argument = arg->get<int>();
            else if (arg->is_number()) argument = arg->get<float>();
            else if (arg->is_string()) argument = arg->get<std::string>();
        }
        SceneObject* self = &from;
        Later([self, target, call, argument, &list] {
            SceneObject* part = FindPart(*self, target);
            if (!part) {
                ReportMissingPart(*self, target);
                return;
            }
            list.emplace_back(part, call, argument);
        });
    }
}

// A JSON boolean is not a number, so true and false give the fallback. Flags read through here,
// such as "enabled" or "includeChildren", must therefore be written as 0 or 1. A fractional number
// loses its fraction.
int IntOf(const Json& properties, const char* key, int fallback) {
    auto it = properties.find(key);
    return it != properties.end() && it->is_number() ? it->get<int>() : fallback;
}

// Only logs; the build goes on and the handle or list that asked for the part stays as it was.
void ReportMissingPart(const SceneObject& from, std::string_view path) {
    platform::Log::Warning("UI template part \"" + std::string(path) + "\" not found from " + from.Name());
}

}  // namespace ScreenTemplates

namespace {

template <typename T>
void RegisterPlain(platform::TemplateComponents& types, const char* name) {
    types.Register(name, [](SceneObject& object, const Json&, const platform::AssetResolver&) {
        object.AddComponent<T>();
        return platform::Success();
    });
}

}  // namespace

// Has to run before a template naming these types is built, since the factories are what gives the
// names a meaning.
void RegisterScreenTemplateTypes(platform::TemplateComponents& types) {
    RegisterWidgets(types);
    // Without this finisher the queued links and bindings would never be carried out, and the
    // handles would stay unset.
    types.AddBuildFinisher(FinishTemplate);
    UIItem::RegisterTemplateType(types);
    LobbyNPCBoard::RegisterTemplateType(types);
    UISelector::RegisterTemplateType(types);
    RegisterKindSelectorTypes(types);
    RegisterOverviewPageTypes(types);
    UISelectorCategoryPanel::RegisterTemplateType(types);
    UISelectorSortPanel::RegisterTemplateType(types);
    WeaponInformation::RegisterTemplateTypes(types);
    UIStatus::RegisterTemplateTypes(types);
    BattleSkillOverview::RegisterTemplateTypes(types);
    CardInformation::RegisterTemplateTypes(types);
    ItemInformation::RegisterTemplateType(types);
    UpgradeWindows::RegisterTemplateTypes(types);
    // Registered in place instead of by the class itself. The camera link needs a component on the
    // named node, while the other four take the node as it is, whatever components it carries.
    types.Register("ModelViewer", [](SceneObject& object, const Json& p, const platform::AssetResolver&) {
        auto* viewer = object.AddComponent<ModelViewer>();
        ScreenTemplates::Link(object, p, "camera", viewer->camera);
        ScreenTemplates::LinkObject(object, p, "anchorTrans", viewer->anchorTrans);
        ScreenTemplates::LinkObject(object, p, "avatarObject", viewer->avatarObject);
        ScreenTemplates::LinkObject(object, p, "weaponObject", viewer->weaponObject);
        ScreenTemplates::LinkObject(object, p, "armorObject", viewer->armorObject);
        return platform::Success();
    });
    QuestOverview::RegisterTemplateTypes(types);
    GiftPanel::RegisterTemplateTypes(types);
    TaskPanel::RegisterTemplateTypes(types);
    QuestInformation::RegisterTemplateTypes(types);
    StageRewardPanel::RegisterTemplateTypes(types);
    BannerPanel::RegisterTemplateTypes(types);
    StageAnalyticsPanel::RegisterTemplateTypes(types);
    PVPResultPanel::RegisterTemplateTypes(types);
    ShopTemplates::RegisterTemplateTypes(types);
    ShopPanel::RegisterTemplateTypes(types);
    GachaPanel::RegisterTemplateTypes(types);
    SocialView::RegisterTemplateTypes(types);
    TransformStuffs::RegisterTemplateTypes(types);
    BackpackPanel::RegisterTemplateType(types);
    ChatUI::RegisterTemplateTypes(types);
    SNSPanel::RegisterTemplateTypes(types);
}
