/*
 * Turns JSON into an animator controller, from a file through LoadFile or from an already parsed
 * value through FromJson. FromJson hands the work to a Reader, which takes the parameters first
 * and then the layers. Within a layer the states come before the default state and the
 * transitions, because those two are stored as indexes into the states already read. Trigger names
 * go into one list on the controller, shared between layers. Problems are gathered as messages in
 * the caller's list while reading goes on, and LoadFile logs them once a controller exists.
 */
#include "engine/animation/AnimatorController.h"

#include <cmath>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/reflect/LoadContext.h"
#include "engine/reflect/SaneRanges.h"
#include "engine/storage/SafeFile.h"

namespace engine {
namespace {

using json = nlohmann::json;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// An absent key counts as success and leaves out as the caller set it, so the struct's defaults
// apply. On failure out is untouched as well and only error is written. A key holding null fails,
// since null is not a number.
bool ReadNumber(const json& j, const char* key, float& out, std::string& error, float minimum = 0.0f) {
    if (!j.contains(key)) return true;
    const json& v = j[key];
    // The type test must come first, because get<double> throws on a string or an object. NaN
    // would pass both range comparisons, hence isfinite.
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < minimum ||
        v.get<double>() > sane::kMaxMagnitude) {
        error = Quoted(key) + " must be a number of at least " + std::to_string(static_cast<int>(minimum)) + " (and at most 1e9)";
        return false;
    }
    out = v.get<float>();
    return true;
}

bool ReadBool(const json& j, const char* key, bool& out, std::string& error) {
    if (!j.contains(key)) return true;
    if (!j[key].is_boolean()) {
        error = Quoted(key) + " must be true or false";
        return false;
    }
    out = j[key].get<bool>();
    return true;
}

class Reader {
public:
    Reader(std::string name, std::vector<std::string>& errors) : name_(std::move(name)), errors_(errors) {}

    void Fail(const std::string& where, const std::string& why) {
        errors_.push_back(name_ + ": " + where + ": " + why);
    }

    // Finds the trigger or appends it, so a name listed under "parameters" and used by several
    // transitions has one entry. Indexes handed out earlier stay valid because the list only
    // grows.
    int Trigger(AnimatorController& c, const std::string& trigger) {
        int found = c.FindTrigger(trigger);
        if (found >= 0) return found;
        c.triggers.push_back(trigger);
        return static_cast<int>(c.triggers.size()) - 1;
    }

    void ReadParameters(AnimatorController& c, const json& list) {
        if (!list.is_array()) return Fail("\"parameters\"", "expected a list");
        for (const json& p : list) {
            std::string pname;
            if (p.is_string()) {
                pname = p.get<std::string>();
            } else if (p.is_object() && p.contains("name") && p["name"].is_string()) {
                pname = p["name"].get<std::string>();
                if (p.contains("type") && p["type"] != "Trigger") {
                    Fail("parameter " + Quoted(pname), "only triggers are supported");
                    continue;
                }
            }
            // Entries of the wrong shape and empty names both arrive here, as neither gave pname
            // any text.
            if (pname.empty()) {
                Fail("\"parameters\"", "a parameter is a name or {\"name\": …, \"type\": \"Trigger\"}");
                continue;
            }
            Trigger(c, pname);
        }
    }

    std::shared_ptr<AnimationClip> ReadClip(const json& j, const std::string& stateName, const std::string& where) {
        // Null, like an empty path below, means a state without a clip and is no error. A failed
        // load also gives null, but with a message; the state is kept either way.
        if (j.is_null()) return nullptr;
        if (j.is_string()) {
            if (j.get<std::string>().empty()) return nullptr;
            std::string error;
            auto asset = AssetDatabase::Load(j.get<std::string>(), &error);
            auto clip = std::dynamic_pointer_cast<AnimationClip>(asset);
            if (!clip) Fail(where, asset ? Quoted(j.get<std::string>()) + " is not an animation clip" : error);
            return clip;
        }
        // An inline clip is named after its controller and state, for messages.
        if (j.is_object()) return AnimationClip::FromJson(j, name_ + " / " + stateName, errors_);
        Fail(where, "\"clip\" is a clip path or a clip object");
        return nullptr;
    }

