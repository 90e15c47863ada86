/*
 * Converts the level table to JSON and back. Writing nests one array per world, with an object per
 * level built by WriteLevel; reading walks the same shape, and ReadLevel fills one level at a
 * time. The first value of the wrong kind stops the reading, and its message travels up through
 * the shared error string.
 */
#include "framework/saving/LevelDataConverter.h"

#include "framework/saving/JsonNumbers.h"

namespace OrvandiLib::Saving {

using Json = nlohmann::ordered_json;

Json LevelDataConverter::WriteLevel(const SaveGame::LevelData& level) {
    Json out = Json::object();
    out["unlocked"] = level.unlocked;
    out["finished"] = level.finished;
    // A missing ranking is written as null and an empty one as an empty array, so the two stay
    // distinct when read back.
    if (level.ranking) {
        Json ranking = Json::array();
        for (bool star : *level.ranking) ranking.push_back(star);
        out["ranking"] = std::move(ranking);
    } else {
        out["ranking"] = nullptr;
    }
    out["bestTime"] = FloatToJson(level.bestTime);
    return out;
}

Json LevelDataConverter::Write(const ComposedLevelDataList& table) {
    Json worlds = Json::array();
    for (const auto& wrapper : table.levels) {
        Json world = Json::array();
        for (const auto& level : wrapper->list) world.push_back(level ? WriteLevel(*level) : Json(nullptr));
        worlds.push_back(std::move(world));
    }
    return worlds;
}

bool LevelDataConverter::ReadLevel(const Json& value, SaveGame::LevelData& level, std::string& error) {
    if (!value.is_object()) {
        error = "a level is not an object";
        return false;
    }
    // Goes by the keys present: one that is absent leaves the level's current value, and an
    // unknown one is skipped.
    for (const auto& [key, v] : value.items()) {
        if (key == "unlocked") {
            if (!JsonToBool(v, level.unlocked, error, "\"unlocked\"")) return false;
        } else if (key == "finished") {
            if (!JsonToBool(v, level.finished, error, "\"finished\"")) return false;
        } else if (key == "ranking") {
            if (v.is_null()) {
                level.ranking.reset();
                continue;
            }
            if (!v.is_array()) {
                error = "\"ranking\" is not an array";
                return false;
            }
            // The flags are gathered apart, so they replace the level's three default flags
            // instead of following them, and a bad flag leaves the old ranking in place.
            SaveGame::Ranking flags;
            for (const Json& flag : v) {
                bool b = false;
                if (!JsonToBool(flag, b, error, "a ranking flag")) return false;
                flags.push_back(b);
            }
            level.ranking = std::move(flags);
        } else if (key == "bestTime") {
            if (!JsonToFloat(v, level.bestTime, error, "\"bestTime\"")) return false;
        }
    }
    return true;
}

bool LevelDataConverter::Read(const Json& value, ComposedLevelDataList& table, std::string& error) {
    // Earlier contents go before the first check, so a failed read leaves an empty or partly
    // filled table.
    table = ComposedLevelDataList{};
    if (!value.is_array()) {
        error = "\"levels\" is not an array";
        return false;
    }
    for (const Json& world : value) {
        // Added before the null test so that a null world keeps its place: in [[...], null, [...]]
        // the last world still gets index 2.
        table.AddWorld();
        if (world.is_null()) continue;
        if (!world.is_array()) {
            error = "a world is not an array";
            return false;
        }
        int index = table.GetWorldCount() - 1;
        for (const Json& entry : world) {
            auto level = std::make_shared<SaveGame::LevelData>();
            if (!ReadLevel(entry, *level, error)) return false;
            table.AddLevel(index, std::move(level));
        }
    }
    return true;
}

}  // namespace OrvandiLib::Saving
