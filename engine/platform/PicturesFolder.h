#pragma once
#include <optional>
#include <string>

namespace engine {

// Where a player's screenshots go: the desktop's pictures folder as the XDG user-dirs name it
// ($XDG_PICTURES_DIR, else XDG_PICTURES_DIR in $XDG_CONFIG_HOME/user-dirs.dirs, else ~/.config's), with
// "$HOME" expanded, when that folder exists; otherwise (a bare or broken desktop) the game's data folder.
// A pictures folder equal to the home folder itself, which user-dirs writes for a disabled entry, counts
// as none.
class PicturesFolder {
public:
    static std::string Find(const std::string& dataDir);

    // The parts, for tests: reads the XDG_PICTURES_DIR line of a user-dirs.dirs text; nullopt when absent.
    static std::optional<std::string> ParseUserDirs(const std::string& text, const std::string& home);
};

}  // namespace engine
