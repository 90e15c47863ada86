#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace OrvandiLib::Saving {

// A float as the record's text gives it: the shortest digits that read back to the same float, always with a
// decimal point or an exponent; non-finite values as the strings "NaN", "Infinity", "-Infinity".
nlohmann::ordered_json FloatToJson(float value);

// Reading: numbers, and the three non-finite strings. False with error set for anything else.
bool JsonToFloat(const nlohmann::ordered_json& value, float& out, std::string& error, const char* what);
bool JsonToInt(const nlohmann::ordered_json& value, int32_t& out, std::string& error, const char* what);
bool JsonToBool(const nlohmann::ordered_json& value, bool& out, std::string& error, const char* what);

}  // namespace OrvandiLib::Saving