    void ReadBehaviours(AnimatorController::State& state, const json& list, const std::string& where) {
        if (!list.is_array()) return Fail(where, "\"behaviours\" must be a list");
        for (const json& b : list) {
            if (!b.is_object() || !b.contains("type") || !b["type"].is_string()) {
                Fail(where, "a behaviour is an object with a \"type\"");
                continue;
            }
            std::string typeName = b["type"].get<std::string>();
            const StateMachineBehaviourType* type = StateMachineBehaviourRegistry::Find(typeName);
            if (!type) {
                Fail(where, "unknown state behaviour type " + Quoted(typeName));
                continue;
            }
            AnimatorController::Behaviour made;
            made.type = type;
            made.prototype = type->create();
            LoadContext ctx;
            ctx.file = name_;
            ctx.objectPath = where;
            ReadFields(*type->info, type->self(made.prototype.get()), b, ctx, {"type"});
            if (!ctx.fixups.empty()) ctx.Error("a state behaviour cannot reference scene objects");
            // Field problems are passed on without dropping the behaviour, which is still added
            // with the values its prototype holds by now.
            for (const std::string& e : ctx.errors) errors_.push_back(e);
            state.behaviours.push_back(std::move(made));
        }
    }

    void ReadState(AnimatorController::Layer& layer, const json& j, const std::string& layerWhere) {
        if (!j.is_object() || !j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty()) {
            return Fail(layerWhere, "a state is an object with a \"name\"");
        }
        AnimatorController::State s;
        s.name = j["name"].get<std::string>();
        s.nameHash = AnimatorStringToHash(s.name);
        std::string where = layerWhere + "state " + Quoted(s.name);
        // The first state of a name wins. A later one is dropped before its clip is loaded, since
        // transitions refer to states by name and FindState returns the first match.
        if (layer.FindState(s.name) >= 0) return Fail(where, "a state of this name already exists");
        std::string error;
        // A bad speed is reported but the state stays, at speed 1; dropping it would also break
        // the transitions that name it.
        if (!ReadNumber(j, "speed", s.speed, error, 0.0f)) Fail(where, error);
        // The override stays unset unless "loop" is a valid boolean, and then the clip's own flag
        // decides. An explicit false is therefore different from leaving the key out.
        if (j.contains("loop")) {
            bool loop = false;
            if (ReadBool(j, "loop", loop, error)) {
                s.loopOverride = loop;
            } else {
                Fail(where, error);
            }
        }
        if (j.contains("clip")) s.clip = ReadClip(j["clip"], s.name, where);
        if (j.contains("behaviours")) ReadBehaviours(s, j["behaviours"], where);
        // A state's index is its place in this list, not in the file: with A, a rejected entry and
        // B, B gets index 1.
        layer.states.push_back(std::move(s));
    }

    void ReadTransition(AnimatorController& c, AnimatorController::Layer& layer, const json& j,
                        const std::string& layerWhere, size_t index) {
        std::string where = layerWhere + "transition " + std::to_string(index);
        if (!j.is_object()) return Fail(where, "a transition is an object with \"from\" and \"to\"");
        AnimatorController::Transition t;
        // Success is returned apart from the index because kAnyState and "not found" are both -1.
        auto stateOf = [&](const char* key, int& out) {
            if (!j.contains(key) || !j[key].is_string()) {
                Fail(where, std::string("the transition has no ") + Quoted(key) + " state");
                return false;
            }
            std::string stateName = j[key].get<std::string>();
            // Only "from" treats "*" as a wildcard; in "to" it is looked up like any other state
            // name.
            if (std::string(key) == "from" && stateName == "*") {
                out = AnimatorController::kAnyState;
                return true;
            }
            out = layer.FindState(stateName);
            if (out < 0) Fail(where, "no state " + Quoted(stateName));
            return out >= 0;
        };
        if (!stateOf("from", t.from) || !stateOf("to", t.to)) return;
        if (j.contains("trigger")) {
            if (!j["trigger"].is_string() || j["trigger"].get<std::string>().empty()) {
                return Fail(where, "\"trigger\" must be a trigger name");
            }
            // The trigger is registered at once, so it remains on the controller even if a check
            // below rejects this transition.
            t.trigger = Trigger(c, j["trigger"].get<std::string>());
        }
        std::string error;
        // Giving "exitTime" switches the exit time on, and an explicit "hasExitTime" read next can
        // overrule it. With "exitTime": 0.5 and "hasExitTime": false the result is false, so the
        // transition then needs a trigger. With only "hasExitTime": true, exitTime keeps its
        // default of 1.
        t.hasExitTime = j.contains("exitTime");
        if (!ReadBool(j, "hasExitTime", t.hasExitTime, error) || !ReadNumber(j, "exitTime", t.exitTime, error) ||
            !ReadNumber(j, "duration", t.duration, error) || !ReadNumber(j, "offset", t.offset, error) ||
            !ReadBool(j, "canTransitionToSelf", t.canTransitionToSelf, error)) {
            return Fail(where, error);
        }
        // Without either the transition would fire on every frame.
        if (t.trigger < 0 && !t.hasExitTime) return Fail(where, "a transition needs a \"trigger\" or an exit time");
        layer.transitions.push_back(t);
    }

