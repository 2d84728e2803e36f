// Ref<T>: the weak handle through which code holds any engine object. It tests
// true only while its target exists and is not destroyed; dereferencing an
// empty Ref throws MissingReference. Depends on Object and the reflection types.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "platform/core/Object.h"
#include "platform/reflect/FieldType.h"

namespace Engine {

class MissingReference : public std::runtime_error {
public:
    explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

[[noreturn]] void ThrowMissingReference(const std::type_info& type);

template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : life_(target ? static_cast<const Object*>(target)->LifeRecord() : nullptr) {
        detail::Retain(life_);
    }
    Ref(T& target) : Ref(&target) {}
    Ref(const Ref& o) : life_(o.life_) { detail::Retain(life_); }
    Ref(Ref&& o) noexcept : life_(o.life_) { o.life_ = nullptr; }
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& o) : Ref(o.Get()) {}
    ~Ref() { detail::Release(life_); }

    // Retains before it releases, so assigning a Ref to itself keeps its target.
    Ref& operator=(const Ref& o) { // NOLINT(bugprone-unhandled-self-assignment)
        detail::Retain(o.life_);
        detail::Release(life_);
        life_ = o.life_;
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        if (this != &o) {
            detail::Release(life_);
            life_ = o.life_;
            o.life_ = nullptr;
        }
        return *this;
    }

    // Present and not destroyed.
    explicit operator bool() const { return life_ && life_->target; }

    // The target, or nullptr when empty.
    T* Get() const { return life_ && life_->target ? static_cast<T*>(life_->target) : nullptr; }

    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }

    void Reset() { *this = Ref(); }

    // Same target, or both empty handles that never had one. A dead handle still equals the handle it was copied from.
    template <class U> bool operator==(const Ref<U>& o) const { return life_ == o.LifeRecord(); }
    bool operator==(std::nullptr_t) const { return !*this; }
    bool operator==(const T* p) const { return Get() == p; }

    detail::Life* LifeRecord() const { return life_; }

private:
    T& Checked() const {
        if (!life_ || !life_->target) ThrowMissingReference(typeid(T));
        return *static_cast<T*>(life_->target);
    }

    detail::Life* life_ = nullptr;
};

template <class T> struct FieldTraits<Ref<T>> {
    static const FieldType& Type() {
        static const std::string typeName = std::string("reference to ") + TypeLabel();
        static const FieldType type = [] {
            FieldType t{FieldKind::Ref, typeName};
            t.refGet = [](const void* r) -> Object* {
                T* p = static_cast<const Ref<T>*>(r)->Get();
                return p ? static_cast<Object*>(p) : nullptr;
            };
            t.refSet = [](void* r, Object* target) {
                if (!target) {
                    *static_cast<Ref<T>*>(r) = Ref<T>();
                    return true;
                }
                T* typed = dynamic_cast<T*>(target);
                if (!typed) return false;
                *static_cast<Ref<T>*>(r) = Ref<T>(typed);
                return true;
            };
            t.refAccepts = [](const Object* target) { return dynamic_cast<const T*>(target) != nullptr; };
            t.refTarget = &typeid(T);
            return t;
        }();
        return type;
    }

private:
    static std::string TypeLabel();
};

std::string DemangledTypeName(const std::type_info& type);

template <class T> std::string FieldTraits<Ref<T>>::TypeLabel() {
    std::string n = DemangledTypeName(typeid(T));
    auto pos = n.rfind("::");
    return pos == std::string::npos ? n : n.substr(pos + 2);
}

} // namespace Engine

template <class T> struct std::hash<Engine::Ref<T>> {
    size_t operator()(const Engine::Ref<T>& r) const { return std::hash<const void*>()(r.LifeRecord()); }
};
