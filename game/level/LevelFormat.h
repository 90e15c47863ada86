#pragma once
#include <string>

// How the level writes numbers for the player and for analytics.
namespace LevelFormat {

// A number converted to an integer by truncation toward zero, in plain decimal (99.9 gives "99").
std::string Truncated(float value);
// A whole number with the player's thousands separator and no decimals ("12,345").
std::string N0(float value);
// "W{0}L{1}_Start" with {0} = world and {1} = level in plain decimal.
std::string EventName(const std::string& pattern, int world, int level);
// Seconds as "mm:ss": rounded to whole milliseconds, the fraction of a second dropped, no hours.
std::string MinutesSeconds(float seconds);

}  // namespace LevelFormat