    void ReadLayer(AnimatorController& c, const json& j, size_t index, bool single) {
        AnimatorController::Layer layer;
        layer.name = j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>()
                                                                 : "Layer " + std::to_string(index);
        std::string where = single ? "" : "layer " + Quoted(layer.name) + ": ";
        if (!j.contains("states") || !j["states"].is_array()) {
            Fail(single ? "controller" : "layer " + Quoted(layer.name), "expected a list of \"states\"");
        } else {
            for (const json& s : j["states"]) ReadState(layer, s, where);
        }
        if (j.contains("defaultState")) {
            // A value that is not a string is handled like an unknown name, and defaultState stays
            // 0.
            int found = j["defaultState"].is_string() ? layer.FindState(j["defaultState"].get<std::string>()) : -1;
            if (found < 0) {
                Fail(where + "\"defaultState\"", "no such state; the first state plays first");
            } else {
                layer.defaultState = found;
            }
        }
        if (j.contains("transitions")) {
            if (!j["transitions"].is_array()) {
                Fail(where + "\"transitions\"", "expected a list");
            } else {
                for (size_t i = 0; i < j["transitions"].size(); ++i) {
                    ReadTransition(c, layer, j["transitions"][i], where, i);
                }
            }
        }
        // A layer is added even when it ended up without states; its defaultState of 0 then refers
        // to no entry, so check the index before using it.
        c.layers.push_back(std::move(layer));
    }

private:
    std::string name_;
    std::vector<std::string>& errors_;
};

}  // namespace

int AnimatorController::Layer::FindState(const std::string& stateName) const {
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == stateName) return static_cast<int>(i);
    }
    return -1;
}

int AnimatorController::FindTrigger(const std::string& triggerName) const {
    for (size_t i = 0; i < triggers.size(); ++i) {
        if (triggers[i] == triggerName) return static_cast<int>(i);
    }
    return -1;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& j, const std::string& name,
                                                                 std::vector<std::string>& errors) {
    if (!j.is_object()) {
        errors.push_back(name + ": an animator controller is an object with \"layers\" or \"states\"");
        return nullptr;
    }
    auto controller = std::make_shared<AnimatorController>();
    controller->SetName(name);
    Reader reader(name, errors);
    // Read before the layers so that listed triggers take the first indexes in their listed order,
    // ahead of those that transitions add.
    if (j.contains("parameters")) reader.ReadParameters(*controller, j["parameters"]);
    if (j.contains("layers")) {
        if (!j["layers"].is_array() || j["layers"].empty()) {
            errors.push_back(name + ": \"layers\" must be a list of layers");
            return nullptr;
        }
        for (size_t i = 0; i < j["layers"].size(); ++i) {
            if (!j["layers"][i].is_object()) {
                reader.Fail("layer " + std::to_string(i), "a layer is an object with \"states\"");
                // A skipped layer leaves no gap: if entry 0 is not an object, entry 1 becomes
                // layer 0, though without a name it is still called "Layer 1".
                continue;
            }
            reader.ReadLayer(*controller, j["layers"][i], i, false);
        }
    } else {
        // The whole object serves as the layer here, so a "name" at the top becomes the layer's
        // name.
        reader.ReadLayer(*controller, j, 0, true);
    }
    return controller;
}

std::shared_ptr<Asset> AnimatorController::LoadFile(const std::string& path, std::string* error) {
    auto text = ReadWholeFile(AssetDatabase::FullPath(path));
    if (!text) {
        if (error) *error = path + ": the file is missing or cannot be read";
        return nullptr;
    }
    // The last argument turns parse exceptions off; bad text gives a discarded value instead.
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded()) {
        if (error) *error = path + ": not valid JSON";
        return nullptr;
    }
    std::vector<std::string> errors;
    // The full path serves as the name while reading, so that messages point at the file; the
    // short name is set afterwards.
    auto controller = FromJson(j, path, errors);
    if (!controller) {
        if (error) *error = errors.empty() ? path + ": cannot load" : errors.front();
        return nullptr;
    }
    for (const std::string& e : errors) Log::Error(e);
    // "animations/Hint.controller.json" becomes "Hint.controller.json" here and "Hint" below.
    // Without a slash, npos + 1 wraps to 0 and the whole path is kept.
    std::string file = path.substr(path.find_last_of('/') + 1);
    const std::string suffix = ".controller.json";
    if (file.size() > suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0) {
        file.resize(file.size() - suffix.size());
    }
    controller->SetName(file);
    return controller;
}

int32_t AnimatorStringToHash(const std::string& name) {
    uint32_t h = 2166136261u;
    // Bytes are taken as unsigned, since a signed char above 127 would be sign-extended and change
    // the hash between platforms.
    for (unsigned char ch : name) {
        h ^= ch;
        h *= 16777619u;
    }
    // Hashes in the upper half of the range come out negative: "a" gives 3826002220, returned as
    // -468965076.
    return static_cast<int32_t>(h);
}

}  // namespace engine
