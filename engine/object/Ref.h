#pragma once
#include <memory>

#include "engine/object/Object.h"

namespace engine {

// A weak reference to an engine object: reads as null once the target is destroyed. Never keep a raw
// pointer to an engine object across frames; keep a Ref.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT: null converts like a pointer
    Ref(T* object) { Reset(object); }  // NOLINT: a pointer converts like a pointer
    template <class U>
    Ref(const Ref<U>& other) requires std::is_convertible_v<U*, T*> {  // NOLINT
        Reset(other.get());
    }

    T* get() const { return token_ && token_->object ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    void Reset(T* object = nullptr) {
        ptr_ = object;
        token_ = object ? static_cast<const Object*>(object)->lifeToken() : nullptr;
    }

private:
    std::shared_ptr<LifeToken> token_;
    T* ptr_ = nullptr;
};

}  // namespace engine
