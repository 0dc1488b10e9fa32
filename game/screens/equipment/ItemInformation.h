#pragma once
// The item window: the item's cell as the item overview shows it, its description, and for a usable item
// (row `usage` above 0) the use button, which asks first and spends one piece through "UseItem". A
// success refreshes the collections the reply names, tells the opener through the use callback and
// closes the window once none is left; every failure box closes the window with its button.
//
//   window->Open(10000003, [] { /* refresh the opener's list */ }, nullptr);
#include <functional>
#include <optional>
#include <string>

#include "game/data/tables/ItemData.h"
#include "game/screens/equipment/UIItem.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/TextLabel.h"

namespace platform {
class OperationTable;
class TemplateComponents;
}  // namespace platform

class ServerResponseObject;

class ItemInformation : public platform::Component {
public:
    using UseCallback = std::function<void()>;
    using CloseCallback = std::function<void(ItemInformation*)>;

    platform::Handle<platform::SceneObject> main;
    platform::Handle<UIItem> itemObj;
    platform::Handle<platform::TextLabel> descLabel;
    platform::Handle<platform::PushButton> useButton;
    // The item's row; none when the item has no row.
    std::optional<ItemData::ItemDataInfo> IDI;
    UseCallback useCallback;
    CloseCallback closeCallback;
    static constexpr auto CopyMembers() {
        using I = ItemInformation;
        return platform::CopyRemapped(&I::main, &I::itemObj, &I::descLabel, &I::useButton);
    }

    void Open(int id, UseCallback _useCallback, CloseCallback _closeCallback);
    void Close();
    void AskUseItem();
    void UseItemCallback(const ServerResponseObject& SRO);

    static void DeclareOperations(platform::OperationTable& ops);
    static void RegisterTemplateType(platform::TemplateComponents& types);

private:
    void ShowFailure(const std::string& text);
    void RefreshDone();
};
