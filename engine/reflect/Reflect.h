#pragma once
// Declaring a type's authored fields and event-callable methods once:
//
//   void Spinner::Reflect(engine::TypeBuilder<Spinner>& t) {
//       t.Field("speed", &Spinner::speed).Method("Reverse", &Spinner::Reverse);
//   }
//   engine::RegisterType<Spinner>();   // in the composition root
//
// The same declaration serves scene loading, cloning, reference remapping, editor and animation events
// and state dumps.
#include <array>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/reflect/FieldCodec.h"
#include "engine/reflect/TypeInfo.h"
#include "engine/reflect/TypeRegistry.h"

namespace engine {

class Asset;

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // Inherits the fields and methods of a reflected base class.
    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        const TypeInfo& base = RegisterType<B>();
        info_.base = &base;
        for (const FieldInfo& f : base.fields) info_.fields.push_back(f);
        return *this;
    }

    template <class F>
    TypeBuilder& Field(const std::string& name, F T::*member, std::vector<std::string> elementNames = {}) {
        FieldInfo f;
        f.name = name;
        f.ops = &FieldCodec<F>::ops;
        if constexpr (std::is_base_of_v<Object, T>) {
            f.address = [member](void* self) -> void* {
                return &(static_cast<T*>(static_cast<Object*>(self))->*member);
            };
        } else {
            f.address = [member](void* self) -> void* { return &(static_cast<T*>(self)->*member); };
        }
        f.elementNames = std::move(elementNames);
        for (FieldInfo& existing : info_.fields) {
            if (existing.name == name) {
                existing = std::move(f);
                return *this;
            }
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }

    TypeBuilder& Method(const std::string& name, void (T::*method)()) {
        return AddMethod(name, 0, [method](Object* o, const MethodArg&) { (Cast(o)->*method)(); });
    }
    TypeBuilder& Method(const std::string& name, void (T::*method)(bool)) {
        return AddMethod(name, 1, [method](Object* o, const MethodArg& a) { (Cast(o)->*method)(ArgAs<bool>(a)); });
    }
    TypeBuilder& Method(const std::string& name, void (T::*method)(int)) {
        return AddMethod(name, 2, [method](Object* o, const MethodArg& a) { (Cast(o)->*method)(ArgAs<int>(a)); });
    }
    TypeBuilder& Method(const std::string& name, void (T::*method)(float)) {
        return AddMethod(name, 3, [method](Object* o, const MethodArg& a) { (Cast(o)->*method)(ArgAs<float>(a)); });
    }
    TypeBuilder& Method(const std::string& name, void (T::*method)(const std::string&)) {
        return AddMethod(name, 4,
                         [method](Object* o, const MethodArg& a) { (Cast(o)->*method)(ArgAs<std::string>(a)); });
    }
    TypeBuilder& Method(const std::string& name, void (T::*method)(std::string)) {
        return AddMethod(name, 4,
                         [method](Object* o, const MethodArg& a) { (Cast(o)->*method)(ArgAs<std::string>(a)); });
    }
    TypeBuilder& Method(const std::string& name, void (T::*method)(Object*)) {
        return AddMethod(name, 5, [method](Object* o, const MethodArg& a) {
            auto* const* p = std::get_if<Object*>(&a);
            (Cast(o)->*method)(p ? *p : nullptr);
        });
    }

    TypeInfo& info() { return info_; }

private:
    static T* Cast(Object* o) { return dynamic_cast<T*>(o); }
    template <class A>
    static A ArgAs(const MethodArg& a) {
        if (auto* v = std::get_if<A>(&a)) return *v;
        if constexpr (std::is_arithmetic_v<A>) {
            if (auto* i = std::get_if<int>(&a)) return static_cast<A>(*i);
            if (auto* f = std::get_if<float>(&a)) return static_cast<A>(*f);
            if (auto* b = std::get_if<bool>(&a)) return static_cast<A>(*b);
        }
        return A{};
    }
    TypeBuilder& AddMethod(const std::string& name, int kind, std::function<void(Object*, const MethodArg&)> fn) {
        MethodInfo m;
        m.name = name;
        m.argKind = kind;
        m.invoke = [fn = std::move(fn)](Object* o, const MethodArg& a) {
            if (o && Cast(o)) fn(o, a);
        };
        info_.methods.push_back(std::move(m));
        return *this;
    }
    TypeInfo& info_;
};

// Registers T once (calling T::Reflect when it has one) and returns its type info.
template <class T>
const TypeInfo& RegisterType(const std::string& name) {
    if (const TypeInfo* existing = TypeRegistry::Find(typeid(T))) return *existing;
    TypeInfo& info = TypeRegistry::Add(typeid(T), name.empty() ? ShortTypeName(typeid(T).name()) : name);
    if constexpr (std::is_base_of_v<Component, T> && !std::is_abstract_v<T>) {
        info.isComponent = true;
        info.create = []() -> Object* {
            auto* made = new T();
            if constexpr (std::is_base_of_v<Behaviour, T>) made->SetCallbackFlags(CallbackFlagsOf<T>());
            return made;
        };
    } else if constexpr (std::is_base_of_v<Component, T>) {
        info.isComponent = true;
    } else if constexpr (std::is_base_of_v<Asset, T> && !std::is_abstract_v<T>) {
        info.isAsset = true;
        info.create = []() -> Object* { return new T(); };
    } else if constexpr (std::is_base_of_v<Asset, T>) {
        info.isAsset = true;
    } else {
        info.isRecord = true;
    }
    if constexpr (requires(TypeBuilder<T>& b) { T::Reflect(b); }) {
        TypeBuilder<T> builder(info);
        T::Reflect(builder);
    }
    return info;
}

// Reads every field named in json into an object of a reflected type; unknown fields are errors.
bool ReadFields(const TypeInfo& type, void* self, const nlohmann::json& json, LoadContext& context,
                const std::vector<std::string>& ignoredKeys = {});
// Writes every field of an object of a reflected type (state dumps, tests).
nlohmann::json WriteFields(const TypeInfo& type, void* self);

// Calls a method by name on the first component of the object that has it (animation events, messages).
// Returns false when no component has it.
bool SendMessage(GameObject* target, const std::string& method, const MethodArg& arg = {});

}  // namespace engine
