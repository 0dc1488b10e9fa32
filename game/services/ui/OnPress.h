#pragma once
// Holds the named virtual button down while its UI object is pressed: the fighters read it by name
// ("CB_Q" … "CB_T", "CB_Lock", "CB_Alpha", "CB_Beta", "CB_Gamma", "CB_CastSing"). When it starts it
// takes over the press handler of its object's event listener.
//
//   button->AddComponent<OnPress>()->Name = "CB_Q";
#include <string>

#include "platform/engine/Component.h"

class OnPress : public platform::Component {
public:
    std::string Name;
    bool isPress = false;
    static constexpr auto CopyMembers() { return platform::CopyFresh(&OnPress::isPress); }

protected:
    void Start() override;

private:
    void Pressed(bool pressed);
};
