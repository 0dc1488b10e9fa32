#pragma once
// One choice card of the story window's choice list: the choice's index and text; a tap on it makes the
// window above take that choice.
//
//   card->Setup(1, "Go left");   // shows the card; OnClick() calls EventMode::NextTo(1)
#include <string>

#include "game/services/ui/BaseScrollViewObject.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"
#include "platform/ui/TextLabel.h"

class EventOptionCard : public BaseScrollViewObject {
public:
    platform::Handle<platform::TextLabel> msgLabel;
    int index = 0;
    std::string message;
    static constexpr auto CopyMembers() {
        return std::tuple_cat(BaseScrollViewObject::CopyMembers(), platform::CopyRemapped(&EventOptionCard::msgLabel));
    }

    void Setup(int i, const std::string& text);
    void OnClick();

    static void DeclareOperations(platform::OperationTable& ops);
};
