#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "framework/saving/ComposedLevelDataList.h"

namespace OrvandiLib::Saving {

// The text form of the progress table: an array of worlds, each an array of level objects; the Wrapper and
// its list do not appear.
class LevelDataConverter {
public:
    static nlohmann::ordered_json Write(const ComposedLevelDataList& table);
    static nlohmann::ordered_json WriteLevel(const SaveGame::LevelData& level);

    // A fresh table from the array; false with error set when the value is not an array of arrays of level
    // objects (a null world reads as an empty one).
    static bool Read(const nlohmann::ordered_json& value, ComposedLevelDataList& table, std::string& error);
    static bool ReadLevel(const nlohmann::ordered_json& value, SaveGame::LevelData& level, std::string& error);
};

}  // namespace OrvandiLib::Saving
