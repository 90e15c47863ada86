/*
 * Converts values between C++ and JSON with explicit checks: FloatToJson keeps a float's short
 * digits and writes non-finite values as strings, which JsonToFloat reads back. The JsonTo
 * functions return true with out set, or false with an error that names what and out left
 * untouched.
 */
#include "framework/saving/JsonNumbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace OrvandiLib::Saving {

nlohmann::ordered_json FloatToJson(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // The shortest float digits, held as the double nearest to them: the JSON writer's own shortest form of
    // that double is the same digits, with ".0" added to integral values.
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    // 0.1f widened directly is about 0.10000000149, while its digits "0.1" read back give the
    // double 0.1; the direct widening stays only if to_chars fails.
    double widened = value;
    if (ec == std::errc{}) std::from_chars(buffer, end, widened);
    return widened;
}

bool JsonToFloat(const nlohmann::ordered_json& value, float& out, std::string& error, const char* what) {
    if (value.is_number()) {
        out = static_cast<float>(value.get<double>());
        return true;
    }
    if (value.is_string()) {
        const std::string& s = value.get_ref<const std::string&>();
        if (s == "NaN") out = std::numeric_limits<float>::quiet_NaN();
        else if (s == "Infinity") out = std::numeric_limits<float>::infinity();
        else if (s == "-Infinity") out = -std::numeric_limits<float>::infinity();
        else return error = std::string(what) + " is not a number", false;
        return true;
    }
    error = std::string(what) + " is not a number";
    return false;
}

bool JsonToInt(const nlohmann::ordered_json& value, int32_t& out, std::string& error, const char* what) {
    if (value.is_number_integer()) {
        // nlohmann counts unsigned values as integers too and parses 7 as unsigned but -7 as
        // signed, so each kind is compared in its own type; 2147483648 is refused.
        if (value.is_number_unsigned()) {
            auto u = value.get<uint64_t>();
            if (u <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return out = static_cast<int32_t>(u), true;
        } else {
            auto i = value.get<int64_t>();
            if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max()) {
                return out = static_cast<int32_t>(i), true;
            }
        }
        error = std::string(what) + " is out of range";
        return false;
    }
    if (value.is_number_float()) {
        double d = value.get<double>();
        // Whole floats such as 3.0 pass and 3.5 does not; NaN fails the trunc comparison and
        // infinity the range, so the cast is always defined.
        if (std::trunc(d) == d && d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max()) {
            return out = static_cast<int32_t>(d), true;
        }
    }
    error = std::string(what) + " is not an integer";
    return false;
}

bool JsonToBool(const nlohmann::ordered_json& value, bool& out, std::string& error, const char* what) {
    // Numbers are refused, so 0 or 1 does not count as a boolean.
    if (!value.is_boolean()) {
        error = std::string(what) + " is not a boolean";
        return false;
    }
    out = value.get<bool>();
    return true;
}

}  // namespace OrvandiLib::Saving
