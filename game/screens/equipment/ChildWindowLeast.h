#pragma once
// The least form of the windows that the detail windows open for one piece (enhancement, quality-up,
// card enhancement) until their own pages exist: Open shows the window for the piece's uuid and keeps
// the close callback; Close hides it and calls the callback with the window.
//
//   class WeaponQualityUp : public ChildWindowLeast<WeaponQualityUp> { ... };
//   child->Open(uuid, [](WeaponQualityUp*) { ... });
#include <functional>
#include <string>
#include <utility>

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"

template <typename Self>
class ChildWindowLeast : public platform::Component {
public:
    using CloseCallback = std::function<void(Self*)>;

    std::string targetUID;
    CloseCallback closeCallback;

    void Open(const std::string& uuid, CloseCallback callback) {
        targetUID = uuid;
        closeCallback = std::move(callback);
        Object().SetActive(true);
    }
    void Close() {
        Object().SetActive(false);
        // The callback may open the window again.
        if (CloseCallback callback = closeCallback) callback(static_cast<Self*>(this));
    }
};
