#pragma once
// A kept reference to a scene object or component. It reads as empty once the thing is destroyed
// (from the end of the frame in which it was destroyed), so holders test it before use.
#include <memory>

namespace platform {

template <typename T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    explicit Handle(const std::shared_ptr<T>& p) : ptr_(p) {}
    template <typename U>
        requires std::is_convertible_v<U*, T*>
    Handle(const Handle<U>& other) : ptr_(other.Weak()) {}

    T* Get() const {
        auto p = ptr_.lock();
        if (!p || p->IsDestroyed()) return nullptr;
        return p.get();
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Handle& o) const { return Get() == o.Get(); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    const std::weak_ptr<T>& Weak() const { return ptr_; }
    void Reset() { ptr_.reset(); }

private:
    std::weak_ptr<T> ptr_;
};

}  // namespace platform
