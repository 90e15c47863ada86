/*
 * Replays scripted input from JSON lines grouped by frame number. Parse checks the types and
 * required fields up front and stores the entries, so Apply can read them with few checks of its
 * own. Apply feeds keys, mouse and touches to Input::Driver and sends UI actions to a handler
 * shared by all scripts. Call it once per frame after Input::Driver::BeginFrame, which would
 * otherwise clear the presses it makes.
 */
#include "engine/input/InputScript.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/storage/SafeFile.h"

namespace engine {
namespace {
InputScript::UiHandler& Handler() {
    static InputScript::UiHandler handler;
    return handler;
}
}  // namespace

void InputScript::SetUiHandler(UiHandler handler) { Handler() = std::move(handler); }

// The path doubles as the name that Parse puts in front of its messages.
bool InputScript::Load(const std::string& path, std::string* error) {
    auto text = ReadWholeFile(path);
    if (!text) {
        if (error) *error = path + ": cannot read the input script";
        return false;
    }
    return Parse(*text, path, error);
}

bool InputScript::Parse(const std::string& text, const std::string& name, std::string* error) {
    entries_.clear();
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    // Returns false so that a check can end with "return fail(...)". It also empties entries_, so
    // a script with one bad line runs none of its entries.
    auto fail = [&](const std::string& why) {
        if (error) *error = name + ":" + std::to_string(lineNo) + ": " + why;
        entries_.clear();
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // Blank lines and # comments are skipped but still counted, which keeps the line numbers
        // in messages right. The \r covers files with Windows line ends.
        size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        // The false turns exceptions off: bad JSON comes back as a discarded value, tested next.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
        // Read wide and checked: 4294967296 must not wrap to frame 0.
        if (!j.contains("frame") || !j["frame"].is_number_integer() ||
            (j["frame"].is_number_unsigned() && j["frame"].get<uint64_t>() > uint64_t{INT_MAX}) ||
            j["frame"].get<int64_t>() < 0 || j["frame"].get<int64_t>() > INT_MAX) {
            return fail("needs \"frame\": a frame number from 0 to " + std::to_string(INT_MAX));
        }
        bool known = false;
        if (j.contains("key")) {
            if (!j["key"].is_string() || KeyCodeFromName(j["key"].get<std::string>()) == KeyCode::None) {
                return fail("unknown key");
            }
            if (!j.contains("down") || !j["down"].is_boolean()) return fail("a key entry needs \"down\": true/false");
            known = true;
        }
        if (j.contains("pointer")) {
            const auto& p = j["pointer"];
            // The negated less-than would reject NaN too. 999999 passes, 1000000 does not.
            if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number() ||
            !(std::fabs(p[0].get<double>()) < 1e6) || !(std::fabs(p[1].get<double>()) < 1e6)) {
                return fail("\"pointer\" is [x, y] in pixels");
            }
            // Unlike for a key, "down" may be left out here: the entry is then a plain move.
            if (j.contains("down") && !j["down"].is_boolean()) return fail("\"down\" is true or false");
            if (j.contains("finger") && !j["finger"].is_number_integer()) return fail("\"finger\" is a number");
            known = true;
        }
        for (const char* ui : {"press", "release", "click"}) {
            if (j.contains(ui)) {
                if (!j[ui].is_string()) return fail(std::string("\"") + ui + "\" is an object path");
                known = true;
            }
        }
        // One entry may combine several kinds, and Apply carries out each; an entry with none is
        // refused.
        if (!known) return fail("expected a key, pointer, press, release or click entry");
        int frame = static_cast<int>(j["frame"].get<int64_t>());
        lastFrame_ = std::max(lastFrame_, frame);
        // Entries of one frame keep their file order. The frame number is read before this line
        // because j is moved from here.
        entries_[frame].push_back(std::move(j));
    }
    return true;
}

void InputScript::Apply(int frame, int screenHeight) {
    // Runs before the lookup below can return, so a click on frame 60 is released by the Apply for
    // frame 61 even if that frame has no entries.
    for (const std::string& path : pendingReleases_) {
        if (Handler()) Handler()("release", path);
    }
    pendingReleases_.clear();
    // Looks for this exact frame: entries of a frame number that is never passed in are not caught
    // up later.
    auto it = entries_.find(frame);
    if (it == entries_.end()) return;
    for (const auto& e : it->second) {
        if (e.contains("key")) {
            Input::Driver::SetKey(KeyCodeFromName(e["key"].get<std::string>()), e["down"].get<bool>());
        }
        // With a screen height of 720, a script y of 100 becomes 620.
        if (e.contains("pointer")) {
            // Script pixels have a top-left origin; Input has y up.
            Vector2 p{e["pointer"][0].get<float>(), static_cast<float>(screenHeight) - e["pointer"][1].get<float>()};
            // For a finger, "down" true starts the touch, false ends it, and its absence moves it.
            if (e.contains("finger")) {
                int finger = e["finger"].get<int>();
                if (e.contains("down") && e["down"].get<bool>()) Input::Driver::TouchDown(finger, p);
                else if (e.contains("down")) Input::Driver::TouchUp(finger, p);
                else Input::Driver::TouchMove(finger, p);
            } else {
                // The position goes first, so that a press in the same entry happens at the new
                // place.
                Input::Driver::SetMousePosition(p);
                if (e.contains("down")) Input::Driver::SetMouseButton(0, e["down"].get<bool>());
            }
        }
        for (const char* ui : {"press", "release", "click"}) {
            if (!e.contains(ui)) continue;
            std::string path = e[ui].get<std::string>();
            std::string action = ui;
            // A missing handler costs a warning, not the run: the remaining entries still apply.
            if (!Handler()) {
                Log::Warning("Input script: no UI event system to " + action + " \"" + path + "\"");
                continue;
            }
            // The handler never receives "click" itself, only a press now and a release at the
            // next Apply. The release is queued only if the press found its element.
            if (action == "click") {
                if (Handler()("press", path)) pendingReleases_.push_back(path);
                else Log::Warning("Input script: no UI element \"" + path + "\" to click");
            } else if (!Handler()(action, path)) {
                Log::Warning("Input script: no UI element \"" + path + "\" to " + action);
            }
        }
    }
}

}  // namespace engine
