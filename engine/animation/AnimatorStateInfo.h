#pragma once
#include <cstdint>
#include <string>

namespace engine {

// Where one layer of an animator stands: the state, how far it has played and how long its clip is.
// normalizedTime counts passes: 2.5 is halfway through the third pass of a looping state; a state that
// does not loop holds its last pose while its normalised time keeps growing past 1.
struct AnimatorStateInfo {
    std::string name;
    int32_t nameHash = 0;
    float normalizedTime = 0.0f;
    float length = 0.0f;  // seconds of the state's clip
    float speed = 1.0f;
    bool loop = false;

    bool IsName(const std::string& stateName) const { return !name.empty() && name == stateName; }
};

}  // namespace engine
