#pragma once
// The debug graphics-quality button: each Toggle steps the distortion-and-bloom effect's graphic level
// 0 (good, "屌") → 1 (normal, "普") → 2 (bad, "糞") → 0, and its label shows the level's word.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"

namespace platform {
class TextLabel;
}

class SettingButton : public platform::Component {
public:
    int state = 0;
    platform::Handle<platform::TextLabel> Label;
    static constexpr auto CopyMembers() { return platform::CopyRemapped(&SettingButton::Label); }

    void Toggle();

    static void DeclareOperations(platform::OperationTable& ops) {
        ops.Add("Toggle", &SettingButton::Toggle);
    }

protected:
    void Start() override;
};
