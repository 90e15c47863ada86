/*
 * Runs the calls stored in an event and converts them to and from JSON. Invoke goes through the
 * authored calls in order, handing each to InvokePersistentCall, and then the listeners added in
 * code. Read and Write cover the authored calls alone, so listeners and their tokens stay as they
 * are when an event is loaded.
 */
#include "engine/reflect/EditorEvent.h"

#include "engine/core/Log.h"
#include "engine/reflect/Reflect.h"

namespace engine {

// The entry and the return value share one number before it is incremented: the first listener
// gets 1, the second 2, and removing one does not free its number.
int EditorEvent::AddListener(std::function<void()> listener) {
    listeners_.emplace_back(nextToken_, std::move(listener));
    return nextToken_++;
}

void EditorEvent::RemoveListener(int token) {
    std::erase_if(listeners_, [token](auto& l) { return l.first == token; });
}

bool InvokePersistentCall(const PersistentCall& call, const MethodArg& dynamicArgument) {
    Object* target = call.target.get();
    if (!target) return false;
    // A fixed argument wins over the event's own value; monostate marks that none was authored.
    const MethodArg& arg = std::holds_alternative<std::monostate>(call.argument) ? dynamicArgument : call.argument;
    if (auto* go = dynamic_cast<GameObject*>(target)) return SendMessage(go, call.method, arg);
    const TypeInfo* type = target->type();
    const MethodInfo* method = type ? type->FindMethod(call.method) : nullptr;
    if (!method) {
        Log::Warning("Event call: " + (type ? type->name : std::string("object")) + " has no method \"" +
                     call.method + "\"");
        return false;
    }
    method->invoke(target, arg);
    return true;
}

void EditorEvent::Invoke(const MethodArg& dynamicArgument) const {
    // Copies: a call may rewire this very event.
    auto calls_ = calls;
    // Results are ignored, so a call whose target is gone does not stop the later ones.
    for (const PersistentCall& c : calls_) InvokePersistentCall(c, dynamicArgument);
    // Copied after the authored calls have run, so a listener they add is called this time, while
    // one added by a listener waits for the next Invoke.
    auto listeners = listeners_;
    for (auto& [token, l] : listeners) l();
}

bool FieldCodec<EditorEvent>::Read(void* a, const nlohmann::json& j, LoadContext& ctx) {
    auto* e = static_cast<EditorEvent*>(a);
    e->calls.clear();
    if (j.is_null()) return true;
    if (!j.is_array()) return ctx.Error("expected a list of calls [{\"target\": …, \"method\": …}]");
    // Sized before reading, because the fix-up queued for a target keeps its address and growing
    // the list later would move it.
    e->calls.resize(j.size());
    std::string field = ctx.field;
    for (size_t i = 0; i < j.size(); ++i) {
        ctx.field = field + "[" + std::to_string(i) + "]";
        const auto& c = j[i];
        if (!c.is_object() || !c.contains("target") || !c.contains("method") || !c["method"].is_string()) {
            ctx.field = field;
            return ctx.Error("each call needs \"target\" and \"method\"");
        }
        PersistentCall& call = e->calls[i];
        if (!FieldCodec<Ref<Object>>::ops.read(&call.target, c["target"], ctx)) {
            ctx.field = field;
            return false;
        }
        call.method = c["method"].get<std::string>();
        if (c.contains("arg")) {
            const auto& arg = c["arg"];
            // Integers are tested before numbers in general, which include them: 3 becomes an int,
            // 3.5 a float.
            if (arg.is_boolean()) call.argument = arg.get<bool>();
            else if (arg.is_number_integer()) call.argument = arg.get<int>();
            else if (arg.is_number()) call.argument = arg.get<float>();
            else if (arg.is_string()) call.argument = arg.get<std::string>();
            else if (!arg.is_null()) {
                ctx.field = field;
                return ctx.Error("\"arg\" must be a bool, number or string");
            }
        }
    }
    ctx.field = field;
    return true;
}

nlohmann::json FieldCodec<EditorEvent>::Write(const void* a) {
    nlohmann::json out = nlohmann::json::array();
    for (const PersistentCall& c : static_cast<const EditorEvent*>(a)->calls) {
        nlohmann::json call{{"target", FieldCodec<Ref<Object>>::ops.write(&c.target)}, {"method", c.method}};
        // With monostate no "arg" is written, and Read then leaves the argument as monostate.
        std::visit(
            [&](auto&& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, int> || std::is_same_v<V, float> ||
                              std::is_same_v<V, std::string>) {
                    call["arg"] = v;
                }
            },
            c.argument);
        out.push_back(call);
    }
    return out;
}

}  // namespace engine
