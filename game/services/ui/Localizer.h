#pragma once
// Fills the label on its object with the caption of content.key each time it is enabled.
//
//   auto* l = title->AddComponent<Localizer>();   // on an object with a TextLabel
//   l->content.key = "Setting_Title";
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace platform {
class TextLabel;
}

class Localizer : public platform::Component {
public:
    struct LabelContent {
        std::string key;
        platform::Handle<platform::TextLabel> target;
        static constexpr auto CopyMembers() { return platform::CopyRemapped(&LabelContent::target); }
    };
    LabelContent content;
    static constexpr auto CopyMembers() { return platform::CopyRemapped(&Localizer::content); }

protected:
    void WhenEnabled() override;
};
