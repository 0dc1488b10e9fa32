#pragma once
// The component of a tip banner: its picture and two lines of text. The banner's own appearance
// animation calls End when it has played, which removes the banner.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"

namespace platform {
class TextLabel;
class TextureImage;
}  // namespace platform

class TipObject : public platform::Component {
public:
    platform::Handle<platform::TextureImage> tex;
    platform::Handle<platform::TextLabel> Caption;
    platform::Handle<platform::TextLabel> Subcaption;
    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&TipObject::tex, &TipObject::Caption, &TipObject::Subcaption);
    }

    void Setup(const std::string& caption, const std::string& subcaption);
    void End();

    static void DeclareOperations(platform::OperationTable& ops);

protected:
};
