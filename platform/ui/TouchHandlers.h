#pragma once
// Per-object handlers of the UI camera's touch notifications, for code that does not want a component of
// its own. Each event keeps a list: Set replaces every handler there (a press handler that takes the
// press over), Add puts one beside the others (a second drag handler).
#include <any>
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/NamedOperations.h"

namespace platform {

class SceneObject;

class TouchHandlers : public Component {
public:
    template <typename... Args>
    class Handlers {
    public:
        using Handler = std::function<void(SceneObject&, Args...)>;
        // Answers the handler's id.
        int Set(Handler h) {
            list_.clear();
            return Add(std::move(h));
        }
        int Add(Handler h) {
            list_.push_back({++next_, std::move(h)});
            return next_;
        }
        void Remove(int id) {
            std::erase_if(list_, [id](const auto& e) { return e.first == id; });
        }
        void Clear() { list_.clear(); }
        bool Empty() const { return list_.empty(); }
        void operator()(SceneObject& go, Args... args) const {
            auto copy = list_;
            for (auto& [id, h] : copy)
                if (h) h(go, args...);
        }

    private:
        std::vector<std::pair<int, Handler>> list_;
        int next_ = 0;
    };

    Handlers<> onClick, onDragStart, onDragEnd, onLongPress;
    Handlers<bool> onPress, onSelect;
    Handlers<Vector2> onDrag;
    // Free for the handlers' use.
    std::any parameter;

    // The object's listener, added when it has none.
    static TouchHandlers* Get(SceneObject& object);

    static void DeclareOperations(OperationTable& ops);

private:
    void OnClick() { onClick(Object()); }
    void OnDragStart() { onDragStart(Object()); }
    void OnDragEnd() { onDragEnd(Object()); }
    void OnLongPress() { onLongPress(Object()); }
    void OnPress(bool pressed) { onPress(Object(), pressed); }
    void OnSelect(bool selected) { onSelect(Object(), selected); }
    void OnDrag(Vector2 delta) { onDrag(Object(), delta); }
};

}  // namespace platform
