#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// A recorded or hand-written input script: one JSON object a line, applied at the start of its frame.
//   {"frame":30,"key":"RightArrow","down":true}
//   {"frame":10,"pointer":[640,360],"down":true}     mouse button 0 at a pixel (top-left origin, like the window)
//   {"frame":12,"pointer":[700,360]}                 moved while held
//   {"frame":10,"pointer":[640,360],"down":true,"finger":0}   the same as a touch of that finger
//   {"frame":50,"press":"HUD/Accelerate"}            UI element by object path, through the event system
//   {"frame":80,"release":"HUD/Accelerate"}
//   {"frame":60,"click":"Menu/Play"}                 press this frame, release the next
class InputScript {
public:
    // Reads the file; false with a message naming the line on a bad entry.
    bool Load(const std::string& path, std::string* error);
    bool Parse(const std::string& text, const std::string& name, std::string* error);

    // Applies this frame's entries to Input (and UI entries to the UI handler).
    void Apply(int frame, int screenHeight);
    int lastFrame() const { return lastFrame_; }
    bool empty() const { return entries_.empty(); }

    // The UI event system installs this: action is "press", "release" or "click"; false if no element.
    using UiHandler = std::function<bool(const std::string& action, const std::string& path)>;
    static void SetUiHandler(UiHandler handler);

private:
    std::map<int, std::vector<nlohmann::json>> entries_;
    std::vector<std::string> pendingReleases_;  // clicks release on the frame after
    int lastFrame_ = -1;
};

}  // namespace engine
