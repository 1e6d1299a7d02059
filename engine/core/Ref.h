#pragma once
#include <memory>
#include <stdexcept>
#include <string>

namespace engine {

// Thrown when code follows a reference that was never set or whose target was destroyed.
// The engine catches it around every callback, logs one line naming the object and
// component, and abandons that call for this frame.
class MissingReference : public std::runtime_error {
public:
    explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

// A non-owning reference to a scene object or component. A destroyed target reads as absent.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const std::shared_ptr<T>& target) : target_(target) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const std::shared_ptr<U>& target) : target_(std::static_pointer_cast<T>(target)) {}
    Ref(T* raw) { if (raw) target_ = std::static_pointer_cast<T>(raw->shared_from_this()); }

    T* get() const {
        auto locked = target_.lock();
        if (!locked || !alive(*locked)) return nullptr;
        return locked.get();
    }
    explicit operator bool() const { return get() != nullptr; }
    T& operator*() const { return required(); }
    T* operator->() const { return &required(); }
    T& required() const {
        T* target = get();
        if (!target) throw MissingReference(std::string("reference to ") + T::kindName + " is not set or was destroyed");
        return *target;
    }
    std::shared_ptr<T> lock() const { return get() ? target_.lock() : nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }

private:
    template <class X>
    static bool alive(const X& x) { return !x.isDestroyed(); }
    std::weak_ptr<T> target_;
};

} // namespace engine
