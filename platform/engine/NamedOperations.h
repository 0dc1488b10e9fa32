#pragma once
// Operations a component class makes callable by name: "send message", UI bindings, gesture
// messages, animation clip events and remote calls by method name all go through this table.
//
//   class Door : public Component {
//   public:
//       static void DeclareOperations(OperationTable& ops) {
//           ops.Add("Open", &Door::Open);            // no argument
//           ops.Add("SetLock", &Door::SetLock);      // one argument, passed as std::any
//       }
//   };
#include <any>
#include <functional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

namespace platform {

class Component;

class OperationTable {
public:
    using Call = std::function<void(Component&, const std::any&)>;

    template <typename T>
    void Add(const std::string& name, void (T::*method)()) {
        calls_[name] = [method](Component& c, const std::any&) { (static_cast<T&>(c).*method)(); };
    }
    // One argument. A call whose argument has another type is ignored (with a warning by the caller).
    template <typename T, typename A>
    void Add(const std::string& name, void (T::*method)(A)) {
        using Arg = std::remove_cvref_t<A>;
        calls_[name] = [method](Component& c, const std::any& arg) {
            if (const Arg* v = std::any_cast<Arg>(&arg)) {
                (static_cast<T&>(c).*method)(*v);
            } else if (!arg.has_value()) {
                (static_cast<T&>(c).*method)(Arg{});
            }
        };
    }
    void AddFunction(const std::string& name, Call call) { calls_[name] = std::move(call); }

    const Call* Find(const std::string& name) const {
        auto it = calls_.find(name);
        return it == calls_.end() ? nullptr : &it->second;
    }

private:
    std::unordered_map<std::string, Call> calls_;
};

// Tables by component class. Type metadata only, the same for every engine.
class OperationRegistry {
public:
    static const OperationTable* For(std::type_index type);
    template <typename T>
    static const OperationTable* Ensure() {
        auto key = std::type_index(typeid(T));
        if (auto* t = For(key)) return t;
        OperationTable table;
        if constexpr (requires(OperationTable& o) { T::DeclareOperations(o); }) T::DeclareOperations(table);
        return Store(key, std::move(table));
    }

private:
    static const OperationTable* Store(std::type_index type, OperationTable table);
};

}  // namespace platform
