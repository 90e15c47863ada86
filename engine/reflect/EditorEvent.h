#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/reflect/FieldCodec.h"

namespace engine {

// One authored call of an editor event: a target (an object or one of its components), a method name and
// an optional fixed argument.
struct PersistentCall {
    Ref<Object> target;
    std::string method;
    MethodArg argument;  // monostate: pass the event's own argument, if any
};

// An event wired by designers (ordered authored calls) plus listeners added in code.
class EditorEvent {
public:
    std::vector<PersistentCall> calls;

    int AddListener(std::function<void()> listener);
    void RemoveListener(int token);
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }
    void Invoke(const MethodArg& dynamicArgument = {}) const;

private:
    std::vector<std::pair<int, std::function<void()>>> listeners_;
    int nextToken_ = 1;
};

// An event that carries a value (a slider's new value, a toggle's state).
template <class A>
class EditorEventOf {
public:
    EditorEvent persistent;

    int AddListener(std::function<void(A)> listener) {
        listeners_.emplace_back(nextToken_, std::move(listener));
        return nextToken_++;
    }
    void RemoveListener(int token) {
        std::erase_if(listeners_, [token](auto& l) { return l.first == token; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    void Invoke(A value) const {
        persistent.Invoke(MethodArg{value});
        auto copy = listeners_;
        for (auto& [token, l] : copy) l(value);
    }

private:
    std::vector<std::pair<int, std::function<void(A)>>> listeners_;
    int nextToken_ = 1;
};

// Calls one persistent call now; false when the target or the method is missing.
bool InvokePersistentCall(const PersistentCall& call, const MethodArg& dynamicArgument);

template <>
struct FieldCodec<EditorEvent> {
    static bool Read(void* a, const nlohmann::json& j, LoadContext& ctx);
    static nlohmann::json Write(const void* a);
    static void Copy(void* d, const void* s) {
        static_cast<EditorEvent*>(d)->calls = static_cast<const EditorEvent*>(s)->calls;
    }
    static void Remap(void* a, const RemapContext& ctx) {
        for (PersistentCall& c : static_cast<EditorEvent*>(a)->calls) FieldCodec<Ref<Object>>::Remap(&c.target, ctx);
    }
    static inline const FieldOps ops{"event", &Read, &Write, &Copy, &Remap};
};

template <class A>
struct FieldCodec<EditorEventOf<A>> {
    static bool Read(void* a, const nlohmann::json& j, LoadContext& ctx) {
        return FieldCodec<EditorEvent>::Read(&static_cast<EditorEventOf<A>*>(a)->persistent, j, ctx);
    }
    static nlohmann::json Write(const void* a) {
        return FieldCodec<EditorEvent>::Write(&static_cast<const EditorEventOf<A>*>(a)->persistent);
    }
    static void Copy(void* d, const void* s) {
        FieldCodec<EditorEvent>::Copy(&static_cast<EditorEventOf<A>*>(d)->persistent,
                                      &static_cast<const EditorEventOf<A>*>(s)->persistent);
    }
    static void Remap(void* a, const RemapContext& ctx) {
        FieldCodec<EditorEvent>::Remap(&static_cast<EditorEventOf<A>*>(a)->persistent, ctx);
    }
    static inline const FieldOps ops{"event", &Read, &Write, &Copy, &Remap};
};

}  // namespace engine
