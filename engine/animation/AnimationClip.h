#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/animation/AnimationCurve.h"
#include "engine/assets/Asset.h"
#include "engine/reflect/TypeInfo.h"

namespace engine {

// A keyframed animation, authored as a *.anim.json file:
//
//   {"length": 1.0, "loop": false,
//    "curves": [{"path": "Panel/Title", "property": "localScale.x", "keys": [[0, 0], [0.3, 1.1], [0.4, 1]],
//                "interpolation": "smooth"},
//               {"path": "", "property": "SpriteRenderer.color", "keys": [[0, "#ffffff00"], [1, [1, 1, 1, 1]]]}],
//    "events": [{"time": 1.0, "function": "FadeOutDone"}, {"time": 0.5, "function": "CallEvent", "int": 2}]}
//
// A curve names an object below the animator's object ("" for the animator's own object) and a property:
// "localPosition.x|y|z", "localScale.x|y|z", "localEulerAngles.x|y|z", "active", or a reflected component
// field "Type.field" / "Type.field.x|y|z|w|r|g|b|a" (float, int, bool, vector and colour fields). Keys whose
// values are lists (or "#rrggbb[aa]" colours) animate every element of a vector or colour property.
// Interpolation is "linear" (the default), "smooth" or "constant". The length defaults to the last key or event.
class AnimationClip : public Asset {
public:
    struct Curve {
        std::string path;
        std::string property;
        int element = -1;  // which element of a whole vector/colour property this channel drives; -1: scalar
        AnimationCurve curve;
    };
    struct Event {
        float time = 0.0f;
        std::string function;
        MethodArg argument;
    };

    float length = 0.0f;
    bool loop = false;
    std::vector<Curve> curves;
    std::vector<Event> events;  // by time

    // Problems with single curves or events go to errors and that entry is skipped; null only when the
    // text is not a clip at all.
    static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& json, const std::string& name,
                                                   std::vector<std::string>& errors);
    // The *.anim.json loader for the asset database; entry problems are logged, the rest loads.
    static std::shared_ptr<Asset> LoadFile(const std::string& path, std::string* error);

    // Shortest length a clip gets, so that normalised time is always defined.
    static constexpr float kMinLength = 1.0f / 60.0f;
};

}  // namespace engine
