#pragma once
// Lets a UI panel's shader clip by a second mask: whenever the panel rebuilds its geometry, every widget
// of it sets "_SubClipTex" of its draw call's material to clipMask. Without a panel on its object the
// object is switched off.
//
//   panelObject->AddComponent<TextureClipAdder>()->clipMask = roundMask;
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Texture.h"

namespace platform {
class WidgetPanel;
}

class TextureClipAdder : public platform::Component {
public:
    platform::Handle<platform::WidgetPanel> targetPanel;
    platform::TexturePtr clipMask;
    static constexpr auto CopyMembers() { return platform::CopyRemapped(&TextureClipAdder::targetPanel); }

protected:
    void Start() override;

private:
    void OnGeometryUpdated();
};
