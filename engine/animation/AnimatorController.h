#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/StateMachineBehaviour.h"
#include "engine/assets/Asset.h"

namespace engine {

// The state machine an animator plays, authored as a *.controller.json file:
//
//   {"parameters": [{"name": "Hide", "type": "Trigger"}],
//    "layers": [{"name": "Base", "defaultState": "Show",
//                "states": [{"name": "Show", "clip": "animations/hint/Show.anim.json"},
//                           {"name": "Hide", "clip": "animations/hint/Hide.anim.json", "speed": 1.5,
//                            "loop": false, "behaviours": [{"type": "DestroyAfter"}]}],
//                "transitions": [{"from": "Show", "to": "Hide", "trigger": "Hide"},
//                                {"from": "*", "to": "Show", "trigger": "Again"},
//                                {"from": "Hide", "to": "Show", "hasExitTime": true, "exitTime": 1,
//                                 "duration": 0.25}]}]}
//
// A file with one layer may put "defaultState", "states" and "transitions" at the top instead of "layers".
// A state's "clip" is a clip path or an inline clip object; a state without one lasts one second.
// "from": "*" is any state. A transition needs a trigger, an exit time, or both; the exit time is normalised
// (1 = the end of the first pass; below 1 on a looping state it is checked on every pass). "duration" is the
// cross-fade in seconds (0 = a cut), "offset" the normalised time the destination starts at.
// Triggers used by transitions need not be listed under "parameters".
class AnimatorController : public Asset {
public:
    struct Behaviour {
        const StateMachineBehaviourType* type = nullptr;
        std::shared_ptr<StateMachineBehaviour> prototype;  // holds the authored field values
    };
    struct State {
        std::string name;
        int32_t nameHash = 0;
        std::shared_ptr<AnimationClip> clip;
        float speed = 1.0f;
        std::optional<bool> loopOverride;
        std::vector<Behaviour> behaviours;

        float length() const { return clip ? clip->length : 1.0f; }
        bool loops() const { return loopOverride ? *loopOverride : (clip && clip->loop); }
    };
    static constexpr int kAnyState = -1;
    struct Transition {
        int from = kAnyState;
        int to = 0;
        int trigger = -1;  // index into triggers, -1 for none
        bool hasExitTime = false;
        float exitTime = 1.0f;
        float duration = 0.0f;
        float offset = 0.0f;
        bool canTransitionToSelf = true;
    };
    struct Layer {
        std::string name;
        std::vector<State> states;
        int defaultState = 0;
        std::vector<Transition> transitions;  // in authored order

        int FindState(const std::string& stateName) const;
    };

    std::vector<std::string> triggers;
    std::vector<Layer> layers;

    int FindTrigger(const std::string& name) const;

    // Problems with single states, transitions or behaviours go to errors and that entry is skipped; null
    // only when the text is not a controller at all. Clip paths load through the asset database.
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& json, const std::string& name,
                                                        std::vector<std::string>& errors);
    // The *.controller.json loader for the asset database; entry problems are logged, the rest loads.
    static std::shared_ptr<Asset> LoadFile(const std::string& path, std::string* error);
};

// Stable 32-bit hash of a state name (FNV-1a), as AnimatorStateInfo::nameHash reports it.
int32_t AnimatorStringToHash(const std::string& name);

}  // namespace engine
