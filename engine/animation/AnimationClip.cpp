/*
 * Builds animation clips from JSON. LoadFile reads and parses the file, FromJson assembles the
 * clip, and ReadCurve and ReadEvent each check one entry. A broken curve or event is reported and
 * left out while the rest of the clip still loads; only an unreadable file, bad JSON or a top
 * level that is not an object yields no clip. Once the entries are read, the events are sorted,
 * the length is settled and late events are pulled back to the end, in that order.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/reflect/FieldCodec.h"
#include "engine/storage/SafeFile.h"

namespace engine {
namespace {

// The range is checked as a double, before narrowing to float. On failure out keeps its old value.
bool ReadFiniteNumber(const nlohmann::json& j, float& out) {
    if (!j.is_number()) return false;
    double v = j.get<double>();
    if (!std::isfinite(v) || std::fabs(v) > sane::kMaxMagnitude) return false;
    out = static_cast<float>(v);
    return true;
}

// A key value: a number, a list of 2-4 numbers, or a hex colour. Returns the element count, 0 when invalid.
size_t ReadKeyValue(const nlohmann::json& j, float (&out)[4]) {
    // A lone number must be written bare: a list of one falls through to the refusal at the end.
    if (ReadFiniteNumber(j, out[0])) return 1;
    if (j.is_string()) {
        Color c;
        if (!codec::ReadHexColour(j.get<std::string>(), c)) return 0;
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
        out[3] = c.a;
        // A colour always counts as four elements, so it can share a curve with 4-number lists but
        // not with 3-number ones.
        return 4;
    }
    if (j.is_array() && j.size() >= 2 && j.size() <= 4) {
        for (size_t i = 0; i < j.size(); ++i) {
            if (!ReadFiniteNumber(j[i], out[i])) return 0;
        }
        return j.size();
    }
    return 0;
}

// Appends to out only after all the keys have passed, so a failed curve leaves nothing behind.
bool ReadCurve(const nlohmann::json& j, std::vector<AnimationClip::Curve>& out, std::string& error) {
    if (!j.is_object()) {
        error = "a curve is an object with \"property\" and \"keys\"";
        return false;
    }
    std::string path;
    if (j.contains("path")) {
        if (!j["path"].is_string()) {
            error = "\"path\" must be a string";
            return false;
        }
        path = j["path"].get<std::string>();
    }
    if (!j.contains("property") || !j["property"].is_string() || j["property"].get<std::string>().empty()) {
        error = "the curve has no \"property\"";
        return false;
    }
    std::string property = j["property"].get<std::string>();
    auto interpolation = AnimationCurve::Interpolation::Linear;
    if (j.contains("interpolation")) {
        const auto& mode = j["interpolation"];
        // A JSON value that is not a string equals none of these texts and ends in the error as
        // well.
        if (mode == "linear") {
            interpolation = AnimationCurve::Interpolation::Linear;
        } else if (mode == "smooth") {
            interpolation = AnimationCurve::Interpolation::Smooth;
        } else if (mode == "constant") {
            interpolation = AnimationCurve::Interpolation::Constant;
        } else {
            error = "\"interpolation\" is one of \"linear\", \"smooth\", \"constant\"";
            return false;
        }
    }
    if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty()) {
        error = "the curve has no \"keys\"";
        return false;
    }
    // Stays 0 until the first key is read, which then fixes the width for the others.
    size_t width = 0;
    std::vector<float> times;
    std::vector<std::vector<float>> values(4);
    for (const auto& key : j["keys"]) {
        float time = 0.0f;
        float v[4] = {0, 0, 0, 0};
        if (!key.is_array() || key.size() != 2 || !ReadFiniteNumber(key[0], time) || time < 0.0f) {
            error = "a key is [time, value] with a time of 0 or more";
            return false;
        }
        size_t n = ReadKeyValue(key[1], v);
        if (n == 0) {
            error = "a key value is a number, a list of 2 to 4 numbers or a colour like \"#ff8800\"";
            return false;
        }
        if (width != 0 && n != width) {
            error = "every key of a curve has the same kind of value";
            return false;
        }
        width = n;
        times.push_back(time);
        // Turns the keys on their side, into one list of values per element. The keys [0, [1, 2]]
        // and [1, [3, 4]] give {1, 3} for element 0 and {2, 4} for element 1, both with the times
        // {0, 1}.
        for (size_t i = 0; i < n; ++i) values[i].push_back(v[i]);
    }
    for (size_t i = 0; i < width; ++i) {
        AnimationClip::Curve c;
        c.path = path;
        c.property = property;
        // With -1 the property itself has to name the element, if it has any; otherwise the
        // position in the list or colour does.
        c.element = width == 1 ? -1 : static_cast<int>(i);
        // The times are copied because the curves of all elements share them; each value list is
        // used once and can be moved.
        c.curve = AnimationCurve(times, std::move(values[i]), interpolation);
        out.push_back(std::move(c));
    }
    return true;
}

// On failure out may be partly filled; FromJson then throws it away.
bool ReadEvent(const nlohmann::json& j, AnimationClip::Event& out, std::string& error) {
    if (!j.is_object() || !j.contains("function") || !j["function"].is_string() ||
        j["function"].get<std::string>().empty()) {
        error = "an event is an object with a \"time\" and a \"function\"";
        return false;
    }
    out.function = j["function"].get<std::string>();
    if (!j.contains("time") || !ReadFiniteNumber(j["time"], out.time) || out.time < 0.0f) {
        error = "the event has no time of 0 or more";
        return false;
    }
    int given = 0;
    if (j.contains("int")) {
        // A number written with a decimal point, such as 2.0, is not an integer to the JSON
        // library and is refused.
        if (!j["int"].is_number_integer()) {
            error = "\"int\" must be a whole number";
            return false;
        }
        out.argument = j["int"].get<int>();
        ++given;
    }
    if (j.contains("float")) {
        float f = 0.0f;
        if (!ReadFiniteNumber(j["float"], f)) {
            error = "\"float\" must be a number";
            return false;
        }
        out.argument = f;
        ++given;
    }
    if (j.contains("string")) {
        if (!j["string"].is_string()) {
            error = "\"string\" must be a string";
            return false;
        }
        out.argument = j["string"].get<std::string>();
        ++given;
    }
    // Giving no argument is allowed and leaves the event's default in place. Two or more are
    // refused, since each would have overwritten the one before.
    if (given > 1) {
        error = "an event takes one argument: \"int\", \"float\" or \"string\"";
        return false;
    }
    return true;
}

}  // namespace

// Returns null only when the top level is not an object. Otherwise there is a clip even if errors
// has gained entries, so a caller must look at both.
std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& json, const std::string& name,
                                                       std::vector<std::string>& errors) {
    if (!json.is_object()) {
        errors.push_back(name + ": an animation clip is an object with \"curves\" and \"events\"");
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    clip->SetName(name);
    // Only records the message; reading goes on and the setting concerned keeps its default.
    auto fail = [&](const std::string& what, const std::string& why) {
        errors.push_back(name + ": " + what + ": " + why);
    };

    if (json.contains("loop")) {
        if (json["loop"].is_boolean()) {
            clip->loop = json["loop"].get<bool>();
        } else {
            fail("\"loop\"", "expected true or false");
        }
    }
    if (json.contains("curves")) {
        if (!json["curves"].is_array()) {
            fail("\"curves\"", "expected a list");
        } else {
            for (size_t i = 0; i < json["curves"].size(); ++i) {
                std::string error;
                // Numbered from 0 in the order of the file, so "curve 2" is the third entry.
                if (!ReadCurve(json["curves"][i], clip->curves, error)) fail("curve " + std::to_string(i), error);
            }
        }
    }
    if (json.contains("events")) {
        if (!json["events"].is_array()) {
            fail("\"events\"", "expected a list");
        } else {
            for (size_t i = 0; i < json["events"].size(); ++i) {
                Event e;
                std::string error;
                if (ReadEvent(json["events"][i], e, error)) {
                    clip->events.push_back(std::move(e));
                } else {
                    fail("event " + std::to_string(i), error);
                }
            }
        }
    }
    // Stable, so events at the same time keep their order in the file.
    std::stable_sort(clip->events.begin(), clip->events.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });

    // The default length reaches the last key or event, whichever is later: keys up to 1.2 and an
    // event at 1.5 give 1.5.
    float last = 0.0f;
    for (const Curve& c : clip->curves) last = std::max(last, c.curve.lastTime());
    for (const Event& e : clip->events) last = std::max(last, e.time);
    clip->length = last;
    if (json.contains("length")) {
        float length = 0.0f;
        if (ReadFiniteNumber(json["length"], length) && length >= 0.0f) {
            // May be shorter than the last key; the curves keep their keys all the same.
            clip->length = length;
        } else {
            fail("\"length\"", "expected a number of seconds, 0 or more");
        }
    }
    // The floor holds for a given length as well as a computed one, and must come before the
    // events are compared with the length.
    clip->length = std::max(clip->length, kMinLength);
    for (Event& e : clip->events) {
        if (e.time > clip->length) {
            fail("event \"" + e.function + "\"", "its time is after the end of the clip; it fires at the end");
            // Moving late events cannot upset the sorting, as they all land on the end: with a
            // length of 1, the times 0.5, 1.2 and 1.5 become 0.5, 1 and 1.
            e.time = clip->length;
        }
    }
    return clip;
}

// Fills error only when it returns null. Problems in single entries go to the log and the clip is
// still returned.
std::shared_ptr<Asset> AnimationClip::LoadFile(const std::string& path, std::string* error) {
    auto text = ReadWholeFile(AssetDatabase::FullPath(path));
    if (!text) {
        if (error) *error = path + ": the file is missing or cannot be read";
        return nullptr;
    }
    // The last argument turns exceptions off, so bad text comes back as a discarded value.
    nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
    if (json.is_discarded()) {
        if (error) *error = path + ": not valid JSON";
        return nullptr;
    }
    std::vector<std::string> errors;
    // The path serves as the name while loading, so that messages point at the file; the short
    // name is set at the end.
    auto clip = FromJson(json, path, errors);
    if (!clip) {
        if (error) *error = errors.empty() ? path + ": cannot load" : errors.front();
        return nullptr;
    }
    for (const std::string& e : errors) Log::Error(e);
    // Without a slash, npos + 1 wraps to 0 and the whole path is kept.
    std::string file = path.substr(path.find_last_of('/') + 1);
    const std::string suffix = ".anim.json";
    // "moves/run.anim.json" is named "run". The strict > keeps a file called just ".anim.json"
    // from ending up with an empty name.
    if (file.size() > suffix.size() && file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0) {
        file.resize(file.size() - suffix.size());
    }
    clip->SetName(file);
    return clip;
}

}  // namespace engine
